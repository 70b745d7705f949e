/*
 * Supplies a fixed shell script, writes it to a file and names the shell to run it with. The
 * script uses relative paths, so it must start in the program folder, and its notes are lost if
 * Temp is not there.
 */
#include "companions/repairnet/DnsRepairScript.h"

#include "platform/TextFile.h"

namespace companions::repairnet {

QString DnsRepairScript::Text()
{
    // The SH delimiter is needed because the script itself contains )" after the date call, which
    // would end a plain raw string.
    return QStringLiteral(R"SH(#!/bin/sh
# Network repair: written and started by VeltranaRepairNet, run from the program folder.
# It runs unseen, so nothing here waits for input.
log=Temp/repairnet.log
note() { printf '%s repairdns: %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" >>"$log" 2>/dev/null; }

# The resolver settings in use, kept in dns.txt beside the program.
if command -v resolvectl >/dev/null 2>&1 && resolvectl dns >dns.txt 2>/dev/null; then
  :
elif grep -i '^nameserver' /etc/resolv.conf >dns.txt 2>/dev/null; then
  :
else
  note "no resolver settings could be read"
fi

# Lookups go through the system's resolver service only while it runs.
if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet systemd-resolved 2>/dev/null; then
  :
else
  note "the resolver service (systemd-resolved) does not run; starting it is left to the administrator"
fi

# A public resolver would change name lookups for every program on the machine.
note "no public resolver added: the system's resolver settings stay as they are"
exit 0
)SH");
}

bool DnsRepairScript::Write(const QString& path)
{
    return platform::WriteFileAtomic(path, Text().toUtf8());
}

QString DnsRepairScript::Shell()
{
    // Naming the shell means the script file needs no execute permission, and its .bat ending does
    // not matter.
    return QStringLiteral("/bin/sh");
}

} // namespace companions::repairnet
