#pragma once

#include <QString>

namespace platform {

// Whether `path` is the folder `folder` or lies below it, however either is reached: links are
// followed, and every folder from `path` up to the root is compared with `folder` by device and
// inode, so a bind mount of `folder` (or of a folder above it) is `folder` itself. False when
// either cannot be looked at.
bool IsInFolder(const QString& path, const QString& folder);

} // namespace platform
