// Stand-in for a program the manager starts or watches (the browser, a worker, an app). It
// appends one line to "started.log" beside itself: its own file name and its arguments,
// separated by tabs. Started under the browser's name, or beside a file "<its name>.stay", it then
// stays until it is ended; otherwise it ends at once.
// Started as "<it> --send <socket> <text>", it instead sends the one text to the endpoint whose
// socket that is, as the program it stands in for would, and ends: 0 once the text was accepted.
// As "<it> --send-once <file> <socket> <text>" it sends it once `file` is there (a program that
// runs a while before it asks, its own file replaced meanwhile).

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int SendOneText(const char* socketPath, const char* text)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 1;
    const size_t length = std::strlen(text);
    const unsigned char header[4] = {static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                                     static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    char reply = 0;
    const bool accepted = ::write(fd, header, sizeof header) == ssize_t(sizeof header)
        && ::write(fd, text, length) == ssize_t(length) && ::read(fd, &reply, 1) == 1 && reply == 1;
    ::close(fd);
    return accepted ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--send") == 0)
        return SendOneText(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "--send-once") == 0) {
        while (::access(argv[2], F_OK) != 0)
            ::usleep(10000);
        return SendOneText(argv[3], argv[4]);
    }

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
