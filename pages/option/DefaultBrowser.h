#pragma once

#include <QString>

namespace pages {

// Whether this browser handles http addresses, and making it do so. Two records are kept in
// step: the program's own registry store ("User/Registry.dat": the http open command, its
// "default" sub-key and the DDE application name) and the desktop's registration (a desktop
// entry in the user's applications folder and the x-scheme-handler/http and https defaults in
// the user's mimeapps.list, both found through the XDG folders).
class DefaultBrowser
{
public:
    // `appPath` is the program folder with a trailing '/'; `programName` the running
    // executable's file name. Empty arguments take the running program's own.
    explicit DefaultBrowser(QString appPath = QString(), QString programName = QString());

    // The executable and the open command as stored: "<exe>" "%1".
    QString Exe() const;
    QString Command() const;
    QString RegistryFile() const;
    QString DesktopFile() const;
    QString MimeAppsFile() const;

    static QString DesktopFileName() { return QStringLiteral("veltrana4-browser.desktop"); }

    // True when both records name this program.
    bool IsDefault() const;
    // Writes both records; true when every write succeeded. Callers show IsDefault() afterwards,
    // never this result alone.
    bool Register() const;

private:
    bool RegisterWithDesktop() const;
    QString m_appPath;
    QString m_programName;
};

} // namespace pages
