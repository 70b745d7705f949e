// A watch over a test program's own shutdown. Once its tests have run, a program ends in a second
// or two (its windows, the toolkit and the web engine go). One that is still there a minute later
// hangs in that shutdown, and that shutdown is the one the browser's own objects and its web
// engine go through when the browser ends: it writes where each of its threads stands to its error
// output and appends it to the file VELTRANA_TEARDOWN_LOG names (the suite's script shows that file
// at the end of a run), then ends as a failure, whatever its tests' result.
#pragma once

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace testsupport {

// The exit code of a program that hung after its tests (as timeout(1) ends a command that ran out
// of time): never 0, nor the 77 that ctest counts as skipped.
constexpr int kHungAfterTests = 124;

namespace teardown {

inline int& Output()
{
    static int fd = 2;
    return fd;
}

// Each thread, on the signal, writes its own stack.
inline void WriteOwnStack(int)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char head[64];
    const int n = snprintf(head, sizeof head, "-- thread %ld\n", static_cast<long>(syscall(SYS_gettid)));
    if (write(Output(), head, static_cast<size_t>(n)) < 0)
        return;
    backtrace_symbols_fd(frames, count, Output());
}

inline std::string ReadSmall(const std::string& path)
{
    std::string text;
    if (FILE* file = fopen(path.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Names, waiting places and stacks of every thread of this process, into `fd`.
inline void WriteThreads(int fd, const char* program)
{
    Output() = fd;
    dprintf(fd, "== %s: its tests ran, but it has not ended; where its threads stand:\n", program);
    struct sigaction action {};
    action.sa_handler = WriteOwnStack;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    const long self = syscall(SYS_gettid);
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = std::string("/proc/self/task/") + entry->d_name;
            dprintf(fd, "thread %s \"%s\" waits in %s\n", entry->d_name, ReadSmall(task + "/comm").c_str(),
                    ReadSmall(task + "/wchan").c_str());
            const long tid = std::atol(entry->d_name);
            if (tid != self && syscall(SYS_tgkill, getpid(), tid, SIGUSR2) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // its stack, written meanwhile
        }
        closedir(tasks);
    }
}

} // namespace teardown

// Called when the tests have run, with their result (written beside the stacks).
inline void WatchTeardown(int result, const char* program, int seconds = 60)
{
    std::thread([result, seconds, program] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        teardown::WriteThreads(2, program);
        if (const char* log = getenv("VELTRANA_TEARDOWN_LOG"); log && *log) {
            const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                teardown::WriteThreads(fd, program);
                close(fd);
            }
        }
        dprintf(2, "[  FAILED  ] %s still ran %d s after its tests (their result: %d): it hangs as it ends\n", program,
            seconds, result);
        _exit(kHungAfterTests);
    }).detach();
}

} // namespace testsupport
