/*
 * Builds a small fixed-size window over a DownloadWorker and keeps no download state of its own.
 * Clicks go to the worker as direct calls, while caption, progress text and the download button's
 * state come back through the worker's signals. The worker is held by reference, so it must
 * outlive the window.
 */
#include "companions/downloader/DownloaderWindow.h"

#include "companions/downloader/DownloadWorker.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace companions {

// Places of the controls, in pixels (twips ÷ 15).
DownloaderWindow::DownloaderWindow(DownloadWorker& worker, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
    , m_worker(worker)
    , m_id(new QLabel(this))
    , m_url(new QLineEdit(QStringLiteral("Text1"), this))
    , m_download(new QPushButton(QStringLiteral("下载"), this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
    , m_progress(new QLabel(this))
{
    setWindowTitle(worker.Caption());
    setFixedSize(538, 346);
    m_id->setGeometry(0, 0, 53, 33);
    // Read once: no signal is connected for the ID, so the label keeps the value it had when the
    // window was built.
    m_id->setText(worker.Id());
    auto* label = new QLabel(QStringLiteral("URL:"), this);
    label->move(2, 267);
    m_url->setGeometry(32, 264, 331, 19);
    m_download->setGeometry(122, 288, 118, 31);
    m_cancel->setGeometry(245, 288, 118, 31);
    m_progress->setGeometry(5, 324, 361, 13);

    connect(m_download, &QPushButton::clicked, this, [this] {
        m_worker.SetUrl(m_url->text());
        m_worker.DownloadStep();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_worker.AbortStep(); });
    connect(&worker, &DownloadWorker::CaptionChanged, this, &QWidget::setWindowTitle);
    connect(&worker, &DownloadWorker::ProgressTextChanged, m_progress, &QLabel::setText);
    connect(&worker, &DownloadWorker::DownloadEnabledChanged, m_download, &QPushButton::setEnabled);
}

// Closing the window takes the same path as the cancel button.
void DownloaderWindow::closeEvent(QCloseEvent* event)
{
    m_worker.AbortStep();
    QWidget::closeEvent(event);
}

} // namespace companions
