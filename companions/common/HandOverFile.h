#pragma once

#include <QString>

#include <optional>

namespace companions {

// "dwnmessage.ini" in the program folder: the last download command the manager passed on to
// the running download workers. One message followed by CR LF, GBK text, replaced whole.
class HandOverFile
{
public:
    static QString Path();

    // Replaces the file atomically (temporary name, then rename), so a worker never reads half
    // a command. False when nothing was written.
    static bool Write(const QString& message);

    // The whole text when the file exists.
    static std::optional<QString> Read();

    // A missing file is fine.
    static void Remove();
};

} // namespace companions
