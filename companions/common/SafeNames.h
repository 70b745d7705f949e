#pragma once

#include <QString>

namespace companions {

// True when `name` is one plain element of a path: not empty, not "." or "..", and free of
// separators ('/' and '\') and NUL. Download file names and app names go through it before
// they become part of a path.
bool IsPlainName(const QString& name);

// True for the names of the files the program itself acts on when it finds them in its folder:
// the program update and its record ("veltranaupdate.*"), the app and theme installers
// ("installapp.*", "installtheme.*") and any fetch record ("*.from"); and for what Qt and the
// loader read there: Qt's configuration ("qt.conf", "qt6.conf"), shared objects ("*.so",
// "*.so.1.2": the programs' modules, Qt's plugins) and the programs themselves. Letters in
// either case.
bool IsProgramFileName(const QString& name);

} // namespace companions
