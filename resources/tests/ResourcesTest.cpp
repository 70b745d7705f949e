/*
 * Checks the embedded pictures from three sides: against the resource list, against the names and
 * sizes the windows are written for, and pixel by pixel for the skins that get stretched. Most
 * tests go through LoadSkin, which turns a type and name into a path with ResourcePath and decodes
 * the picture there. The two fixtures call InitVeltranaResources once per suite, while the link
 * test leaves it out on purpose. The last tests turn to files on disk: the drawn theme pictures,
 * and small lists written to a temporary folder to try ReadResourceList.
 */
#include "resources/ResourceList.h"
#include "resources/Resources.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The list is read from the source tree through a path fixed at compile time, so the sources must
// still be there when the test runs.
const QString kListPath = QStringLiteral(VELTRANA_SOURCE_DIR "/resources/ResourceList.txt");

// Converting to ARGB32 gives the pixel tests plain, unmultiplied alpha and colour whatever format
// the file was stored in. A picture that fails to load stays null through the conversion, so
// callers must check isNull() or the size before reading pixels.
QImage LoadSkin(const QString& type, const QString& name)
{
    return QImage(resources::ResourcePath(type, name)).convertToFormat(QImage::Format_ARGB32);
}

// Linking the library is enough to register the pictures: the windows' libraries link it and
// load pictures without an init call of their own. (ctest runs each test in a fresh process.)
TEST(ResourcesLinkTest, RegisteredWithoutExplicitInit)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/THEME/101.png")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/ICO/ICO")));
}

class ResourcesTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests themselves need no init call.
    static void SetUpTestSuite() { InitVeltranaResources(); }
};

// Every picture in the list is embedded, decodes, and has its listed size; the drawn ones also
// have their double-density copy.
TEST_F(ResourcesTest, EveryListedPictureIsEmbeddedAtItsSize)
{
    QString error;
    const auto entries = resources::ReadResourceList(kListPath, &error);
    // An empty list has to stop the test here: the loop below would have nothing to check and
    // would pass.
    ASSERT_FALSE(entries.isEmpty()) << error.toStdString();
    for (const auto& entry : entries) {
        SCOPED_TRACE((entry.type + '/' + entry.name).toStdString());
        const QImage image = LoadSkin(entry.type, entry.name);
        // A picture that does not decode ends the test, since its pixels cannot be read; the size
        // checks after it only record a failure and let the loop go on to the next entry.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), entry.width);
        EXPECT_EQ(image.height(), entry.height);
        // A picture that came out fully transparent was not drawn.
        bool anyInk = false;
        // Both loops stop at the first pixel with any alpha, so only a blank picture is scanned to
        // its end.
        for (int y = 0; y < image.height() && !anyInk; ++y)
            for (int x = 0; x < image.width() && !anyInk; ++x)
                anyInk = qAlpha(image.pixel(x, y)) != 0;
        EXPECT_TRUE(anyInk);
        // Entries marked "exact" have no double-density copy to look for. For the others a 30 × 30
        // picture needs a 60 × 60 one; size() counts pixels, so a device pixel ratio taken from
        // the @2x name does not alter the comparison.
        if (entry.source != QLatin1String("exact")) {
            const QImage twice(QStringLiteral(":/res/%1/%2@2x.png").arg(entry.type, entry.name));
            EXPECT_EQ(twice.size(), image.size() * 2);
        }
    }
}

// The pictures the windows ask for by type and name; a line lost from the list fails here.
TEST_F(ResourcesTest, EveryPictureTheProgramNamesExists)
{
    struct Named
    {
        const char* type;
        QStringList names;
    };
    // Collects 110 names: 88 years, the months M1 to M12, and D0 to D9, which unlike the months
    // start at zero.
    QStringList dates;
    for (int year = 2012; year <= 2099; ++year)
        dates << QString::number(year);
    for (int i = 1; i <= 12; ++i)
        dates << QStringLiteral("M%1").arg(i);
    for (int i = 0; i <= 9; ++i)
        dates << QStringLiteral("D%1").arg(i);
    const Named named[] = {
        {"CMDFAV", {"ADDFAV", "ADDFAV2", "HTTPS"}},
        {"DATE", dates},
        {"PAGE", {"REFRESH", "STOP", "RESIZE", "MAXSIZE", "HY", "HY_X", "NG", "NG_X"}},
        {"FRMPAGE", {"BACK", "BACKBJ", "TABBACK", "ADD", "MIN", "CLOSE", "APPS", "FORWARD", "HOME", "TOOLBOX", "PRIVACY", "IMGBJ"}},
        {"SEARCHICON", {"BAIDU", "YAHOO", "BING", "SO", "GOOGLE"}},
        {"TABBUTTON", {"BJ", "CLOSE", "ICO", "QICO"}},
        {"THEME", {"101", "102", "APPINSTALL", "16_FOLDER", "16_PAGE", "APPMSGBJ", "ADD_APP", "APPICON"}},
        {"TOOL", {"FIND", "CLEAN", "FAVNORMAL", "FAVEDIT"}},
        {"URL", {"W", "Q"}},
        {"WEATHER", {"SUN", "YIN", "CLD", "RIN", "THD", "FOG", "HAL"}},
        {"WELPAGE",
            {"RESIZE", "MAXSIZE", "LHISTORY", "RNAVIGATE", "RHOME", "LHOME", "GO", "SEARCH", "MENUONEBJ",
                "MENUSECBJ", "HISTORY", "ADDQL"}},
    };
    for (const Named& group : named) {
        for (const QString& name : group.names) {
            SCOPED_TRACE(std::string(group.type) + '/' + name.toStdString());
            // Only existence is asked here, and a failure does not end the loop, so one run
            // reports all the missing names.
            EXPECT_TRUE(QFile::exists(resources::ResourcePath(group.type, name)));
        }
    }
}

TEST_F(ResourcesTest, SizesTheWindowsRelyOn)
{
    struct Case
    {
        const char* type;
        const char* name;
        QSize size;
    };
    // These sizes are written out apart from the list. If a picture and its list line were changed
    // together, the list test would still pass, and this one would show that the windows' layout
    // is affected.
    const Case cases[] = {
        {"THEME", "101", {319, 357}},
        {"THEME", "102", {319, 357}},
        {"TABBUTTON", "BJ", {206, 35}},
        {"TABBUTTON", "CLOSE", {22, 30}},
        {"TABBUTTON", "ICO", {16, 16}},
        {"THEME", "16_FOLDER", {16, 16}},
        {"THEME", "APPMSGBJ", {34, 28}},
        {"THEME", "APPICON", {45, 45}},
        {"URL", "W", {14, 14}},
        {"TOOL", "FIND", {52, 50}},
        {"TOOL", "FAVEDIT", {251, 262}},
        {"PAGE", "HY", {97, 98}},
        {"PAGE", "NG", {97, 97}},
        {"PAGE", "STOP", {30, 30}},
        {"FRMPAGE", "BACK", {106, 64}},
        {"FRMPAGE", "TOOLBOX", {65, 29}},
        {"FRMPAGE", "IMGBJ", {640, 181}},
        {"SEARCHICON", "SO", {30, 30}},
        {"WELPAGE", "LHOME", {55, 110}},
        {"WELPAGE", "GO", {41, 36}},
        {"WELPAGE", "MENUSECBJ", {402, 136}},
        {"WELPAGE", "ADDQL", {202, 142}},
        {"WEATHER", "THD", {95, 95}},
        {"DATE", "2016", {45, 16}},
        {"DATE", "M12", {20, 16}},
        {"DATE", "D7", {40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + '/' + c.name);
        // A missing picture needs no check of its own: a null image has size 0 × 0, which matches
        // none of the cases.
        EXPECT_EQ(LoadSkin(c.type, c.name).size(), c.size);
    }
}

// The expected alpha values of one frame skin. Each vector runs from the outermost pixel inwards,
// and its length is also the width of that edge: thirteen bottom values mean the lowest thirteen
// rows belong to the shadow.
struct FrameCase
{
    const char* name;
    std::vector<int> left, top, right, bottom;
};

class FrameSkinTest : public ::testing::TestWithParam<FrameCase> {
protected:
    static void SetUpTestSuite() { InitVeltranaResources(); }
};

// The frame windows stretch single rows and columns of these skins, so every pixel of the
// ramps counts: each edge ramp along the whole edge, black everywhere, the interior (where the
// caption glyphs and the centre picture are read) fully transparent.
TEST_P(FrameSkinTest, ShadowRampsAndTransparentInterior)
{
    const FrameCase& c = GetParam();
    const QImage skin = LoadSkin("THEME", c.name);
    // Must stay an ASSERT: the loops below take their bounds from the picture, and a null one
    // would leave them nothing to compare.
    ASSERT_EQ(skin.size(), QSize(319, 357));
    const int w = skin.width();
    const int h = skin.height();
    const int top = int(c.top.size());
    const int bottom = int(c.bottom.size());
    const int left = int(c.left.size());
    const int right = int(c.right.size());
    // Leaves out the corner rows, where two ramps meet and neither holds alone. For "101", with 8
    // top and 13 bottom values, this covers rows 8 to 343.
    for (int y = top; y < h - bottom; ++y) {
        for (int i = 0; i < left; ++i)
            ASSERT_EQ(qAlpha(skin.pixel(i, y)), c.left[i]) << "left column " << i << " row " << y;
        // Counted from the right edge: with a width of 319, i = 0 is column 318 and i = 8 is
        // column 310.
        for (int i = 0; i < right; ++i)
            ASSERT_EQ(qAlpha(skin.pixel(w - 1 - i, y)), c.right[i]) << "right column " << i << " row " << y;
    }
    // The same for the top and bottom ramps, between the side ramps: columns 9 to 309 for "101".
    for (int x = left; x < w - right; ++x) {
        for (int i = 0; i < top; ++i)
            ASSERT_EQ(qAlpha(skin.pixel(x, i)), c.top[i]) << "top row " << i << " column " << x;
        for (int i = 0; i < bottom; ++i)
            ASSERT_EQ(qAlpha(skin.pixel(x, h - 1 - i)), c.bottom[i]) << "bottom row " << i << " column " << x;
    }
    for (int y = top; y < h - bottom; ++y)
        for (int x = left; x < w - right; ++x)
            ASSERT_EQ(qAlpha(skin.pixel(x, y)), 0) << "interior " << x << "," << y;
    // Corners stay within their two ramps, and the shadow is black throughout.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = skin.pixel(x, y);
            // qRgb drops the alpha, so the colour is compared alone, and fully transparent pixels
            // must be black as well.
            ASSERT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(0, 0, 0)) << x << "," << y;
        }
    }
    // A corner pixel may be no stronger than the weaker of its two edges. For "102" the left ramp
    // starts at 3 and the top one at 1, so the limit is 1.
    EXPECT_LE(qAlpha(skin.pixel(0, 0)), qMin(c.left[0], c.top[0]));
    EXPECT_LE(qAlpha(skin.pixel(w - 1, h - 1)), qMin(c.right[0], c.bottom[0]));
}

// The last argument names the runs Theme101 and Theme102. A new case needs a unique name of
// letters and digits, as GoogleTest demands of parameter names.
INSTANTIATE_TEST_SUITE_P(Frames, FrameSkinTest,
    ::testing::Values(FrameCase {"101", {4, 8, 14, 21, 29, 40, 51, 64, 75}, {4, 8, 14, 21, 29, 40, 51, 64},
                          {4, 8, 14, 21, 29, 40, 51, 64, 75}, {4, 8, 14, 21, 29, 40, 51, 64, 75, 86, 94, 101, 107}},
        FrameCase {"102", {3, 6, 9, 14, 20, 27, 34, 43, 52}, {1, 3, 6, 9, 14, 20, 27, 34},
            {1, 3, 6, 9, 14, 20, 27, 34, 43, 52}, {1, 3, 6, 9, 14, 20, 27, 34, 43, 52, 63, 72}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string("Theme") + info.param.name; });

TEST_F(ResourcesTest, TabFillIsOpaqueTabBlue)
{
    const QImage fill = LoadSkin("TABBUTTON", "BJ");
    // Without this a null picture would skip both loops and pass.
    ASSERT_EQ(fill.size(), QSize(206, 35));
    for (int y = 0; y < fill.height(); ++y)
        for (int x = 0; x < fill.width(); ++x)
            ASSERT_EQ(fill.pixel(x, y), qRgba(128, 177, 232, 255)) << x << "," << y;
}

// The icon file is written out verbatim as the window icon, so it must be a real multi-size
// icon file that an icon reader takes apart.
TEST_F(ResourcesTest, IconFileHoldsEightSizes)
{
    QFile file(resources::ResourcePath("ICO", "ICO"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // Six bytes is the length of an icon file's header: a reserved word, the type and the image
    // count.
    ASSERT_GE(bytes.size(), 6);
    // The length is given because the text holds zero bytes and would otherwise end at the first.
    // The bytes are the reserved word 0 and the type 1, low byte first, which marks an icon and
    // not a cursor.
    EXPECT_EQ(bytes.left(4), QByteArray("\0\0\1\0", 4));
    // The buffer works on bytes itself without copying it, so bytes must outlive both the buffer
    // and the reader.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.imageCount(), 8);
    QSet<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << "image " << i;
        // Each image must be square, which lets its width alone stand for its size in the set.
        EXPECT_EQ(image.width(), image.height());
        sizes.insert(image.width());
        // Rounded tile: transparent corner, opaque middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << image.width();
        // Samples the middle column three quarters of the way down: (8, 12) in the 16-pixel image,
        // (128, 192) in the 256-pixel one.
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() * 3 / 4)), 255) << image.width();
    }
    // A set drops duplicates, so together with the count of eight this shows that each size occurs
    // exactly once.
    EXPECT_EQ(sizes, (QSet<int> {16, 24, 32, 48, 64, 96, 128, 256}));
}

// The welcome page reads wallpaper0..11 of the default theme folder and the page form its
// background picture; the build draws them into the program folder next to style.ini.
TEST(ThemeFilesTest, DefaultThemeWallpapersAndBackPicture)
{
    // Looks in the built program's folder, so the build step that draws the pictures must have run
    // first.
    const QString folder = QStringLiteral(VELTRANA_PROGRAM_DIR "/Theme/default/");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        QImageReader reader(folder + QStringLiteral("wallpaper%1.jpg").arg(i));
        // The format comes from the handler that recognises the content, so a different kind of
        // picture under a .jpg name fails, as does a missing file, which gives an empty format.
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        EXPECT_EQ(reader.size(), QSize(900, 563));
    }
    QImageReader back(folder + QStringLiteral("backpicture.jpg"));
    EXPECT_EQ(back.format(), QByteArray("jpeg"));
    // Decoded in full, unlike the wallpapers above, but with no size required of it.
    EXPECT_FALSE(back.read().isNull());
}

// Compares the text of the path only and opens nothing. Type and name are put into upper case and
// ".png" is added, except for the icon, which has no extension.
TEST(ResourcePathTest, MapsTypeAndNameToEmbeddedPath)
{
    EXPECT_EQ(resources::ResourcePath("THEME", "101"), ":/res/THEME/101.png");
    EXPECT_EQ(resources::ResourcePath("page", "Stop"), ":/res/PAGE/STOP.png");
    EXPECT_EQ(resources::ResourcePath("DATE", "2015"), ":/res/DATE/2015.png");
    EXPECT_EQ(resources::ResourcePath("ICO", "ICO"), ":/res/ICO/ICO");
    EXPECT_EQ(resources::ResourcePath("ico", "ico"), ":/res/ICO/ICO");
}

TEST(ResourceListTest, MalformedLineRejectsTheWholeList)
{
    struct Case
    {
        const char* label;
        const char* text;
        bool valid;
    };
    // In "size not a number" the width is a 3 followed by the letter O, so a parser that stops
    // after the leading digits would wrongly take it as 3.
    const Case cases[] = {
        {"well formed with comments", "# c\n\nPAGE STOP 30 30 svg\nTHEME 101 319 357 exact\n", true},
        {"missing field", "PAGE STOP 30 30\n", false},
        {"size not a number", "PAGE STOP 3O 30 svg\n", false},
        {"zero size", "PAGE STOP 0 30 svg\n", false},
        {"unknown source", "PAGE STOP 30 30 jpeg\n", false},
        {"extra field", "PAGE STOP 30 30 svg more\n", false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath("list.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the text to disk before ReadResourceList opens the same path.
        file.close();
        // Declared inside the loop so that a message from one case cannot carry over to the next.
        QString error;
        const auto entries = resources::ReadResourceList(path, &error);
        // The two results must agree: a good list has entries and no error text, a bad one has
        // error text and no entries.
        EXPECT_EQ(!entries.isEmpty(), c.valid);
        EXPECT_EQ(error.isEmpty(), c.valid);
    }
    // A file that does not exist gives an empty list too, and the error argument may be left out.
    EXPECT_TRUE(resources::ReadResourceList(dir.filePath("absent.txt")).isEmpty());
}

} // namespace
