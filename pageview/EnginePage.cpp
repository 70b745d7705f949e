#include "pageview/EnginePage.h"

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

} // namespace pageview
