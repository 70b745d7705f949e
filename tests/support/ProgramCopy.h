#pragma once

// A program of the build's program folder as a test program was built to find it, or its copy:
// a run as another account (the sandboxed runs of scripts/sandboxed-test.sh), which may not enter
// the build's own folder, copies the program folder and names the copy in VELTRANA_PROGRAM_COPY.

#include <QString>
#include <QtGlobal>

namespace testsupport {

// `built`: a path as the build gave it (a target's file, below VELTRANA_PROGRAM_DIR).
inline QString ProgramFile(const char* built)
{
    const QString path = QString::fromUtf8(built);
    const QString folder = QStringLiteral(VELTRANA_PROGRAM_DIR "/");
    const QString copy = qEnvironmentVariable("VELTRANA_PROGRAM_COPY");
    if (copy.isEmpty() || !path.startsWith(folder))
        return path;
    return copy + QLatin1Char('/') + path.mid(folder.size());
}

} // namespace testsupport
