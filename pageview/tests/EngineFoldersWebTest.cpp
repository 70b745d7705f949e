// The user folders of the web engine's process: pointed into the program folder before the engine
// starts, and left so while its threads run, which read the environment without a lock; what the
// engine writes before its profile has folders of its own stays in the program folder, and the
// programs the browser starts, the desktop's opener for an address a page hands over among them,
// get the user's own folders. The variables change the process for
// good, and the engine must not have started before: this test has a process of its own.
#include "pageview/EnginePage.h"
#include "pageview/WebEngineFactory.h"
#include "platform/AppPath.h"
#include "platform/process/ProcessList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string Variable(const char* name)
{
    return qgetenv(name).toStdString();
}

// Whether a thread of the engine's runs in this process (its I/O thread comes first).
bool EngineThreadsRun()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(tasks.cbegin(), tasks.cend(), [](const QString& task) {
        return ReadAll(QStringLiteral("/proc/self/task/%1/comm").arg(task)).startsWith("Chrome_");
    });
}

// The environments of this process's children whose command line holds `word`.
QList<QList<QByteArray>> ChildEnvironments(const QByteArray& word)
{
    QList<QList<QByteArray>> found;
    const QByteArray self = QByteArray::number(::getpid());
    for (const qint64 pid : platform::AllProcessIds()) {
        const QString proc = QStringLiteral("/proc/%1/").arg(pid);
        const QByteArray stat = ReadAll(proc + QStringLiteral("stat"));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && ReadAll(proc + QStringLiteral("cmdline")).contains(word))
            found << ReadAll(proc + QStringLiteral("environ")).split('\0');
    }
    return found;
}

// Every file and folder below `folder`.
QStringList Everything(const QString& folder)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
             QDirIterator::Subdirectories);
         it.hasNext();)
        found << it.next();
    return found;
}

TEST(EngineFolders, PointIntoTheProgramFolderBeforeTheEngineStartsAndStaySo)
{
    QTemporaryDir program;
    QTemporaryDir user;
    QTemporaryDir bin;
    ASSERT_TRUE(program.isValid() && user.isValid() && bin.isValid());
    ASSERT_TRUE(QDir().mkpath(user.filePath("data")) && QDir().mkpath(user.filePath("cache")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(user.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(user.filePath("cache")));
    platform::SetAppPath(program.path());
    const std::string scratch = program.filePath("Temp/EngineStart").toStdString();
    ASSERT_FALSE(EngineThreadsRun()) << "the engine ran before the test";
    {
        pageview::WebEngineFactory factory;
        ASSERT_TRUE(EngineThreadsRun());
        EXPECT_EQ(Variable("XDG_DATA_HOME"), scratch + "/data");
        EXPECT_EQ(Variable("XDG_CACHE_HOME"), scratch + "/cache");
        // The engine's helper processes, started with the engine, had them already.
        const QList<QList<QByteArray>> helpers = ChildEnvironments("--type=zygote");
        ASSERT_FALSE(helpers.isEmpty());
        for (const QList<QByteArray>& environment : helpers)
            EXPECT_TRUE(environment.contains(QByteArray::fromStdString("XDG_DATA_HOME=" + scratch + "/data")));
        // What the engine wrote before the profile had its folders is in the program folder.
        EXPECT_FALSE(Everything(QString::fromStdString(scratch + "/data")).isEmpty());

        // A program the browser starts meanwhile gets the user's own folders.
        const QString out = bin.filePath("environment");
        QFile record(bin.filePath("record"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("#!/bin/sh\nenv > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
        record.close();
        ASSERT_TRUE(record.setPermissions(record.permissions() | QFile::ExeOwner));
        ASSERT_TRUE(platform::StartProgram(record.fileName(), { out }, bin.path()));
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(out) && !deadline.hasExpired())
            QTest::qWait(20);
        const QList<QByteArray> started = ReadAll(out).split('\n');
        EXPECT_TRUE(started.contains("XDG_DATA_HOME=" + QFile::encodeName(user.filePath("data"))));
        EXPECT_TRUE(started.contains("XDG_CACHE_HOME=" + QFile::encodeName(user.filePath("cache"))));

        // So does the desktop's opener (here a stand-in found first on the path) for an address
        // the engine hands over: a mailto: link clicked on a page.
        const QString opened = bin.filePath("opened");
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\n{ env; echo \"opened $*\"; } > \"" + QFile::encodeName(opened)
            + ".part\" && mv \"" + QFile::encodeName(opened) + ".part\" \"" + QFile::encodeName(opened) + "\"\n");
        opener.close();
        ASSERT_TRUE(opener.setPermissions(opener.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        QWebEngineView view;
        auto* page = new pageview::EnginePage(factory.Profile(), &view);
        view.setPage(page);
        view.setGeometry(100, 100, 400, 300);
        view.show();
        bool loaded = false;
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
        view.setHtml(QStringLiteral("<body style='margin:0'><a href='mailto:someone@example.com' "
                                    "style='display:block;width:100vw;height:100vh'>mail</a></body>"));
        deadline.setRemainingTime(30000);
        while (!(loaded && view.focusProxy()) && !deadline.hasExpired())
            QTest::qWait(20);
        ASSERT_TRUE(loaded);
        // Clicked again only when a click had its time and brought nothing (the page may not take
        // clicks at once).
        deadline.setRemainingTime(60000);
        while (!QFileInfo::exists(opened) && !deadline.hasExpired()) {
            QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
            QDeadlineTimer turn(5000);
            while (!QFileInfo::exists(opened) && !turn.hasExpired())
                QTest::qWait(20);
        }
        qputenv("PATH", path);
        const QList<QByteArray> handed = ReadAll(opened).split('\n');
        EXPECT_TRUE(handed.contains("opened mailto:someone@example.com")) << ReadAll(opened).toStdString();
        EXPECT_TRUE(handed.contains("XDG_DATA_HOME=" + QFile::encodeName(user.filePath("data"))));
        EXPECT_TRUE(handed.contains("XDG_CACHE_HOME=" + QFile::encodeName(user.filePath("cache"))));
    }
    // The factory gone, the engine's threads still run: the variables stay as they are.
    EXPECT_EQ(Variable("XDG_DATA_HOME"), scratch + "/data");
    EXPECT_EQ(Variable("XDG_CACHE_HOME"), scratch + "/cache");
    QStringList left = Everything(user.path());
    left.sort();
    EXPECT_EQ(left, QStringList({ user.filePath("cache"), user.filePath("data") })) << left.join(' ').toStdString();
    platform::SetAppPath(QString());
}

} // namespace
