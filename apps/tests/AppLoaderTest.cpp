#include "apps/AppLaunch.h"
#include "apps/ModAppLoader.h"
#include "apps/mAppBox.h"
#include "apps/tests/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace apps::test {
namespace {

struct LookupCase
{
    const char* name;
    const char* ini; // nullptr: no app.ini
    const char* key;
    QString expected;
};

TEST(AppDescriptor, LookupTable)
{
    AppFolders folders;
    const LookupCase cases[] = {
        { "PlainLines", "type=EXE\r\nurl=http://a/\r\nversion=1.2\r\n", "url=", "http://a/" },
        { "LastLineWithoutCrLf", "type=URL\r\nversion=2.0", "version=", "2.0" },
        { "KeyNotAnchored", "myurl=http://wrong/\r\nurl=http://right/\r\n", "url=", "http://wrong/" },
        { "KeyInsideAValue", "company=x type=JS\r\ntype=EXE\r\n", "type=", "JS" },
        { "BareLfRunsOn", "type=EXE\nautorun=true\r\nversion=1\r\n", "type=", "EXE\nautorun=true" },
        { "TrailingBlankKept", "type=EXE \r\n", "type=", "EXE " },
        { "ValueNotTrimmed", "company= 星澜 \r\n", "company=", " 星澜 " },
        { "KeysAreLowerCaseOnly", "TYPE=EXE\r\n", "type=", "" },
        { "MissingKey", "type=EXE\r\n", "version=", "" },
        { "EmptyFile", "", "type=", "" },
        { "MissingFile", nullptr, "type=", "" },
    };
    for (const LookupCase& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (c.ini)
            AppFolders::Write(folders.Add(name) + "app.ini", platform::ToAnsi(QString::fromUtf8(c.ini)));
        else
            folders.Add(name);
        EXPECT_EQ(ReadAppValue(name, QString::fromLatin1(c.key)), c.expected) << c.name;
    }
    // The readers are one lookup with their own key.
    AppFolders::Write(folders.Add("all") + "app.ini",
        platform::ToAnsi(
            QStringLiteral("type=EXE\r\nurl=u\r\nversion=v\r\ncompany=开发者\r\nautorun=True\r\n")));
    EXPECT_EQ(GetAppType("all"), "EXE");
    EXPECT_EQ(GetAppUrl("all"), "u");
    EXPECT_EQ(GetAppVersion("all"), "v");
    EXPECT_EQ(GetAppCompany("all"), QStringLiteral("开发者")); // GBK on disk
    EXPECT_EQ(GetAppAutorun("all"), "True");
    // A name that is no folder name never reaches outside Apps/.
    AppFolders::Write(folders.Root() + "app.ini", "type=EXE\r\n");
    EXPECT_EQ(GetAppType(".."), "");
    EXPECT_EQ(GetAppType("a/../.."), "");
    // A folder named app.ini is no descriptor.
    QDir().mkpath(folders.Add("dir") + "app.ini");
    EXPECT_EQ(GetAppType("dir"), "");
}

TEST(AppDescriptor, FolderListingRules)
{
    {
        AppFolders none;
        EXPECT_TRUE(AppFolderNames().isEmpty()); // no Apps/ folder
    }
    AppFolders folders;
    for (const char* name : { "beta", "Alpha", "gamma", "alpha", "Zed", "back\\slash", "tab\tname" })
        folders.Add(QString::fromLatin1(name));
    AppFolders::Write(folders.Apps() + "file.txt", "x");
    QDir().mkpath(folders.Root() + "outside");
    QFile::link(folders.Root() + "outside", folders.Apps() + "linked");
    EXPECT_EQ(AppFolderNames(), (QStringList { "Alpha", "alpha", "beta", "gamma", "Zed" }));
}

TEST(AppDescriptor, ProcessCheckByExecutableName)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(IsProcessRunning(self));
    EXPECT_TRUE(IsProcessRunning(self.toUpper()));
    EXPECT_TRUE(IsProcessRunning(self + ".exe"));
    EXPECT_TRUE(IsProcessRunning(self + ".EXE"));
    EXPECT_FALSE(IsProcessRunning(QCoreApplication::applicationFilePath())); // a path never matches
    EXPECT_FALSE(IsProcessRunning(".exe"));
    EXPECT_FALSE(IsProcessRunning(""));
    EXPECT_FALSE(IsProcessRunning(self + "x"));
}

// The process ids whose parent is one of `parents`, as the process table lists them now.
QSet<qint64> ChildrenOf(const QSet<qint64>& parents)
{
    QSet<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && parents.contains(fields[1].toLongLong()))
            children.insert(pid);
    }
    return children;
}

// The state letter of a process in the process table ('T' stopped, 'Z' ended but not yet
// collected), or 0 when it is not there.
char ProcessState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype at = line.lastIndexOf(')') + 2;
    return at >= 2 && at < line.size() ? line.at(at) : 0;
}

bool WaitUntilStopped(const QSet<qint64>& pids)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (std::all_of(pids.begin(), pids.end(), [](qint64 pid) { return ProcessState(pid) == 'T'; }))
            return true;
        if (clock.hasExpired(20000))
            return false;
        QThread::msleep(5);
    }
}

// Alive: kill(pid, 0) finds it, and it has not ended (a child of this program that was killed
// stays in the process table, where kill(pid, 0) still finds it, until it is collected).
bool Alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 && ProcessState(pid) != 'Z';
}

// Ending an app ends what runs from its folder, never a same-named program elsewhere; removing
// it never follows a link out of Apps/.
// An uninstall ends exactly the processes whose program lies in the app's folder: its executable,
// a program started through a link inside it, a script inside it run by its interpreter; never a
// same-named program elsewhere, nor a program that only reads a file of the folder.
TEST(AppDescriptor, EndAndRemoveStayInsideTheAppFolder)
{
    AppFolders folders;
    const QString app = folders.Add("sleeper");
    QDir().mkpath(folders.Root() + "elsewhere");
    ASSERT_TRUE(QFile::copy("/bin/sleep", app + "sleeper"));
    ASSERT_TRUE(QFile::copy("/bin/sleep", folders.Root() + "elsewhere/sleeper"));
    QFile::setPermissions(app + "sleeper", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(
        folders.Root() + "elsewhere/sleeper", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy("/bin/sleep", folders.Root() + "elsewhere/linked"));
    QFile::setPermissions(
        folders.Root() + "elsewhere/linked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(folders.Root() + "elsewhere/linked", app + "helper"));
    // Scripts of the app: one started as a program (its interpreter from its first line), one
    // handed to its interpreter by name from the app's folder.
    AppFolders::Write(app + "job.sh", "#!/bin/sh\nwhile :; do sleep 1; done\n");
    QFile::setPermissions(app + "job.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppFolders::Write(app + "task.sh", "#!/bin/sh\nwhile :; do sleep 1; done\n");
    AppFolders::Write(app + "log.txt", "a log\n");

    QProcess inside, outside, linked, script, named, reader, readerOfScript;
    inside.start(app + "sleeper", { "60" });
    outside.start(folders.Root() + "elsewhere/sleeper", { "60" });
    linked.start(app + "helper", { "60" });
    script.start(app + "job.sh", {});
    named.setWorkingDirectory(app);
    named.start("/bin/sh", { "task.sh" });
    // Programs that only read the app's files.
    reader.start("/usr/bin/tail", { "-f", app + "log.txt" });
    readerOfScript.setWorkingDirectory(app);
    readerOfScript.start("/usr/bin/tail", { "-f", "job.sh" });
    for (QProcess* p : { &inside, &outside, &linked, &script, &named, &reader, &readerOfScript })
        ASSERT_TRUE(p->waitForStarted());

    // Something outside the folder that a link inside points at.
    AppFolders::Write(folders.Root() + "keep.txt", "mine");
    QFile::link(folders.Root() + "keep.txt", app + "link.txt");
    QFile::link(folders.Root() + "elsewhere", app + "linkdir");

    // The four of the app's folder end, and besides them at most a child one of its two scripts
    // has just forked for its next sleep and not yet started (it carries the script's command
    // line): the app's own all the same. The scripts are held still first, so that the children
    // they have are all they can have while the app is ended.
    const QSet<qint64> scripts { script.processId(), named.processId() };
    for (const qint64 pid : scripts)
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    ASSERT_TRUE(WaitUntilStopped(scripts));
    const QSet<qint64> children = ChildrenOf(scripts);
    const QList<qint64> ended = EndAppProcesses("sleeper");
    const QSet<qint64> endedSet(ended.begin(), ended.end());
    EXPECT_EQ(endedSet.size(), ended.size()) << "a process was sent the signal twice";
    for (QProcess* p : { &inside, &linked, &script, &named })
        EXPECT_TRUE(endedSet.contains(p->processId())) << p->program().toStdString() << " was not ended";
    for (const qint64 pid : endedSet - QSet<qint64> { inside.processId(), linked.processId() } - scripts)
        EXPECT_TRUE(children.contains(pid)) << "ended " << pid << ", which is neither the app's nor a child of its scripts";
    for (QProcess* p : { &inside, &linked, &script, &named })
        EXPECT_TRUE(p->waitForFinished(5000)) << p->program().toStdString();
    // QProcess::state() would tell of a kill only once the event loop has seen the process end.
    for (QProcess* p : { &outside, &reader, &readerOfScript }) {
        EXPECT_FALSE(endedSet.contains(p->processId())) << p->program().toStdString() << " was ended";
        EXPECT_TRUE(Alive(p->processId())) << p->program().toStdString() << " is gone";
    }
    EXPECT_TRUE(RemoveAppFolder("sleeper"));
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_TRUE(QFileInfo::exists(folders.Root() + "keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(folders.Root() + "elsewhere/sleeper"));
    EXPECT_TRUE(QFileInfo::exists(folders.Root() + "elsewhere/linked"));
    EXPECT_FALSE(RemoveAppFolder(".."));
    EXPECT_TRUE(QFileInfo::exists(folders.Apps()));
    for (QProcess* p : { &outside, &reader, &readerOfScript }) {
        p->kill();
        p->waitForFinished();
    }
}

} // namespace
} // namespace apps::test

namespace apps::test {
namespace {

TEST(AppDescriptor, WhatAChosenTileDoes)
{
    AppFolders folders;
    folders.AddTyped("prog", "EXE");
    folders.AddTyped("link", "URL", "url=http://127.0.0.1/t?t=[TITLE]&u=[URL]&again=[TITLE]\r\n");
    folders.AddTyped("script", "JS", "url=javascript:go('[URL]')\r\n");
    folders.AddTyped("lower", "exe");
    folders.Add("bare");
    folders.AddTyped(mAppBox::AddCaption(), "URL", "url=http://127.0.0.1/store-lookalike\r\n");
    struct Case
    {
        QString name;
        AppLaunch::Kind kind;
        QString text;
        bool addTile = false;
    };
    const Case cases[] = {
        { "", AppLaunch::Nothing, "" },
        { mAppBox::AddCaption(), AppLaunch::OpenStore, "", true },
        // An app folder under the add tile's caption is an app like any other.
        { mAppBox::AddCaption(), AppLaunch::OpenAddress, "http://127.0.0.1/store-lookalike" },
        { "prog", AppLaunch::SendToManager,
            QStringLiteral("veltranasendtoapp://NAME=prog\\\\\\MSG=run\\\\\\") },
        // Title first, then address: an address holding "[TITLE]" stays as it is.
        { "link", AppLaunch::OpenAddress, "http://127.0.0.1/t?t=A&B&u=http://h/[TITLE]&again=A&B" },
        { "script", AppLaunch::OpenAddress, "javascript:go('http://h/[TITLE]')" },
        { "lower", AppLaunch::Refresh, "" },
        { "bare", AppLaunch::Refresh, "" },
    };
    for (const Case& c : cases) {
        const AppLaunch launch = ChooseAppLaunch(c.name, "A&B", "http://h/[TITLE]", c.addTile);
        EXPECT_EQ(launch.kind, c.kind) << c.name.toStdString();
        EXPECT_EQ(launch.text, c.text) << c.name.toStdString();
    }
}

} // namespace
} // namespace apps::test
