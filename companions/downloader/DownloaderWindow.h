#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace companions {

class DownloadWorker;

// The worker's small window (frmMain). Only shown when the worker is started by hand: an address
// typed into the box is fetched by the download button and the cancel button aborts it.
class DownloaderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DownloaderWindow(DownloadWorker& worker, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DownloadWorker& m_worker;
    QLabel* m_id;          // LbID
    QLineEdit* m_url;      // txtURL
    QPushButton* m_download; // cmdDownload
    QPushButton* m_cancel;   // cmdCancel
    QLabel* m_progress;    // labProgress
};

} // namespace companions
