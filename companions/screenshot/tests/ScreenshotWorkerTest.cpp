#include "companions/screenshot/FrmMain.h"

#include "PageServer.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using companions::screenshot::FrmMain;

namespace {

constexpr int LoadWaitMs = 30000;

QByteArray ColourPage(const char* left, const char* right)
{
    // Left half one colour, right half another; the body's own margin is gone.
    return QByteArray("<html><body style=\"margin:0;background:") + right
           + "\"><div style=\"position:fixed;left:0;top:0;width:512px;height:100%;background:"
           + left + "\"></div></body></html>";
}

QByteArray RedirectPage(const QString& target)
{
    // Completes first, then moves on: each step is a completion of its own.
    return "<html><body onload=\"setTimeout(function(){location.href='" + target.toUtf8()
           + "';},1200)\" style=\"background:#ffff00\"></body></html>";
}

bool Near(QRgb pixel, QRgb expected)
{
    return qAbs(qRed(pixel) - qRed(expected)) < 8 && qAbs(qGreen(pixel) - qGreen(expected)) < 8
           && qAbs(qBlue(pixel) - qBlue(expected)) < 8;
}

class ScreenshotWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.Start());
        m_temp = m_dir.path() + QStringLiteral("/Temp/");
        m_worker = std::make_unique<FrmMain>(m_temp, [this](const QString& text) {
            m_sent.append(text);
        });
        m_worker->show();
    }

    // Sends the request and waits for the worker's end.
    bool Run(const QString& request)
    {
        QSignalSpy ended(m_worker.get(), &FrmMain::Ended);
        m_worker->iGetMessage(request);
        return !ended.isEmpty() || ended.wait(LoadWaitMs);
    }

    static QString Request(const QString& id, const QString& url)
    {
        return QStringLiteral("veltranascreenshot://ID=") + id + QStringLiteral("\\\\\\URL=") + url
               + QStringLiteral("\\\\\\");
    }

    QTemporaryDir m_dir;
    QString m_temp;
    PageServer m_server;
    QStringList m_sent;
    std::unique_ptr<FrmMain> m_worker;
};

TEST_F(ScreenshotWorker, SavesTheShownColoursAsJpegAndReportsTheFile)
{
    m_server.AddPage(QStringLiteral("/colours"), ColourPage("#0000ff", "#ff0000"));
    ASSERT_TRUE(Run(Request(QStringLiteral("ql3"), m_server.Url(QStringLiteral("/colours")))));

    const QString file = m_temp + QStringLiteral("scql3.jpg");
    ASSERT_EQ(m_sent.size(), 1);
    EXPECT_EQ(m_sent.first(),
              QStringLiteral("veltranascreenshotback://ID=ql3\\\\\\FILE=") + file
                  + QStringLiteral("\\\\\\"));

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "the Temp folder is made when missing";
    EXPECT_EQ(saved.read(3), QByteArray("\xFF\xD8\xFF")) << "JPEG data, as the name says";
    saved.close();
    const QImage picture(file, "JPEG");
    ASSERT_EQ(picture.size(), QSize(1024, 716));
    EXPECT_TRUE(Near(picture.pixel(100, 300), qRgb(0, 0, 255))) << std::hex << picture.pixel(100, 300);
    EXPECT_TRUE(Near(picture.pixel(900, 300), qRgb(255, 0, 0))) << std::hex << picture.pixel(900, 300);
    EXPECT_TRUE(Near(picture.pixel(0, 0), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(picture.pixel(1023, 715), qRgb(255, 0, 0)));
    // The page's left 4 pixels lie outside the capture area: the blue half ends 4 pixels early.
    EXPECT_TRUE(Near(picture.pixel(505, 300), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(picture.pixel(510, 300), qRgb(255, 0, 0)));
}

TEST_F(ScreenshotWorker, PageThatRedirectsTwiceIsCapturedAfterTheLastLoad)
{
    m_server.AddPage(QStringLiteral("/first"), RedirectPage(QStringLiteral("/second")));
    m_server.AddPage(QStringLiteral("/second"), RedirectPage(QStringLiteral("/last")));
    m_server.AddPage(QStringLiteral("/last"), ColourPage("#00ff00", "#00ff00"));
    QSignalSpy completions(m_worker.get(), &FrmMain::DocumentComplete);
    // Each page moves on 1.2 s after it completes, so the whole chain takes longer than one
    // settle time while each step stays well inside it (even on a busy machine): only a settle
    // time that every completion starts anew ends on the last page.
    m_worker->SetSettleInterval(2000);
    ASSERT_TRUE(Run(Request(QStringLiteral("qh1"), m_server.Url(QStringLiteral("/first")))));

    EXPECT_GE(completions.size(), 3);
    EXPECT_EQ(m_server.RequestCount(QStringLiteral("/last")), 1);
    ASSERT_EQ(m_sent.size(), 1);
    const QImage picture(m_temp + QStringLiteral("scqh1.jpg"), "JPEG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(Near(picture.pixel(500, 300), qRgb(0, 255, 0)));
}

TEST_F(ScreenshotWorker, PopUpAlertAndConfirmEndInOneReport)
{
    m_server.AddPage(QStringLiteral("/popup"), ColourPage("#ffffff", "#ffffff"));
    m_server.AddPage(QStringLiteral("/noisy"),
                     "<html><body style=\"margin:0;background:#ff00ff\"><script>"
                     "window.open('/popup');alert('hello');confirm('sure?');prompt('name?');"
                     "</script></body></html>");
    ASSERT_TRUE(Run(Request(QStringLiteral("ql0"), m_server.Url(QStringLiteral("/noisy")))));

    EXPECT_EQ(m_sent.size(), 1);
    EXPECT_EQ(m_server.RequestCount(QStringLiteral("/popup")), 0);
    const QImage picture(m_temp + QStringLiteral("scql0.jpg"), "JPEG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(Near(picture.pixel(500, 300), qRgb(255, 0, 255)));
}

TEST_F(ScreenshotWorker, RefusedRequestEndsWithoutLoadingOrReport)
{
    m_server.AddPage(QStringLiteral("/any"), ColourPage("#000000", "#000000"));
    ASSERT_TRUE(Run(Request(QStringLiteral("../ql1"), m_server.Url(QStringLiteral("/any")))));
    EXPECT_TRUE(m_sent.isEmpty());
    EXPECT_EQ(m_server.RequestCount(QStringLiteral("/any")), 0);
    EXPECT_FALSE(QFile::exists(m_temp));
}

TEST_F(ScreenshotWorker, PictureThatCannotBeSavedIsNotReported)
{
    // A plain file where the Temp folder should be: the picture has nowhere to go.
    QFile blocker(m_dir.path() + QStringLiteral("/Temp"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_server.AddPage(QStringLiteral("/page"), ColourPage("#000000", "#000000"));
    QSignalSpy reported(m_worker.get(), &FrmMain::Reported);
    ASSERT_TRUE(Run(Request(QStringLiteral("ql2"), m_server.Url(QStringLiteral("/page")))));
    EXPECT_TRUE(m_sent.isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ScreenshotWorker, UnreachablePageIsCapturedAsTheErrorPageShown)
{
    // Port 1 on the loopback refuses at once; the engine's error page completes all the same.
    ASSERT_TRUE(Run(Request(QStringLiteral("ql5"), QStringLiteral("http://127.0.0.1:1/"))));
    ASSERT_EQ(m_sent.size(), 1);
    EXPECT_TRUE(QFile::exists(m_temp + QStringLiteral("scql5.jpg")));
}

} // namespace
