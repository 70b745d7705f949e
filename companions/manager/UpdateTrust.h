#pragma once

#include <QString>
#include <QStringList>

namespace companions {

// Whether a fetched program update may run. `configured` is the update program's address;
// `fetchedFrom` the addresses its download went through, the requested one first and then every
// redirect's target (as the download worker records them). It may run only when every one of
// them is https on the configured address's host and port, and the configured address is https
// itself. When it may not, `why` (when given) says what was wrong.
bool UpdateMayRun(const QString& configured, const QStringList& fetchedFrom, QString* why = nullptr);

// The record beside the update file: one address a line, as UpdateMayRun takes them.
QStringList ReadUpdateSource(const QString& path);

} // namespace companions
