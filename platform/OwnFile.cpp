/*
 * Judges type, owner and write bits from a single stat reading; the descriptor overload takes that
 * reading and defers.
 */
#include "platform/OwnFile.h"

#include <unistd.h>

namespace platform {

bool IsOwnAndClosed(const struct stat& st, mode_t type)
{
    return (st.st_mode & S_IFMT) == type && st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

bool IsOwnAndClosed(int fd, mode_t type)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && IsOwnAndClosed(st, type);
}

} // namespace platform
