#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "shell/Settings.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace {

QTemporaryDir* g_folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = new QTemporaryDir; // the program folder of every run, removed by no one but the system
    QDir(g_folder->path()).mkpath(QStringLiteral("User"));
    platform::SetAppPath(g_folder->path());
    return 0;
}

// The settings file and the window-state file as the browser reads them at its start: the first
// byte says which of the two the input is (the other is left out).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString settingsFile = platform::AppFile(QStringLiteral("User\\Vt4Setting.dat"));
    const QString windowFile = platform::AppFile(QStringLiteral("User\\Vt4Run.dat"));
    QFile::remove(settingsFile);
    QFile::remove(windowFile);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    FUZZ_CHECK(platform::WriteFileAtomic(data[0] & 1 ? windowFile : settingsFile, bytes));

    shell::Settings first;
    first.LoadSettings();
    const QString settingsText = first.SettingsFileText();
    const QString windowText = first.WindowStateFileText();
    // What the browser writes back at its end, it reads the same at its next start.
    FUZZ_CHECK(first.SaveSettings());
    shell::Settings second;
    second.LoadSettings();
    FUZZ_CHECK(second.SettingsFileText() == settingsText);
    FUZZ_CHECK(second.WindowStateFileText() == windowText);
    return 0;
}
