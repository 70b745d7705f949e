#pragma once

#include <QString>

#include <cstddef>
#include <functional>

namespace platform {

// The working-set trim: what the process holds in memory and no longer needs is handed back.
// The heap's free pages go back to the system, and the resident pages of the font files the
// process maps read-only are let go: the text drawn so far reads a few scattered glyphs, but
// each read maps a whole run of pages around it. The pages stay in the system's file cache, so
// a later read maps them again without reading the disk.
void TrimWorkingSet();

// Lets go of the resident pages of every mapping of this process that only reads a file whose
// path `matches` accepts (read-only, never written, never run). A mapping that can be written,
// or that holds code, is never touched: its pages may differ from the file's. Returns how many
// mappings were let go.
int ReleaseReadOnlyFileMappings(const std::function<bool(const QString& path)>& matches);

// True for the font files the toolkit's font engine maps (TrueType, OpenType and their
// collections).
bool IsFontFile(const QString& path);

// A buffer of `bytes` that the system may back with large pages where it gives them on request:
// a large buffer filled as soon as it is made then costs a few page faults, not one for every
// 4 KB. Only for buffers of at least kLargeBufferMinimum bytes; nullptr otherwise, or when none
// can be had. Freed with FreeLargeBuffer.
constexpr std::size_t kLargeBufferMinimum = std::size_t(2) << 20;
void* AllocateLargeBuffer(std::size_t bytes);
void FreeLargeBuffer(void* buffer);

} // namespace platform
