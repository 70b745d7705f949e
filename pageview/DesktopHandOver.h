#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QUrl;

namespace pageview {

// Addresses the web engine hands to the desktop's programs (a mailto: or tel: link, another
// program's scheme): the engine asks a page whether to follow one, then gives it to the toolkit's
// desktop services, which would start the program for it in this process's environment, whose
// user folders are the browser's scratch ones (platform/UserFolders.h). Each scheme a page is
// asked about is taken over here instead, and its addresses start the desktop's opener in the
// user's own environment.
class DesktopHandOver : public QObject
{
    Q_OBJECT
public:
    // Takes the addresses of `scheme` from the desktop services from now on (on the GUI thread).
    static void TakeScheme(const QString& scheme);
    ~DesktopHandOver() override;

public slots:
    void Open(const QUrl& address);

private:
    explicit DesktopHandOver(QObject* parent);
    QSet<QString> m_schemes;
};

} // namespace pageview
