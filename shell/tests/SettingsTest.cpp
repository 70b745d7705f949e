/*
 * Checks how Settings stores its values in two files of the User folder, Vt4Setting.dat with one
 * \"<Key>=value\" line per setting and Vt4Run.dat with the window state in tags. Most tests save
 * or hand-write these files in a temporary program folder, load them into a fresh object and
 * compare. The cases cover exact bytes, missing and damaged files, and values that contain the
 * file's own markup, which must not change another setting when read back. The last tests call the
 * number parser and the text cleaner directly.
 */
#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using shell::Settings;

namespace {

class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The User folder is not created here, so a first save has to make it.
        platform::SetAppPath(dir.path());
    }
    void TearDown() override { platform::SetAppPath(QString()); }

    QString UserFile(const char* name) const { return dir.filePath(QStringLiteral("User/") + QLatin1String(name)); }
    // A file that cannot be opened reads as empty, so this alone does not tell a missing file from
    // an empty one.
    QByteArray ReadBytes(const char* name) const
    {
        QFile f(UserFile(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A failing ASSERT leaves only this helper; the calling test goes on with whatever is on disk.
    void WriteBytes(const char* name, const QByteArray& bytes) const
    {
        QDir().mkpath(dir.filePath(QStringLiteral("User")));
        QFile f(UserFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsFiles, FreshInstallSavesTheDefaultsByteForByte)
{
    Settings s;
    s.LoadSettings();
    EXPECT_EQ(s.Theme, QStringLiteral("默认蓝雅"));
    EXPECT_EQ(s.SearchUrl, QStringLiteral("www.baidu.com/baidu?ie=GB2312&wd=[URL]"));
    // With neither file present the window state starts as F. When only the window file is missing
    // it stays empty, as ReadsByLookupRuleWhateverTheOrder expects.
    EXPECT_EQ(s.WindowS, QStringLiteral("F"));
    ASSERT_TRUE(s.SaveSettings());

    const QByteArray file = ReadBytes("Vt4Setting.dat");
    // Lines end in CR LF and are split at the LF, so each expected line below still carries its
    // CR. Text is compared as GBK bytes, two for each Chinese character.
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 30); // 29 lines and the empty rest after the last LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], QByteArray("<SearchName>=\xB0\xD9\xB6\xC8\xCB\xD1\xCB\xF7\r"));
    EXPECT_EQ(lines[2], QByteArray("<SearchPage>=\xBF\xAA\r"));   // 开
    EXPECT_EQ(lines[20], QByteArray("<AppAllPower>=\xB9\xD8\r")); // 关
    EXPECT_EQ(lines[10], QByteArray("<LockBrowser>=\r"));
    EXPECT_EQ(lines[23], QByteArray("<NightOnciont>=66\r"));
    EXPECT_EQ(lines[28], QByteArray("<DownloadPath>=\r"));
    // The order of writing is fixed here although loading does not depend on it.
    const char* order[] = {"SearchName", "SearchUrl", "SearchPage", "AutoNavigate", "PageSafe", "HomePage",
                           "StartPage", "ExitRemind", "Theme", "TouchMode", "LockBrowser", "NoAutoNewpage",
                           "AddCmd", "NoSilent", "SaveRAM", "ComicPage", "MouseSign", "AutoRunApp",
                           "AutoUpdataApp", "WebApp", "AppAllPower", "TestAppSafe", "AutoUpDataVt",
                           "NightOnciont", "NightAI", "ClosePageType", "ShowFav", "QuickReView", "DownloadPath"};
    for (int i = 0; i < 29; ++i)
        EXPECT_TRUE(lines[i].startsWith("<" + QByteArray(order[i]) + ">=")) << i;

    EXPECT_EQ(ReadBytes("Vt4Run.dat"), QByteArray("<x></x>\r\n<y></y>\r\n<w></w>\r\n<h></h>\r\n<s>F</s>\r\n"));
}

// Window numbers are kept as text and not checked against a screen, so a negative y or a large
// width comes back unchanged. Loading with a trace adds one line that joins all five window
// values.
TEST_F(SettingsFiles, RoundTripsValuesAndTracesTheWindowState)
{
    Settings a;
    a.Theme = QStringLiteral("水墨");
    a.DownloadPath = QStringLiteral("/home/用户/下载");
    a.WindowX = QStringLiteral("1500");
    a.WindowY = QStringLiteral("-30");
    a.WindowW = QStringLiteral("15000");
    a.WindowH = QStringLiteral("9000");
    a.WindowS = QStringLiteral("T");
    ASSERT_TRUE(a.SaveSettings());
    EXPECT_EQ(ReadBytes("Vt4Run.dat"),
              QByteArray("<x>1500</x>\r\n<y>-30</y>\r\n<w>15000</w>\r\n<h>9000</h>\r\n<s>T</s>\r\n"));

    platform::Trace trace;
    Settings b;
    b.LoadSettings(&trace);
    EXPECT_EQ(b.Theme, a.Theme);
    EXPECT_EQ(b.DownloadPath, a.DownloadPath);
    EXPECT_EQ(b.WindowY, QStringLiteral("-30"));
    ASSERT_EQ(trace.Lines().size(), 1);
    EXPECT_EQ(trace.Lines().first(), QStringLiteral("x=1500;y=-30;w=15000;h=9000;s=T"));
}

TEST_F(SettingsFiles, ReadsByLookupRuleWhateverTheOrder)
{
    // The keys stand out of their usual order and the last line has no line break, yet its value
    // is found. Blanks around a value belong to it.
    WriteBytes("Vt4Setting.dat", "<ShowFav>=\xBF\xAA\r\n<Theme>=default\r\n<SearchName>=  x y \r\n"
                                 "<HomePage>=\r\n<QuickReView>=maybe");
    Settings s;
    s.LoadSettings();
    EXPECT_EQ(s.ShowFav, QStringLiteral("开"));
    EXPECT_EQ(s.Theme, QStringLiteral("default"));
    EXPECT_EQ(s.SearchName, QStringLiteral("  x y "));
    EXPECT_EQ(s.HomePage, QString()); // present but empty stays empty
    EXPECT_EQ(s.QuickReView, QStringLiteral("maybe"));
    // Missing keys fall back to their defaults rather than text cut from elsewhere.
    EXPECT_EQ(s.StartPage, QStringLiteral("欢迎页面"));
    EXPECT_EQ(s.NightOnciont, QStringLiteral("66"));
    // No window-state file: the window state stays empty.
    EXPECT_EQ(s.WindowX, QString());
    EXPECT_EQ(s.WindowS, QString());
}

TEST_F(SettingsFiles, UnrepresentableCharactersComeBackAsQuestionMarks)
{
    Settings a;
    a.SearchName = QString::fromUtf8("검색");
    ASSERT_TRUE(a.SaveSettings());
    Settings b;
    b.LoadSettings();
    // GBK has no Hangul, so each of the two characters becomes one question mark. The loss happens
    // in the file; the object that was saved is not checked here.
    EXPECT_EQ(b.SearchName, QStringLiteral("??"));
}

TEST_F(SettingsFiles, NoLoadModeNeitherReadsNorWrites)
{
    WriteBytes("Vt4Setting.dat", "<Theme>=mine\r\n");
    Settings s;
    s.NoLoadMode = true;
    s.LoadSettings();
    // The default shows that the file's \"mine\" was not read. Saving then reports false, so a
    // caller cannot take false to mean a disk error only.
    EXPECT_EQ(s.Theme, QStringLiteral("默认蓝雅"));
    s.Theme = QStringLiteral("other");
    EXPECT_FALSE(s.SaveSettings());
    EXPECT_EQ(ReadBytes("Vt4Setting.dat"), QByteArray("<Theme>=mine\r\n"));
    EXPECT_FALSE(QFile::exists(UserFile("Vt4Run.dat")));
}

TEST_F(SettingsFiles, BadFilesLoadWithoutHarm)
{
    // The truncated row stops in the middle of a two-byte character and of a window tag. The rows
    // with zero bytes give their length, because a plain literal would end at the first zero.
    struct Row {
        const char* name;
        QByteArray settings;
        QByteArray window;
    } rows[] = {
        {"truncated", QByteArray("<SearchName>=\xB0\xD9\xB6"), QByteArray("<x>12</x>\r\n<y>3")},
        {"binary", QByteArray("\x00\xFF\xFE<Theme>=\x00\x01\r\n", 14), QByteArray("\x00\x00\xFF", 3)},
        {"invalid gbk", QByteArray("<Theme>=\xFF\xFE\xFD\r\n"), QByteArray("<s>\xFF</s>")},
        {"huge", QByteArray(10 * 1024 * 1024, 'A') + "\r\n<Theme>=big\r\n", QByteArray(1024 * 1024, '<')},
    };
    for (const Row& row : rows) {
        WriteBytes("Vt4Setting.dat", row.settings);
        WriteBytes("Vt4Run.dat", row.window);
        Settings s;
        s.LoadSettings();
        // None of these files holds ExitRemind, so its default must survive whatever else was
        // read.
        EXPECT_EQ(s.ExitRemind, QStringLiteral("开")) << row.name;
    }
    // The files of the last row are still on disk: the theme is found behind ten megabytes of
    // filler.
    Settings s;
    s.LoadSettings();
    EXPECT_EQ(s.Theme, QStringLiteral("big"));
}

TEST_F(SettingsFiles, UnwritableUserFolderFailsQuietlyAndKeepsValues)
{
    // A file where the folder should be: nothing can be written below it.
    QFile blocker(dir.filePath(QStringLiteral("User")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings s;
    s.Theme = QStringLiteral("kept");
    // Failure is told by the return value alone, and the object keeps what it held.
    EXPECT_FALSE(s.SaveSettings());
    EXPECT_EQ(s.Theme, QStringLiteral("kept"));
}

TEST(SettingsLookup, FirstOccurrenceCanBeCapturedByAnEarlierValue)
{
    // A value holding another key followed by "=" wins that key's lookup when it stands earlier.
    QTemporaryDir dir;
    platform::SetAppPath(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("User")));
    // Written directly, because SaveSettings would take the key out of the value. The first
    // \"<Theme>=\" stands inside the SearchName line, and the text from there to the line's end is
    // x, so the real line with y is not reached.
    platform::WriteAnsiFile(dir.filePath(QStringLiteral("User/Vt4Setting.dat")),
                            QStringLiteral("<SearchName>=<Theme>=x\r\n<Theme>=y\r\n"));
    Settings s;
    s.LoadSettings();
    EXPECT_EQ(s.Theme, QStringLiteral("x"));
    platform::SetAppPath(QString());
}

namespace {

// A value that tries to stand for every other setting: each key with "=", split keys that a
// plain removal would join back together, and line breaks of every kind.
QString HostileValue()
{
    int count = 0;
    const Settings::Entry* table = Settings::Table(&count);
    QString value = QStringLiteral("v\r\n");
    for (int i = 0; i < count; ++i) {
        const QString key = QString::fromUtf8(table[i].key) + QLatin1Char('=');
        // The second part sets the key into itself after its third character. Taking out the inner
        // copy joins the outer halves into the key again, so one pass of removal would not be
        // enough.
        value += key + QStringLiteral("evil\r\n") + key.left(3) + key + key.mid(3) + QStringLiteral("evil\n");
    }
    return value + QStringLiteral("\rend");
}

} // namespace

TEST_F(SettingsFiles, HostileValueLeavesEveryOtherSettingAsItWas)
{
    int count = 0;
    const Settings::Entry* table = Settings::Table(&count);
    // Not loaded from any file, so it holds the defaults that the untouched settings must still
    // have.
    Settings reference;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].key);
        Settings a;
        // The table gives a pointer to member for each setting, so a setting added to it is tested
        // here without further code. The line counts below must then grow as well.
        a.*table[i].value = HostileValue();
        ASSERT_TRUE(a.SaveSettings());
        const QByteArray file = ReadBytes("Vt4Setting.dat");
        EXPECT_EQ(file.count("\r\n"), 29);
        // Equal counts mean that no LF stands without its CR, and 29 that the value added no line
        // of its own.
        EXPECT_EQ(file.count('\n'), 29);

        Settings b;
        b.LoadSettings();
        for (int j = 0; j < count; ++j) {
            if (j != i) {
                EXPECT_EQ(b.*table[j].value, reference.*table[j].value) << table[j].key;
            }
        }
        // The value itself is cleaned, not dropped: its first and last letters remain, but nothing
        // that could end a key.
        const QString own = b.*table[i].value;
        EXPECT_TRUE(own.startsWith(QStringLiteral("v")) && own.endsWith(QStringLiteral("end"))) << own.toStdString();
        EXPECT_FALSE(own.contains(QStringLiteral(">="))) << own.toStdString();
    }
}

TEST_F(SettingsFiles, HostileWindowStateValueLeavesTheOthers)
{
    Settings a;
    // The window file is searched by tags, so this value brings complete pairs for the other four.
    // In \"<<y>y>\" removing the inner tag would form a new one, and for that reason no \"<\" at
    // all may remain.
    a.WindowX = QStringLiteral("100</x><y>-99999</y><w>1</w><h>1</h><s>T</s>\r\n<<y>y>-5</y>");
    a.WindowY = QStringLiteral("200");
    a.WindowW = QStringLiteral("15000");
    a.WindowH = QStringLiteral("9000");
    a.WindowS = QStringLiteral("F");
    ASSERT_TRUE(a.SaveSettings());
    Settings b;
    b.LoadSettings();
    EXPECT_EQ(b.WindowY, QStringLiteral("200"));
    EXPECT_EQ(b.WindowW, QStringLiteral("15000"));
    EXPECT_EQ(b.WindowH, QStringLiteral("9000"));
    EXPECT_EQ(b.WindowS, QStringLiteral("F"));
    EXPECT_FALSE(b.WindowX.contains(QLatin1Char('<'))) << b.WindowX.toStdString();
}

// The strength is brought into 0 to 255 on the way to the file: 300 is stored as 255 and -1 as 0.
// A number also loses its outer blanks, while text that is no number is stored unchanged.
TEST_F(SettingsFiles, NightStrengthIsWrittenInsideTheAlphaRange)
{
    struct Case {
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {"66", "66"}, {"300", "255"}, {"-1", "0"}, {" 70 ", "70"},
        // A hand-edited word is kept for the readers, who pass over what is not a number.
        {"dark", "dark"},
    };
    for (const Case& c : cases) {
        Settings a;
        a.NightOnciont = QString::fromUtf8(c.value);
        ASSERT_TRUE(a.SaveSettings());
        Settings b;
        b.LoadSettings();
        EXPECT_EQ(b.NightOnciont, QString::fromUtf8(c.written)) << c.value;
    }
}

TEST(SettingsValues, NumbersAreParsedAndClamped)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Outer blanks, a sign and leading zeros are allowed, inner blanks and digits outside ASCII
    // are not. Numbers too long for an int still count as numbers and go to the limit on their
    // side.
    const Case cases[] = {
        {"0", true, 0},       {"255", true, 255},   {"256", true, 255},  {"-1", true, 0},
        {" 7 ", true, 7},     {"+7", true, 7},      {"007", true, 7},    {"99999999999999999999999", true, 255},
        {"-99999999999999999999999", true, 0},      {"", false, 0},      {"-", false, 0},
        {"+", false, 0},      {"7a", false, 0},     {"1.5", false, 0},   {"1 2", false, 0},
        {"0x10", false, 0},   {"٣", false, 0},
    };
    for (const Case& c : cases) {
        // Lies outside the range, so it shows that a failed parse leaves the caller's variable
        // untouched.
        int value = -12345;
        EXPECT_EQ(Settings::ParseClamped(QString::fromUtf8(c.text), 0, 255, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -12345) << c.text;
    }
}

TEST(SettingsValues, CleanTextKeepsOrdinaryValues)
{
    // Only a whole key with its brackets and the equals sign is removed; \"<Theme>\" without the
    // sign or \"Theme>=x\" without the opening bracket stays.
    for (const char* plain : {"www.baidu.com/baidu?ie=GB2312&wd=[URL]", "a>=b", "<Theme>", "Theme>=x", "/home/用户/下载"})
        EXPECT_EQ(Settings::CleanText(QString::fromUtf8(plain)), QString::fromUtf8(plain)) << plain;
    EXPECT_EQ(Settings::CleanText(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("abcd"));
    // Removing the inner key leaves \"x<Theme>=y\", which holds a key again, so cleaning goes on
    // until \"xy\" is left.
    EXPECT_EQ(Settings::CleanText(QStringLiteral("x<The<Theme>=me>=y")), QStringLiteral("xy"));
}
