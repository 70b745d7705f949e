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
        platform::SetAppPath(dir.path());
    }
    void TearDown() override { platform::SetAppPath(QString()); }

    QString UserFile(const char* name) const { return dir.filePath(QStringLiteral("User/") + QLatin1String(name)); }
    QByteArray ReadBytes(const char* name) const
    {
        QFile f(UserFile(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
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
    EXPECT_EQ(s.WindowS, QStringLiteral("F"));
    ASSERT_TRUE(s.SaveSettings());

    const QByteArray file = ReadBytes("Vt4Setting.dat");
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 30); // 29 lines and the empty rest after the last LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], QByteArray("<SearchName>=\xB0\xD9\xB6\xC8\xCB\xD1\xCB\xF7\r"));
    EXPECT_EQ(lines[2], QByteArray("<SearchPage>=\xBF\xAA\r"));   // 开
    EXPECT_EQ(lines[20], QByteArray("<AppAllPower>=\xB9\xD8\r")); // 关
    EXPECT_EQ(lines[10], QByteArray("<LockBrowser>=\r"));
    EXPECT_EQ(lines[23], QByteArray("<NightOnciont>=66\r"));
    EXPECT_EQ(lines[28], QByteArray("<DownloadPath>=\r"));
    const char* order[] = {"SearchName", "SearchUrl", "SearchPage", "AutoNavigate", "PageSafe", "HomePage",
                           "StartPage", "ExitRemind", "Theme", "TouchMode", "LockBrowser", "NoAutoNewpage",
                           "AddCmd", "NoSilent", "SaveRAM", "ComicPage", "MouseSign", "AutoRunApp",
                           "AutoUpdataApp", "WebApp", "AppAllPower", "TestAppSafe", "AutoUpDataVt",
                           "NightOnciont", "NightAI", "ClosePageType", "ShowFav", "QuickReView", "DownloadPath"};
    for (int i = 0; i < 29; ++i)
        EXPECT_TRUE(lines[i].startsWith("<" + QByteArray(order[i]) + ">=")) << i;

    EXPECT_EQ(ReadBytes("Vt4Run.dat"), QByteArray("<x></x>\r\n<y></y>\r\n<w></w>\r\n<h></h>\r\n<s>F</s>\r\n"));
}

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
    EXPECT_EQ(b.SearchName, QStringLiteral("??"));
}

TEST_F(SettingsFiles, NoLoadModeNeitherReadsNorWrites)
{
    WriteBytes("Vt4Setting.dat", "<Theme>=mine\r\n");
    Settings s;
    s.NoLoadMode = true;
    s.LoadSettings();
    EXPECT_EQ(s.Theme, QStringLiteral("默认蓝雅"));
    s.Theme = QStringLiteral("other");
    EXPECT_FALSE(s.SaveSettings());
    EXPECT_EQ(ReadBytes("Vt4Setting.dat"), QByteArray("<Theme>=mine\r\n"));
    EXPECT_FALSE(QFile::exists(UserFile("Vt4Run.dat")));
}

TEST_F(SettingsFiles, BadFilesLoadWithoutHarm)
{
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
        EXPECT_EQ(s.ExitRemind, QStringLiteral("开")) << row.name;
    }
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
    EXPECT_FALSE(s.SaveSettings());
    EXPECT_EQ(s.Theme, QStringLiteral("kept"));
}

TEST(SettingsLookup, FirstOccurrenceCanBeCapturedByAnEarlierValue)
{
    // A value holding another key followed by "=" wins that key's lookup when it stands earlier.
    QTemporaryDir dir;
    platform::SetAppPath(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("User")));
    platform::WriteAnsiFile(dir.filePath(QStringLiteral("User/Vt4Setting.dat")),
                            QStringLiteral("<SearchName>=<Theme>=x\r\n<Theme>=y\r\n"));
    Settings s;
    s.LoadSettings();
    EXPECT_EQ(s.Theme, QStringLiteral("x"));
    platform::SetAppPath(QString());
}
