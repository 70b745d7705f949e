/*
 * Prints named monotonic timestamps to stderr; the environment switch is read once, at the first
 * mark, so setting it later has no effect.
 */
#include "platform/StartMarks.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>

namespace platform {

void StartMark(const char* name)
{
    static const bool on = qEnvironmentVariableIntValue("VELTRANA_START_TRACE") != 0;
    if (!on)
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "start-mark %.3f %s\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6, name);
    std::fflush(stderr);
}

} // namespace platform
