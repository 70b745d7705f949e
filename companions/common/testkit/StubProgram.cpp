// Stand-in for a program the manager starts or watches (the browser, a worker, an app). It
// appends one line to "started.log" beside itself: its own file name and its arguments,
// separated by tabs. Started under the browser's name, or beside a file "<its name>.stay", it then
// stays until it is ended; otherwise it ends at once.

#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return 1;
    exe[n] = '\0';
    std::string path(exe);
    // Its file may have been replaced already (a test of an in-place upgrade).
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string name = path.substr(path.rfind('/') + 1);

    std::string line = name;
    for (int i = 1; i < argc; ++i)
        line += std::string("\t") + argv[i];
    line += "\n";
    const int fd = ::open((folder + "started.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        (void)!::write(fd, line.data(), line.size());
        ::close(fd);
    }
    if (name == "Veltrana4" || ::access((path + ".stay").c_str(), F_OK) == 0) {
        for (;;)
            ::pause();
    }
    return 0;
}
