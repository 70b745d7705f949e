// An X display of a test program's own: Xvfb, started on a free display number, made the
// program's display. What its tests click, focus and put on the clipboard never reaches another
// test program's windows, nor theirs its own, so test programs can run side by side.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Starts Xvfb on a free display number (the server reports the number it took); returns its
// process id, or 0. The server ends with this process, however it ends.
inline pid_t StartServer(std::string* display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const std::string fd = std::to_string(fds[1]);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (pid <= 0)
        return 0;
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    *display = ":" + number;
    return pid;
}

// Starts the display and makes it this program's (before its QApplication is made); returns
// the server's process id, or 0 with a line on the error output.
inline pid_t UseOwnDisplay()
{
    std::string display;
    const pid_t server = StartServer(&display);
    if (!server) {
        fprintf(stderr, "could not start Xvfb for a display of the tests' own\n");
        return 0;
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("XAUTHORITY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return server;
}

// Ends the server UseOwnDisplay started.
inline void EndOwnDisplay(pid_t server)
{
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

} // namespace testsupport
