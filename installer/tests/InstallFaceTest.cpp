// What the setup program's windows show: the folder page's layout read back from the window's
// picture, the intro video gone once it has played, the logo and the product's name.

#include "imaging/control/PngImage.h"
#include "installer/FrmInstall.h"
#include "installer/InstallTexts.h"
#include "installer/frmAgreement.h"
#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace installer;

namespace {

// Dark text, or the grey of a lighter line of text (not the sky's blue dots).
bool Ink(QRgb c)
{
    const int high = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
    return qRed(c) + qGreen(c) + qBlue(c) < 3 * 150 || (high - low < 40 && high < 200);
}

double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast ratio of two colours (1 to 21), as readability guides measure it.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The leftmost column of `area` (window pixels) holding an ink pixel; -1 when none does.
int LeftmostInk(const QImage& shot, const QRect& area)
{
    const QRect r = area.intersected(shot.rect());
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Ink(shot.pixel(x, y)))
                return x;
    return -1;
}

class InstallFaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        qputenv("VELTRANA_SITE_URL", "http://127.0.0.1:9");
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        QDir().mkpath(home.path() + QStringLiteral("/Documents"));
        InitVeltranaResources();
        setup = QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/Veltrana4Setup");
        ASSERT_TRUE(QFile::exists(setup)) << "build Veltrana4Setup first";
    }

    // The folder page shown and settled: every fade of the welcome slide has ended.
    void ReachFolderPage(FrmInstall* form)
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        QTest::mouseClick(form->Control(QStringLiteral("Wel_Install")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->FolderPageReady(); }, 10000));
        auto* title = static_cast<imaging::PngImage*>(form->Control(QStringLiteral("Fld_Title")));
        auto* band = static_cast<imaging::PngImage*>(form->Control(QStringLiteral("Fld_Bj")));
        auto* tip = static_cast<imaging::PngImage*>(form->Control(QStringLiteral("Fld_Tip")));
        // Every fade of the page has ended: the hint comes last, and its first letters are the
        // faintest while it fades in.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return title->Opacity() == 100 && band->Opacity() == 20 && tip->Opacity() == 80
                && form->Control(QStringLiteral("Fld_Path"))->isVisible();
        }, 10000)) << title->Opacity() << " " << band->Opacity() << " " << tip->Opacity();
    }

    QTemporaryDir home;
    QString setup;
};

TEST_F(InstallFaceTest, FolderPageKeepsItsTextsWholeReadableAndOffTheLogo)
{
    InstallSource source = CarriedSource(setup);
    source.writeArchive = nullptr;
    auto form = std::make_unique<FrmInstall>(std::move(source));
    ReachFolderPage(form.get());
    if (HasFatalFailure())
        return;
    // The logo fades out with the welcome page (its fade may still be running).
    auto* logo = static_cast<imaging::PngImage*>(form->Control(QStringLiteral("Wel_Bj2")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logo->Opacity() == 0; }, 5000));
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!qEnvironmentVariableIsEmpty("VELTRANA_SETUP_SHOTS"))
        shot.save(QDir(qEnvironmentVariable("VELTRANA_SETUP_SHOTS")).filePath(QStringLiteral("folder-page.png")));

    // The title's first letter stands clear of the window's left edge, in line with the hint.
    const QRect title = form->Control(QStringLiteral("Fld_Title"))->geometry();
    const QRect tip = form->Control(QStringLiteral("Fld_Tip"))->geometry();
    const int titleInk = LeftmostInk(shot, title);
    const int tipInk = LeftmostInk(shot, QRect(tip.left(), tip.top(), 400, tip.height()));
    ASSERT_GE(titleInk, 0);
    EXPECT_GE(titleInk, 16) << "the title touches the window's edge";
    EXPECT_LE(std::abs(titleInk - tipInk), 6) << "title at " << titleInk << ", hint at " << tipInk;

    // The footer, slid left with the welcome picture, is whole: its text begins inside the window.
    const QRect footer = form->Control(QStringLiteral("Wel_Bj3"))->geometry();
    const int footerInk = LeftmostInk(shot, QRect(0, footer.top(), 300, footer.height()));
    ASSERT_GE(footerInk, 0);
    EXPECT_GE(footerInk, 6) << "the footer is cut at the window's edge";

    // The band and the path do not run across the logo: it has left the page.
    const QRect band = form->Control(QStringLiteral("Fld_Bj"))->geometry();
    ASSERT_TRUE(logo->geometry().intersects(band));
    EXPECT_TRUE(logo->isHidden() || logo->Opacity() == 0) << "the logo shows at " << logo->Opacity() << " %";

    // The path reads clearly on the band: the letters' own colour against the band beside them.
    const QRect path = form->Control(QStringLiteral("Fld_Path"))->geometry();
    const QRgb behind = shot.pixel(path.left() - 10, path.center().y());
    QHash<QRgb, int> counts;
    for (int y = path.top(); y <= path.bottom(); ++y)
        for (int x = path.left(); x < path.left() + 300; ++x) {
            const QRgb c = shot.pixel(x, y);
            if (Contrast(c, behind) > 1.25)
                ++counts[c];
        }
    ASSERT_FALSE(counts.isEmpty()) << "no path text on the band";
    QRgb letters = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(letters))
            letters = it.key();
    EXPECT_GE(Contrast(letters, behind), 4.5) << std::hex << "letters " << letters << " on " << behind;
}

TEST_F(InstallFaceTest, IntroVideoIsGoneOnceItHasPlayedWhileTheWindowStaysOpen)
{
    auto form = std::make_unique<FrmInstall>(CarriedSource(setup));
    const QString folder = home.path() + QStringLiteral("/Apps");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Veltrana4/");
    form->SetFolderPicker([folder](QWidget*, const QString&) { return folder; });
    ReachFolderPage(form.get());
    if (HasFatalFailure())
        return;
    form->ClickFolder();
    form->ClickFolderInstall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target + kIntroVideo); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FinishButtonShown(); }, 60000));
    // Played (or found unplayable): the video is no longer needed and leaves the folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Control(QStringLiteral("WMP"))->isVisible(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(target + kIntroVideo); }, 5000));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QFile::exists(target + kBrowserProgram));
}

TEST_F(InstallFaceTest, OneNameAndOneLogo)
{
    // Every text of the setup that names the browser calls it 星澜浏览器.
    frmAgreement agreement(InstallSource{});
    FrmInstall install(InstallSource{});
    const QStringList texts{agreement.windowTitle(), agreement.Hint()->text(), install.windowTitle(),
        ErrorText(1, QStringLiteral("/x/")), ErrorText(4, QStringLiteral("/x/")), FolderPrompt(10)};
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("Veltrana"))) << text.toStdString();
    }
    EXPECT_TRUE(agreement.windowTitle().contains(QStringLiteral("星澜浏览器")));
    // The hint beside the switch says what the switch does (no security program is asked to
    // trust anything on this system).
    EXPECT_TRUE(agreement.Hint()->text().contains(QStringLiteral("开关"))) << agreement.Hint()->text().toStdString();
    EXPECT_FALSE(agreement.Hint()->text().contains(QStringLiteral("安全软件")));

    // The welcome page's emblem is the program's icon, the same picture at the same size.
    const QImage emblem = QImage(resources::ResourcePath(QStringLiteral("SETUP"), QStringLiteral("WELBJ2")))
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage icon = QIcon(QStringLiteral(":/res/ICO/ICO")).pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(emblem.size(), QSize(256, 256));
    ASSERT_EQ(icon.size(), QSize(256, 256));
    int differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = emblem.pixel(x, y), b = icon.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                    + std::abs(qAlpha(a) - qAlpha(b))
                > 24)
                ++differing;
        }
    EXPECT_LT(differing, 256 * 256 / 100) << differing << " pixels differ from the program icon";
}

} // namespace
