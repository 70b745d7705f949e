#pragma once

#include <QString>
#include <QStringList>

// App extensions live in Apps/<name>/ of the program folder. The folder name is the app's only
// identity; app.ini (GBK, CR LF lines) describes it. The readers never fail: a missing or
// unreadable file, or a missing key, gives "". The file is read again only when it changed, and
// only its first 64 KiB (shell::AppDescriptorText).
namespace apps {

QString GetAppType(const QString& name);
QString GetAppUrl(const QString& name);
QString GetAppVersion(const QString& name);
QString GetAppCompany(const QString& name);
QString GetAppAutorun(const QString& name);

// The value after the first "key" (key includes its '=') anywhere in Apps/<name>/app.ini, up to
// the next CR LF or the end of the text.
QString ReadAppValue(const QString& name, const QString& key);

// True when one of this user's processes runs an executable with this file name, ignoring case.
// A trailing ".exe" is ignored (callers name programs as they were called on the old platform);
// a name with a path never matches.
bool IsProcessRunning(const QString& exeName);

// The program folder's Apps/ folder, with a trailing '/'.
QString AppsFolder();
// Apps/<name>/ with a trailing '/'.
QString AppFolder(const QString& name);

// The app folders: real sub-folders of Apps/ (no links) whose names are install names
// (platform::IsInstallName), sorted by name without regard to case (ties by exact name). Empty when there is no Apps/ folder.
QStringList AppFolderNames();

// "veltranasendtoapp://NAME=<name>\\\MSG=<word>\\\"
QString AppMessage(const QString& name, const QString& word);

// Ends this user's processes that belong to the app: those whose program file lies inside
// Apps/<name>/ (the executable itself, a link inside it they were started through, or a script
// inside it their interpreter runs; platform::ProgramFileInside). A program that only shares the
// name, or only reads a file of the folder, is never touched. Returns the ids of the processes
// that were sent the signal.
QList<qint64> EndAppProcesses(const QString& name);

// Removes Apps/<name>/ with everything in it. Links inside are removed as links (never followed)
// and nothing outside Apps/ is ever reached. True when the folder is gone.
bool RemoveAppFolder(const QString& name);

} // namespace apps
