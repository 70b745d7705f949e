#pragma once

// What a test's own program writes to its standard error while a piece of it runs (the debug
// trace, say).

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace testsupport {

template <typename Run>
QByteArray StandardErrorOf(Run run)
{
    QTemporaryFile file;
    if (!file.open())
        return "(no file for standard error)";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace testsupport
