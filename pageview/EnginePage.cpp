#include "pageview/EnginePage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QWebEngineView>

namespace pageview {

EnginePage::EnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_hook ? m_hook(url, type, isMainFrame) : true;
}

namespace {

QString DialogTitle(const char* what, const QUrl& origin)
{
    const QString host = origin.host();
    return host.isEmpty() ? QString::fromUtf8(what) : QString::fromUtf8(what) + QStringLiteral(" - ") + host;
}

} // namespace

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    QMessageBox::information(QWebEngineView::forPage(this), DialogTitle("网页消息", securityOrigin),
                             msg.toHtmlEscaped());
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    return QMessageBox::question(QWebEngineView::forPage(this), DialogTitle("网页确认", securityOrigin),
                                 msg.toHtmlEscaped(), QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool EnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QWebEngineView::forPage(this), DialogTitle("网页提问", securityOrigin),
                                               msg.toHtmlEscaped(), QLineEdit::Normal, defaultValue, &ok);
    if (ok && result)
        *result = text;
    return ok;
}

QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList&)
{
    // The picker opens where the user's files are (the folder of the file chosen before on this
    // input, else the home folder), never in the program's working folder.
    QString folder = QDir::homePath();
    if (!oldFiles.isEmpty()) {
        const QFileInfo before(oldFiles.first());
        if (before.isAbsolute() && before.absoluteDir().exists())
            folder = before.absolutePath();
    }
    QWidget* owner = QWebEngineView::forPage(this);
    if (mode == FileSelectOpenMultiple)
        return QFileDialog::getOpenFileNames(owner, QString(), folder);
    const QString file = QFileDialog::getOpenFileName(owner, QString(), folder);
    return file.isEmpty() ? QStringList() : QStringList { file };
}

} // namespace pageview
