#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace companions {

// "dwnmessage.ini" in the program folder: the download commands the manager passed on that no
// worker has taken yet, one line per download (the message followed by CR LF, GBK text). A new
// command for a download replaces the one of the same ID still waiting there; the commands for
// other downloads stay. Each worker takes out only the command for its own ID.
//
// The manager adds and the workers take out by reading the file, changing it and writing it back;
// "dwnmessage.ini.lock" beside it (an flock, freed by the system when its holder ends) keeps two
// of them from doing so at once, so no command is lost or handed to another download. Every write
// goes through a temporary name and a rename, so a reader without the lock never sees half a file.
class HandOverFile
{
public:
    static QString Path();

    // The download a command belongs to: its ID field.
    static QString IdOf(const QString& message);

    // Puts `message` in for its download. False when nothing was written.
    static bool Write(const QString& message);

    // The waiting commands, in the order their downloads first came (read without the lock).
    static QStringList Entries();

    // True when a command for `id` waits (a look without the lock, cheap enough for a 10 ms poll).
    static bool HasCommandFor(const QString& id);

    // Takes the command for `id` out of the file; the file goes when it was the last one.
    static std::optional<QString> Take(const QString& id);

    // The whole text when the file exists.
    static std::optional<QString> Read();

    // A missing file is fine.
    static void Remove();
};

} // namespace companions
