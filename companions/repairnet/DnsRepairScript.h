#pragma once

#include <QString>

namespace companions::repairnet {

// The DNS repair script "Temp/repairdns.bat". Despite its name it is a POSIX shell script: it
// is run by /bin/sh from the program folder, unseen, so nothing in it waits for a key. It notes
// the resolver settings in use in "dns.txt" of the program folder and checks that the system's
// resolver service runs; what it may not change (starting that service, adding a public resolver
// for every program) it leaves alone and notes in "Temp/repairnet.log".
class DnsRepairScript
{
public:
    // The script's fixed text, LF line ends.
    static QString Text();

    // Writes the text to `path`, replacing any old file. False when nothing was written.
    static bool Write(const QString& path);

    // The shell that runs it.
    static QString Shell();
};

} // namespace companions::repairnet
