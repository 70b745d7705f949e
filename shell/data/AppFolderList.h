#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The app extensions' folders under Apps/ of the program folder, one listing for everything
// that walks them (the app box, the app manager, the running-apps timer).

// Real sub-folders of Apps/ (no links) whose names are install names (platform::IsInstallName),
// sorted by name without regard to case (ties by exact name). Empty when there is no Apps/ folder.
QStringList AppFolderNames();

// Of an app's descriptor Apps/<name>/app.ini only this much is read: a larger file is taken as
// far as this.
constexpr qint64 kAppDescriptorMaxBytes = 64 * 1024;

// The text of Apps/<name>/app.ini (GBK), at most kAppDescriptorMaxBytes of it; "" when it is
// missing, not a plain file or unreadable. The file is read once and again only when it changed
// (its size, time or identity), so asking often costs one look at the file. Any thread may ask.
QString AppDescriptorText(const QString& name);

// The text (GBK) of the key file at `path`, at most `maxBytes` of it; "" when it is missing, not
// a plain file or unreadable. Read once and again only when the file changed (its size, times or
// identity), as the app descriptors are. Any thread may ask.
QString CachedKeyFileText(const QString& path, qint64 maxBytes);

} // namespace shell
