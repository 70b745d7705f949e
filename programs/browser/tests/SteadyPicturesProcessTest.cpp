// What the running browser draws where nothing should move or stand out: an address handed over
// by a second start to a window the person has on the screen, and the error panel under a chosen
// theme.

#include "PagePictures.h"
#include "RunningBrowser.h"

#include "tests/support/ProgramCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace browsertest;

namespace {

const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kRed(0xc5, 0x30, 0x30);

// Serves the base's "/green" and "/red" colour pages.
class SteadyPicturesProcessTest : public RunningBrowserTest
{
};

// A second start hands its address to the browser whose window stands on the screen under a
// compositor: the window stays at full strength while the address opens in a new tab. Each step
// of the window's opacity is in the browser's trace as it goes to the display.
TEST_F(SteadyPicturesProcessTest, AnAddressHandedToTheWindowOnViewOpensWithoutAFade)
{
    DesktopPrograms desktop;
    std::string why;
    if (!desktop.Start(Desktop::Compositing, &why))
        GTEST_SKIP() << why;
    traced = true;
    QProcess* browser = Launch({ server.Url("/green") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitPainted(server, "green"));
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const int from = int(DebugTraceLines(browser).size());

    QProcess* second = Launch({ server.Url("/red") });
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
    ASSERT_TRUE(WaitPainted(server, "red"));
    QImage shown;
    EXPECT_TRUE(WaitUntil([&] {
        shown = FramePicture(pixels, pid);
        return WindowPixels::Share(shown, kRed) > 0.5;
    }, 30000)) << "the handed address is not on view";
    Keep(shown, "hand-over-on-view");
    const QStringList steps = After(DebugTraceLines(browser).mid(from), QStringLiteral("main window opacity "));
    EXPECT_TRUE(steps.isEmpty()) << "the window faded: " << steps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The same hand-over under a theme of the store whose colour is light blue, from a long page with
// its scroll bar: the new tab slides in as an empty page, white as the engine draws one, not as a
// field of the theme's colour that the leaving page's scroll bar crosses last. Each slide's
// pictures are in the browser's trace as it takes them.
TEST_F(SteadyPicturesProcessTest, AnAddressHandedOverSlidesInAsAnEmptyPageNotTheThemesColour)
{
    DesktopPrograms desktop;
    std::string why;
    if (!desktop.Start(Desktop::Compositing, &why))
        GTEST_SKIP() << why;
    const QColor sky(0xe8, 0xf0, 0xfb);
    ASSERT_TRUE(WriteFile(program.filePath("Theme/sky/style.ini"),
        "[style]\r\nwebpagebackcolor=" + QByteArray::number(sky.red() | sky.green() << 8 | sky.blue() << 16)
            + "\r\nwebpagelinecolor=15520700\r\nwebpagefontcolor=4864555\r\nbackpicalign=right\r\n"));
    QImage picture(640, 181, QImage::Format_RGB32);
    picture.fill(sky);
    ASSERT_TRUE(picture.save(program.filePath("Theme/sky/backpicture.jpg"), "JPG", 95));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<Theme>=sky\r\n"));
    server.AddPage("/long", ColourPage("long", "#3fa34d").replace("height:100vh;overflow:hidden", "height:5000px"));
    traced = true;
    QProcess* browser = Launch({ server.Url("/long") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitPainted(server, "long"));
    WindowPixels pixels;
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());
    const int from = int(DebugTraceLines(browser).size());

    QProcess* second = Launch({ server.Url("/red") });
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
    ASSERT_TRUE(WaitPainted(server, "red"));
    static const QRegularExpression slide(QStringLiteral("^page slide from (-?\\d+) to (-?\\d+), pictures (.+) and (.+)$"));
    QString incoming;
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList lines = DebugTraceLines(browser).mid(from);
        for (const QString& line : lines)
            if (const QRegularExpressionMatch m = slide.match(line); m.hasMatch())
                incoming = m.captured(4);
        return !incoming.isEmpty() && !After(lines, QStringLiteral("page slide ended at ")).isEmpty();
    }, 30000)) << "no slide to the new tab: " << incoming.toStdString();
    EXPECT_FALSE(incoming.endsWith(sky.name())) << "the new tab came in as the theme's colour: " << incoming.toStdString();
    if (incoming.contains(QLatin1String("of one colour")))
        EXPECT_TRUE(incoming.endsWith(QLatin1String("#ffffff"))) << incoming.toStdString();
    QImage shown;
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Share(shown = FramePicture(pixels, pid), kRed) > 0.5; }, 30000))
        << "the handed address is not on view";
    Keep(shown, "hand-over-under-a-theme");
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A page opens a window by itself, from a timer: the popup bar asks, and the person's 允许 opens
// it in a tab of its own, which is then on view, live. The next tab an app's message opens is on
// view in its turn, not hidden under a picture of the tab before it.
TEST_F(SteadyPicturesProcessTest, TabsAfterAnAllowedPopupAreOnView)
{
    server.AddPage("/opener", ColourPage("opener", "#2b6cb0").replace("</body>",
                                  "<script>setTimeout(() => window.open('/popped'), 300);</script></body>"));
    server.AddPage("/popped", ColourPage("popped", "#b83280"));
    QProcess* browser = Launch({ server.Url("/green") });
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitPainted(server, "green"));
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const auto onView = [&](const QColor& colour) {
        QImage shown;
        const bool on = WaitUntil([&] { return WindowPixels::Share(shown = FramePicture(pixels, pid), colour) > 0.5; }, 30000);
        return std::make_pair(on, shown);
    };

    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/opener")), 0);
    ASSERT_TRUE(WaitPainted(server, "opener"));
    const QColor blue(0x2b, 0x6c, 0xb0);
    const auto openerShown = onView(blue);
    Keep(openerShown.second, "popup-opener");
    ASSERT_TRUE(openerShown.first) << "the opening page is not on view";
    // The bar over the page's top, its 允许 at the right.
    const QRect barPart(frame.width() - 300, 70, 280, 30);
    QImage bar;
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Share((bar = FramePicture(pixels, pid)).copy(barPart), blue) < 0.5; }, 30000))
        << "no popup bar";
    SettlePicture([&] { return FramePicture(pixels, pid); }, 300);
    bar = FramePicture(pixels, pid);
    Keep(bar, "popup-bar");
    EXPECT_EQ(Count(server.Requested(), "/popped"), 0);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 135, 86))); // 允许
    ASSERT_TRUE(WaitPainted(server, "popped"));
    const auto popped = onView(QColor(0xb8, 0x32, 0x80));
    Keep(popped.second, "popup-allowed");
    EXPECT_TRUE(popped.first) << "the allowed window is not on view";

    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/red")), 0);
    ASSERT_TRUE(WaitPainted(server, "red"));
    const auto red = onView(kRed);
    Keep(red.second, "popup-next-tab");
    EXPECT_TRUE(red.first) << "the next tab is not on view";
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The error panel's title, inside the page area (offsets in the page view), in its colour.
const QRect kPanelTitle(108, 40, 256, 41);
const QColor kPanelTitleColour(101, 129, 175);

struct ThemeCase
{
    const char* name;
    const char* link;   // the theme's name in its store link
    const char* folder; // its folder under Theme/, for a theme of the store (empty: the default)
    // For a theme of the store: its colour, and whether its picture has a white ground of its own
    // (a picture made for the default theme, put under another colour) rather than that colour.
    QRgb colour = qRgb(0xe0, 0xf4, 0xf0);
    bool whiteGround = false;
};

void PrintTo(const ThemeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ThemedPicturesTest : public SteadyPicturesProcessTest, public ::testing::WithParamInterface<ThemeCase>
{
};

// Columns of `area` where the colour jumps from one pixel to the next in over 90 % of its rows:
// the hard edge of a block, or a seam, where a picture should melt into what lies beside it.
QList<int> Seams(const QImage& picture, const QRect& area)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QList<int> seams;
    for (int x = area.left(); x < area.right(); ++x) {
        int jumps = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb a = rgb.pixel(x, y), b = rgb.pixel(x + 1, y);
            jumps += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 9 ? 1 : 0;
        }
        if (jumps * 10 > area.height() * 9)
            seams << x;
    }
    return seams;
}

// A theme chosen through its store link, the default or one of the store's already here (its
// colour and its picture, whose own ground is that colour or white): the error panel of an
// address nobody answers shows the theme's picture melting into the panel, no block of another
// colour, and no seam runs down the frame's tab row and address bar where the picture meets the
// frame's colour.
TEST_P(ThemedPicturesTest, ErrorPanelAndFrameShowTheThemesPictureWithoutAnEdge)
{
    const ThemeCase& c = GetParam();
    // The default theme as setup installs it, from the built program folder.
    const QString shipped = QFileInfo(testsupport::ProgramFile(BROWSER_BINARY)).absolutePath() + "/Theme/default/";
    QDir().mkpath(program.filePath("Theme/default"));
    for (const char* file : { "style.ini", "backpicture.jpg" })
        ASSERT_TRUE(QFile::copy(shipped + file, program.filePath("Theme/default/") + file)) << file;
    if (*c.folder) {
        const QString folder = program.filePath(QStringLiteral("Theme/") + QString::fromUtf8(c.folder));
        QDir().mkpath(folder);
        // Light sea green (or the case's colour), and a picture of waves on that ground.
        const QColor ground(c.colour);
        ASSERT_TRUE(WriteFile(folder + "/style.ini",
            "[style]\r\nwebpagebackcolor=" + QByteArray::number(ground.red() | ground.green() << 8 | ground.blue() << 16)
                + "\r\nwebpagelinecolor=13428940\r\nwebpagefontcolor=3355443\r\nbackpicalign=right\r\n"));
        QImage picture(640, 181, QImage::Format_RGB32);
        picture.fill(c.whiteGround ? QColor(Qt::white) : ground);
        QPainter paint(&picture);
        paint.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 4; ++i) {
            QLinearGradient fade(0, 0, 640, 0);
            fade.setColorAt(0, QColor(0x2a, 0x9d, 0x8f, 0));
            fade.setColorAt(1, QColor(0x2a, 0x9d, 0x8f, 120));
            paint.setPen(QPen(QBrush(fade), 3));
            paint.drawLine(QPointF(0, 60 + i * 25), QPointF(640, 20 + i * 30));
        }
        paint.end();
        ASSERT_TRUE(picture.save(folder + "/backpicture.jpg", "JPG", 95));
    }
    // A page that is all one link, to the theme in the store.
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", server.Url("/").toLatin1());
    server.AddPage("/theme", "<!DOCTYPE html><html><head><meta charset='utf-8'><title>theme</title></head>"
                             "<body style='margin:0;height:100vh;overflow:hidden'><a href='"
            + server.Url("/veltrana4theme/downloads/veltrana4theme_").toLatin1() + c.link
            + ".html' style='display:block;height:100%;background:#3fa34d'></a>"
              "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?theme')));</script>"
              "</body></html>");
    QProcess* browser = Launch({ server.Url("/theme") });
    qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    const qint64 pid = browser->processId();
    ASSERT_TRUE(WaitPainted(server, "theme"));
    WindowPixels pixels;
    const QRect frame = SettledWindow(pixels, pid);
    ASSERT_FALSE(frame.isEmpty());
    const QImage first = FramePicture(pixels, pid);
    const QRect page = AreaAround(first, first.rect().center(), kGreen);
    ASSERT_GT(page.height(), 420);

    // The person follows the link: the theme is taken at once, and the "更换主题" box says so;
    // its 确定 closes it.
    ASSERT_TRUE(ClickAt(frame.center()));
    const QImage box = WaitChangedPicture([&] { return FramePicture(pixels, pid); }, first, 0.05);
    ASSERT_FALSE(box.isNull()) << "no box for the theme";
    Keep(box, (std::string("theme-box-") + c.name).c_str());
    ASSERT_TRUE(ClickAt(frame.center() + QPoint(0, 49)));
    ASSERT_FALSE(WaitChangedPicture([&] { return FramePicture(pixels, pid); }, box, 0.02).isNull()) << "the box stayed";

    const quint16 port = DeadPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(SendAppCommand(QStringLiteral("veltrana.do.openurl=http://127.0.0.1:%1/gone").arg(port)), 0);
    QImage shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = FramePicture(pixels, pid);
        return PixelsNear(shown, kPanelTitle.translated(page.topLeft()), kPanelTitleColour) > 50;
    }, 60000)) << "no error panel";
    ASSERT_FALSE(SettledWindow(pixels, pid).isEmpty());
    shown = FramePicture(pixels, pid);
    Keep(shown, (std::string("error-panel-") + c.name).c_str());

    // The panel's band under its picture, beside the title and its text (which have edges of
    // their own), and the frame's tab row and address bar over the width between its lines.
    const QRect band(page.left() + 380, page.top() + 4, page.width() - 380 - 4, 100);
    EXPECT_TRUE(Seams(shown, band).isEmpty()) << "edges in the panel at " << Seams(shown, band).size() << " columns, first "
                                              << Seams(shown, band).value(0);
    // From right of the line beside the back and forward buttons to left of the tool box's.
    const QRect strip(140, 2, shown.width() - 140 - 140, page.top() - 4);
    EXPECT_TRUE(Seams(shown, strip).isEmpty()) << "seams in the tab row and address bar at " << Seams(shown, strip).value(0);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemedPicturesTest,
    ::testing::Values(ThemeCase { "Default", "%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85", "" },
        ThemeCase { "DefaultByItsFolder", "default", "" }, ThemeCase { "Store", "sea", "sea" },
        ThemeCase { "StoreWithAPictureOnAGroundOfItsOwn", "sky", "sky", qRgb(0xe8, 0xf0, 0xfb), true }),
    [](const ::testing::TestParamInfo<ThemeCase>& info) { return std::string(info.param.name); });

} // namespace
