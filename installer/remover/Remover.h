#pragma once

#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace installer {

// A removal below a folder held open, done relative to directory descriptors: every entry is
// looked at without following a link (a link goes as a link), every folder is entered through
// the descriptor of the folder above it and only while it is still the folder looked at (a
// folder swapped for a link meanwhile is not entered), and nothing on another file system, or
// on another mount of this one, is entered or removed: a mount below is left whole and named in
// `mounts`.
class Remover
{
public:
    // Whether the entry (relative name, no "/" at the end) goes; `folder` says it is one. A
    // folder that goes is removed only once empty.
    using Goes = std::function<bool(const std::string& name, bool folder)>;
    // Whether a folder that does not go may hold entries that do, and is entered.
    using Enters = std::function<bool(const std::string& name)>;

    // Takes `root` (a descriptor of a folder; not closed) as the folder the names are relative to.
    explicit Remover(int root);

    // Walks the entries below `folder` ("" for the root; else ending in "/") with `goes` and
    // `enters`. False when the folder could not be opened.
    bool Walk(const std::string& folder, const Goes& goes, const Enters& enters);

    // Files that went and could not be removed; mounts met where the walk would have removed.
    const std::vector<std::string>& Left() const { return m_left; }
    const std::vector<std::string>& Mounts() const { return m_mounts; }

    // Opens `name` below the folder `at` as a folder, never through a link, on the same mount as
    // `at`; -1 otherwise.
    static int OpenFolder(int at, const std::string& name);

private:
    void WalkOpen(int folder, const std::string& prefix, const Goes& goes, const Enters& enters);
    bool OnOtherMount(int at, const char* name, const struct stat& info, long long parentMount, dev_t parentDevice) const;

    int m_root;
    std::vector<std::string> m_left;
    std::vector<std::string> m_mounts;
};

// The mount a descriptor (or, with a name, an entry below it, not followed) lies on; -1 where the
// system cannot tell.
long long MountOf(int at, const char* name);

} // namespace installer
