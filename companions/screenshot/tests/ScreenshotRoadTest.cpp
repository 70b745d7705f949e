// A page picture through the real programs: a request to the real manager starts the real
// screenshot worker, which loads a page served by this test on 127.0.0.1 and reports the
// picture through the manager to an endpoint standing in for the browser.

#include "companions/common/CompanionNames.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "PageServer.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString T = QStringLiteral("\\\\\\");

class ScreenshotRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        ASSERT_TRUE(m_pages.Start());
        ASSERT_TRUE(m_folder.AddProgram(companions::ManagerProgram()));
        ASSERT_TRUE(m_folder.AddProgram(companions::ScreenshotProgram()));
        ASSERT_GT(m_folder.StartBrowser(), 0);
        ASSERT_TRUE(m_browser.Listen());
        m_manager = m_folder.Start(companions::ManagerProgram());
        ASSERT_GT(m_manager, 0);
        ASSERT_TRUE(m_browser.WaitForText(QStringLiteral("VeltranaManagerIsRunning")));
        m_browser.Clear();
    }

    void Send(const QString& text)
    {
        EXPECT_TRUE(m_client.Execute(companions::ManagerService(), companions::ManagerTopic(), text));
    }

    bool WorkerEnded()
    {
        return WaitUntil([this] { return m_folder.RunningHere(companions::ScreenshotProgram()).isEmpty(); },
                         20000);
    }

    ProgramFolder m_folder;
    qint64 m_manager = 0;
    PageServer m_pages;
    BrowserStandIn m_browser;
    platform::dde::DdeClient m_client;
};

TEST_F(ScreenshotRoad, RequestEndsInOnePictureReportedToTheBrowser)
{
    m_pages.AddPage(QStringLiteral("/tile"),
                    "<html><body style=\"margin:0;background:#00c000\"><div style=\"position:fixed;"
                    "left:0;top:0;width:100%;height:300px;background:#c00000\"></div></body></html>");
    // The manager takes the scheme in any letter case, and so does the worker.
    Send(QStringLiteral("VELTRANASCREENSHOT://ID=qh7") + T + QStringLiteral("URL=")
         + m_pages.Url(QStringLiteral("/tile")) + T);

    const QString file = m_folder.File(QStringLiteral("Temp/scqh7.jpg"));
    const QString report = QStringLiteral("veltranascreenshotback://ID=qh7") + T + QStringLiteral("FILE=")
                           + file + T;
    ASSERT_TRUE(m_browser.WaitForText(report, 30000)) << m_browser.Received().join('\n').toStdString();
    EXPECT_TRUE(WorkerEnded());
    EXPECT_EQ(m_browser.Received(), QStringList{report});

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(3), QByteArray("\xFF\xD8\xFF"));
    saved.close();
    const QImage picture(file, "JPEG");
    ASSERT_EQ(picture.size(), QSize(1024, 716));
    EXPECT_EQ(qRed(picture.pixel(500, 100)) > 150 && qGreen(picture.pixel(500, 100)) < 60, true);
    EXPECT_EQ(qGreen(picture.pixel(500, 600)) > 150 && qRed(picture.pixel(500, 600)) < 60, true);
}

TEST_F(ScreenshotRoad, IdThatIsNoPlainNameEndsTheWorkerWithoutPicture)
{
    m_pages.AddPage(QStringLiteral("/tile"), "<html><body>x</body></html>");
    Send(QStringLiteral("veltranascreenshot://ID=../../User/x") + T + QStringLiteral("URL=")
         + m_pages.Url(QStringLiteral("/tile")) + T);
    // The worker is started and ends at once; nothing is loaded, written or reported.
    EXPECT_FALSE(WaitUntil([this] { return !m_browser.Received().isEmpty(); }, 3000));
    EXPECT_TRUE(WorkerEnded());
    EXPECT_EQ(m_pages.RequestCount(QStringLiteral("/tile")), 0);
    EXPECT_FALSE(QFile::exists(m_folder.File(QStringLiteral("User/x.jpg"))));
}

// A manager started outside the desktop session has no display to pass on to the worker.
class ScreenshotRoadWithoutDisplay : public ScreenshotRoad
{
protected:
    void SetUp() override
    {
        m_display = qgetenv("DISPLAY");
        m_wayland = qgetenv("WAYLAND_DISPLAY");
        m_platform = qgetenv("QT_QPA_PLATFORM");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("QT_QPA_PLATFORM");
        ScreenshotRoad::SetUp();
    }
    void TearDown() override
    {
        Restore("DISPLAY", m_display);
        Restore("WAYLAND_DISPLAY", m_wayland);
        Restore("QT_QPA_PLATFORM", m_platform);
    }
    static void Restore(const char* name, const QByteArray& value)
    {
        if (!value.isEmpty())
            qputenv(name, value);
    }
    QByteArray m_display;
    QByteArray m_wayland;
    QByteArray m_platform;
};

TEST_F(ScreenshotRoadWithoutDisplay, PictureIsStillTaken)
{
    m_pages.AddPage(QStringLiteral("/tile"), "<html><body style=\"background:#0000c0\"></body></html>");
    Send(QStringLiteral("veltranascreenshot://ID=ql8") + T + QStringLiteral("URL=")
         + m_pages.Url(QStringLiteral("/tile")) + T);
    ASSERT_TRUE(m_browser.WaitFor([](const QString& text) { return text.contains(QLatin1String("ID=ql8")); },
                                  30000));
    const QImage picture(m_folder.File(QStringLiteral("Temp/scql8.jpg")), "JPEG");
    ASSERT_EQ(picture.size(), QSize(1024, 716));
    EXPECT_GT(qBlue(picture.pixel(500, 300)), 150);
    EXPECT_LT(qRed(picture.pixel(500, 300)), 60);
}

// The user's home, data, cache and config folders, each an empty folder of its own while the
// manager and the worker run.
class ScreenshotRoadInEmptyUserFolders : public ScreenshotRoad
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_user.isValid());
        for (const char* name : kVariables) {
            m_saved.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
            ASSERT_TRUE(QDir().mkpath(m_user.filePath(QString::fromLatin1(name))));
            qputenv(name, QFile::encodeName(m_user.filePath(QString::fromLatin1(name))));
        }
        ScreenshotRoad::SetUp();
    }
    void TearDown() override
    {
        for (const Saved& saved : m_saved) {
            if (saved.set)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }
    // What lies in those folders, each name after its variable.
    QStringList Left() const
    {
        QStringList names;
        for (const char* name : kVariables) {
            const QString folder = m_user.filePath(QString::fromLatin1(name));
            QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                names << QLatin1Char('$') + QLatin1String(name) + it.next().mid(folder.size());
        }
        return names;
    }

    static constexpr const char* kVariables[] = { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME" };
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QTemporaryDir m_user;
    QList<Saved> m_saved;
};

// A picture leaves nothing outside the program folder: no compiled shaders of the toolkit's or
// of the GL driver's in the user's cache folder, nothing of the web engine's in the data folder.
TEST_F(ScreenshotRoadInEmptyUserFolders, PictureLeavesNothingInTheUsersFolders)
{
    m_pages.AddPage(QStringLiteral("/tile"), "<html><body style=\"background:#0000c0\">tile</body></html>");
    Send(QStringLiteral("veltranascreenshot://ID=ql9") + T + QStringLiteral("URL=")
         + m_pages.Url(QStringLiteral("/tile")) + T);
    ASSERT_TRUE(m_browser.WaitFor([](const QString& text) { return text.contains(QLatin1String("ID=ql9")); },
                                  30000));
    ASSERT_TRUE(WorkerEnded());
    EXPECT_TRUE(QFile::exists(m_folder.File(QStringLiteral("Temp/scql9.jpg"))));
    EXPECT_EQ(Left(), QStringList()) << Left().join('\n').toStdString();
}

// Runs alone (see Sources.cmake): the worker watches the whole machine for a manager.
TEST_F(ScreenshotRoad, WorkerEndsWithTheManagerBeforeThePageSettles)
{
    m_pages.AddStall(QStringLiteral("/never"));
    Send(QStringLiteral("veltranascreenshot://ID=ql4") + T + QStringLiteral("URL=")
         + m_pages.Url(QStringLiteral("/never")) + T);
    ASSERT_TRUE(WaitUntil([this] { return m_pages.RequestCount(QStringLiteral("/never")) > 0; }, 30000));
    ASSERT_FALSE(m_folder.RunningHere(companions::ScreenshotProgram()).isEmpty());

    m_folder.Kill(m_manager);
    EXPECT_TRUE(WorkerEnded());
    EXPECT_TRUE(m_browser.Received().isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder.File(QStringLiteral("Temp/scql4.jpg"))));
}

TEST(ScreenshotProgram, EmptyCommandLineEndsAtOnceWithoutWindowOrFiles)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.AddProgram(companions::ScreenshotProgram()));
    QProcess worker;
    worker.setWorkingDirectory(folder.Path());
    worker.start(folder.File(companions::ScreenshotProgram()), QStringList());
    ASSERT_TRUE(worker.waitForFinished(10000));
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("Temp"))));
}

} // namespace
