// The uninstaller's removal (the uninstaller script runs it once it has checked that no program
// of the folder runs and the user has chosen about the data):
//
//   VeltranaUninstall <folder> --keep-user-data | --remove-user-data
//
// It removes what the installation wrote (User/Installed.lst), and with the data removed what the
// browser made in its own folders (User/, Apps/, Temp/, Theme/, Customize/) and the web engine's
// settings that earlier versions left in the user's data folder; never a name of the person's
// files (User/PersonsFiles.lst: what the folder held before the installation; User/Others.lst of
// earlier versions). Exit status 5 when a file of the installation could not be removed (its list
// stays for another run); mounts met below the folder are left whole and named.

#include "installer/remover/Remover.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using installer::Remover;

namespace {

const char kInstalledList[] = "User/Installed.lst";
const char kPersonsList[] = "User/PersonsFiles.lst";
const char kOldPersonsList[] = "User/Others.lst";
const char kShortcutList[] = "User/Shortcuts.lst";

// The whole file `name` of the folder `at` (never through a link); false when it cannot be read.
bool ReadFile(int root, const std::string& name, std::string* text)
{
    const size_t slash = name.rfind('/');
    const int folder = slash == std::string::npos ? ::fcntl(root, F_DUPFD_CLOEXEC, 0)
                                                  : Remover::OpenFolder(root, name.substr(0, slash));
    if (folder < 0)
        return false;
    const int fd = ::openat(folder, name.substr(slash + 1).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return false;
    text->clear();
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text->append(buffer, size_t(got));
    ::close(fd);
    return got == 0;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A name of a list as the walk sees it: relative, inside the folder, no "./" before it nor "/"
// after it. "" for a name that is none of that.
std::string Normal(std::string name)
{
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    if (name.empty() || name.front() == '/')
        return {};
    for (const std::string& part : Split(name, '/'))
        if (part.empty() || part == "." || part == "..")
            return {};
    return name;
}

// The names and every folder on their way.
struct NameSet
{
    std::set<std::string> names;
    std::set<std::string> ways;

    void Add(const std::string& raw)
    {
        const std::string name = Normal(raw);
        if (name.empty())
            return;
        names.insert(name);
        for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
            ways.insert(name.substr(0, at));
    }
    bool Has(const std::string& name) const { return names.count(name) != 0; }
    bool OnWay(const std::string& name) const { return ways.count(name) != 0; }
};

std::string TopFolder(const std::string& name)
{
    return name.substr(0, name.find('/'));
}

bool Under(const std::string& name, std::initializer_list<const char*> folders)
{
    const std::string top = TopFolder(name);
    for (const char* folder : folders)
        if (top == folder)
            return true;
    return false;
}

void SayMounts(const std::vector<std::string>& mounts, const std::string& folder)
{
    if (mounts.empty())
        return;
    std::printf("以下位置挂载着其他文件系统，卸载程序没有进入，其中的文件都保留着：\n");
    for (const std::string& mount : mounts)
        std::printf("  %s%s\n", folder.c_str(), mount.c_str());
    std::printf("Mounted file systems below the folder were left whole.\n");
}

// The web engine's settings that earlier versions left in the user's data folder: that folder
// goes, and the engine's folders above it once empty, only where none of them is a link.
void RemoveEngineLeftovers(std::vector<std::string>* mounts)
{
    std::string share;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        share = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        share = std::string(home) + "/.local/share";
    else
        return;
    const int base = ::open(share.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0)
        return;
    const int program = Remover::OpenFolder(base, "Veltrana4");
    const int engine = program < 0 ? -1 : Remover::OpenFolder(program, "QtWebEngine");
    if (engine >= 0) {
        Remover remover(engine);
        remover.Walk("", [](const std::string& name, bool) { return TopFolder(name) == "Veltrana"; },
            [](const std::string&) { return false; });
        for (const std::string& mount : remover.Mounts())
            mounts->push_back(share + "/Veltrana4/QtWebEngine/" + mount);
        if (::unlinkat(program, "QtWebEngine", AT_REMOVEDIR) == 0)
            ::unlinkat(base, "Veltrana4", AT_REMOVEDIR);
    }
    for (int fd : {engine, program, base})
        if (fd >= 0)
            ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "--keep-user-data") != 0 && std::strcmp(argv[2], "--remove-user-data") != 0)) {
        std::fprintf(stderr, "usage: %s <folder> --keep-user-data | --remove-user-data\n", argv[0]);
        return 2;
    }
    const bool keep = std::strcmp(argv[2], "--keep-user-data") == 0;
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }

    // What the installation wrote (lines, maybe CR LF), and the person's files (NUL after each
    // name; the earlier list has a line each).
    NameSet installed;
    std::string text;
    const bool listed = ReadFile(root, kInstalledList, &text);
    if (listed) {
        for (std::string line : Split(text, '\n')) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            installed.Add(line);
        }
    } else {
        // An installation from before that list: the names the setup program puts there, and its
        // Theme/ and Customize/ whole.
        for (const char* name : {"Veltrana4", "VeltranaManager", "VeltranaDownloader", "VeltranaDownloaderWindow.so",
                 "VeltranaScreenshot", "VeltranaRepairNet", "VeltranaUninstall", "VeltranaIcon.ico", "VeltranaIcon.png",
                 "dwnmessage.ini", "dwnmessage.ini.lock", "First.wmv", "install.tar.gz", "卸载星澜浏览器"})
            installed.Add(name);
    }
    NameSet persons;
    if (ReadFile(root, kPersonsList, &text)) {
        for (const std::string& name : Split(text, '\0'))
            persons.Add(name);
    } else if (ReadFile(root, kOldPersonsList, &text)) {
        for (const std::string& name : Split(text, '\n'))
            persons.Add(name);
    }
    const auto isList = [](const std::string& name) {
        return name == kInstalledList || name == kPersonsList || name == kOldPersonsList;
    };

    Remover remover(root);
    // The installation's files (folders once empty); the user's data stays when kept, and the
    // lists go last.
    remover.Walk(
        "",
        [&](const std::string& name, bool) {
            if (isList(name) || persons.Has(name) || (keep && Under(name, {"User", "Apps", "Temp"})))
                return false;
            return installed.Has(name) || (!listed && Under(name, {"Theme", "Customize"}));
        },
        [&](const std::string& name) { return installed.OnWay(name); });
    if (!remover.Left().empty()) {
        std::fprintf(stderr, "以下文件未能删除，请检查后再运行卸载程序：\n");
        for (const std::string& name : remover.Left())
            std::fprintf(stderr, "  %s\n", name.c_str());
        std::fprintf(stderr, "Some files of the installation could not be removed; the list stays for another run.\n");
        return 5;
    }

    std::vector<std::string> mounts = remover.Mounts();
    if (keep) {
        // The lists of this installation go with it; the person's list stays with the data, for
        // the next installation.
        for (const char* name : {kShortcutList, kInstalledList}) {
            const int user = Remover::OpenFolder(root, "User");
            if (user >= 0) {
                ::unlinkat(user, std::strchr(name, '/') + 1, 0);
                ::close(user);
            }
        }
    } else {
        // What the browser made in its own folders, but for the person's files and the folders
        // on their way.
        Remover data(root);
        data.Walk(
            "",
            [&](const std::string& name, bool) {
                return Under(name, {"User", "Apps", "Temp", "Theme", "Customize"}) && !persons.Has(name);
            },
            [&](const std::string& name) { return Under(name, {"User", "Apps", "Temp", "Theme", "Customize"}); });
        mounts.insert(mounts.end(), data.Mounts().begin(), data.Mounts().end());
        std::vector<std::string> elsewhere;
        RemoveEngineLeftovers(&elsewhere);
        SayMounts(mounts, folder);
        SayMounts(elsewhere, "");
        ::close(root);
        return 0;
    }
    SayMounts(mounts, folder);
    ::close(root);
    return 0;
}
