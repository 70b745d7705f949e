/*
 * Registers one application-owned object with the desktop services for each new scheme, so that
 * opening such an address calls Open, which passes it on to the platform layer.
 */
#include "pageview/DesktopHandOver.h"

#include "platform/process/ProcessList.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace pageview {

DesktopHandOver::DesktopHandOver(QObject* parent)
    : QObject(parent)
{
}

DesktopHandOver::~DesktopHandOver()
{
    for (const QString& scheme : std::as_const(m_schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopHandOver::TakeScheme(const QString& scheme)
{
    // One for the application's life, gone with it.
    static QPointer<DesktopHandOver> handOver;
    if (scheme.isEmpty() || !QCoreApplication::instance())
        return;
    // The application owns it; the QPointer turns null once it is destroyed.
    if (!handOver)
        handOver = new DesktopHandOver(QCoreApplication::instance());
    if (handOver->m_schemes.contains(scheme))
        return;
    handOver->m_schemes.insert(scheme);
    // Open is found by name at run time, so it must stay an invokable method taking a QUrl.
    QDesktopServices::setUrlHandler(scheme, handOver, "Open");
}

void DesktopHandOver::Open(const QUrl& address)
{
    platform::OpenOnTheDesktop(address.toString(QUrl::FullyEncoded));
}

} // namespace pageview
