// A page picture through the real programs: a request to the real manager starts the real
// screenshot worker, which loads a page served by this test on 127.0.0.1 and reports the
// picture through the manager to an endpoint standing in for the browser.

#include "companions/common/CompanionNames.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "PageServer.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QImage>
#include <QProcess>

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
