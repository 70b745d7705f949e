#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Whether a file or folder is this user's own and closed to others: of the kind `type` (S_IFDIR,
// S_IFREG, S_IFIFO...), owned by the user this process runs as, and writable by neither its group
// nor anyone else. What another account could have made or could still change (the runtime folder,
// a lock's note, a hand-over between this user's programs) is taken only then.
bool IsOwnAndClosed(const struct stat& st, mode_t type);
// The same for what `fd` is open on; false when it cannot be looked at.
bool IsOwnAndClosed(int fd, mode_t type);

} // namespace platform
