/*
 * Drives the settings page through its widgets and compares three places a value can live: the
 * row, the shared Settings object and the settings file. Opening or refreshing the page copies
 * settings into the rows, the back button copies rows into the settings and saves them, and
 * command rows leave without saving. The night level is the exception, reaching the Settings
 * object as soon as it is chosen. Callbacks write into a log, so the tests can check the order of
 * calls as well as their arguments. Tab changes are animated, so tests wait for the slide to end
 * before they click a row.
 */
#include "pages/option/FrmOption.h"

#include "controls/option/mOptBtn.h"
#include "controls/switch/oCheckBox.h"
#include "pages/option/OptionFramePages.h"
#include "pages/option/OptionRows.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace pages;
using controls::mOptBtn;

namespace {

// Each test gets its own application folder, settings and page. The page works on the fixture's
// settings object, so a change made there is seen at the next optRefreshMe.
class FrmOptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        // Has to follow SetAppPath, which decides where the settings file is looked for. No file
        // exists yet, so the tests start from the built-in defaults.
        settings.LoadSettings();
        FrmOption::Actions actions;
        actions.changePage = [this](const QString& page, const QString& url) {
            log << "page " + page + " " + url;
        };
        actions.showAppManager = [this](int type) { log << QString("apps %1").arg(type); };
        // Records whether the file already exists at the moment the tip is requested, which proves
        // that saving came first.
        actions.setShowSettingTip = [this] {
            log << QString("tip saved=%1").arg(QFile::exists(SettingsFile()));
        };
        page = std::make_unique<FrmOption>(settings, actions, nullptr,
            DefaultBrowser(platform::AppPath(), "Veltrana4"));
        page->resize(1000, 700);
        page->show();
        page->optRefreshMe();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // The refresh may start a slide; waiting here gives the tests a page at rest whose rows
        // can be clicked.
        QTRY_VERIFY(!page->Sliding());
    }
    void TearDown() override
    {
        // The page goes first, while the settings, the log its callbacks write to and the
        // application path are still in place. Members are destroyed in reverse order, so without
        // this line the log would die before the page.
        page.reset();
        platform::SetAppPath(QString());
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    QString SettingsFile() const { return dir.path() + "/User/Vt4Setting.dat"; }
    // Loads a fresh object from disk, so the result shows what was saved and not what the fixture
    // still holds in memory.
    shell::Settings Reread() const
    {
        shell::Settings again;
        again.LoadSettings();
        return again;
    }
    void ClickBack()
    {
        QTest::mouseClick(page->BackButton(), Qt::LeftButton, {}, QPoint(30, 20));
    }
    void ClickTab(int tab)
    {
        QTest::mouseClick(page->TitleStrip(), Qt::LeftButton, {}, page->TabRect(tab).center());
    }
    void Choose(mOptBtn* row, const QString& item)
    {
        // Setting the index from code does not emit activated, which Qt reserves for a user's
        // choice, so the signal is sent by hand. findText gives -1 for an unknown item, and the
        // assertion stops before that index is used.
        QComboBox* box = row->ComboBox();
        const int i = box->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

    QTemporaryDir dir;
    shell::Settings settings;
    std::unique_ptr<FrmOption> page;
    QStringList log;
};

// A value different from `current` that the row can hold.
QString OtherValue(const OptionRow& row, const QString& current)
{
    if (row.kind == OptionRow::Switch)
        return current == "开" ? "关" : "开";
    if (row.kind == OptionRow::Choice) {
        // Takes the first choice that differs, so for choices a, b, c the value a gives b, and b
        // gives a again.
        for (const QString& c : row.choices()) {
            if (c != current)
                return c;
        }
    }
    // Text rows accept anything, so one more character is enough to make a difference.
    return current + "x";
}

} // namespace

TEST_F(FrmOptionTest, EveryValueRowLoadsAndSavesItsSetting)
{
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    // Outside values reach the rows at the next opening.
    for (int i = 0; i < count; ++i) {
        // The member pointer from the table selects the field, so a new value row is covered here
        // without another line of test code. Command rows and the night level have a null pointer
        // and are skipped.
        if (rows[i].setting)
            settings.*rows[i].setting = OtherValue(rows[i], settings.*rows[i].setting);
    }
    settings.HomePage = "http://127.0.0.1/home";
    // The night level is stored as a number but shown as a name: 20 is at most 33, so the row must
    // read 较亮.
    settings.NightOnciont = "20";
    settings.Theme = "夏日";
    page->optRefreshMe();
    for (int i = 0; i < count; ++i) {
        if (rows[i].setting) {
            EXPECT_EQ(page->Row(rows[i].tab, rows[i].index)->aReValue(), settings.*rows[i].setting) << rows[i].caption;
        }
    }
    EXPECT_EQ(page->Row(1, OptionRowIds::kNightLevel)->aReValue(), "较亮");
    EXPECT_EQ(page->Row(0, OptionRowIds::kTheme)->aReValue(), "夏日");

    // Every row changed once more by the user goes back into the file through the back button.
    QMap<QString, QString> expected;
    // The second round starts from what the rows show, so every expected value differs from the
    // one loaded above. An unsaved row would therefore be noticed.
    for (int i = 0; i < count; ++i) {
        if (!rows[i].setting)
            continue;
        mOptBtn* row = page->Row(rows[i].tab, rows[i].index);
        const QString value = OtherValue(rows[i], row->aReValue());
        row->SetaReValue(value);
        // Captions serve as keys, so two value rows with the same caption would overwrite each
        // other's expectation.
        expected[QString::fromUtf8(rows[i].caption)] = value;
    }
    // Fixes the engine to a known one, so the ending of the derived SearchUrl can be checked
    // below.
    page->Row(0, 4)->SetaReValue("必应搜索");
    expected["默认的搜索引擎"] = "必应搜索";
    page->Row(1, OptionRowIds::kNightLevel)->SetaReValue("中等");
    ClickBack();
    const shell::Settings saved = Reread();
    for (int i = 0; i < count; ++i) {
        if (rows[i].setting) {
            EXPECT_EQ(saved.*rows[i].setting, expected[QString::fromUtf8(rows[i].caption)]) << rows[i].caption;
        }
    }
    EXPECT_EQ(saved.NightOnciont, "66");
    // Only the ending is compared, because the host comes from the outside-address table.
    EXPECT_TRUE(saved.SearchUrl.endsWith("/search?setmkt=zh-CN&q=[URL]"));
    EXPECT_EQ(saved.Theme, "夏日"); // shown, never written back
    // The file existed when the tip was requested, and the page change came last. The blank at the
    // end is the separator before an empty address.
    EXPECT_EQ(log, QStringList({"tip saved=1", "page frmpage "}));
}

TEST_F(FrmOptionTest, ClicksOnRowsChangeOnlyTheRowsUntilTheBackButton)
{
    // The click below toggles the switch, so the expected 关 holds only if the default is 开.
    ASSERT_EQ(settings.MouseSign, "开");
    mOptBtn* gesture = page->Row(0, 7);
    QTest::mouseClick(gesture, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(gesture->aReValue(), "关");
    EXPECT_EQ(settings.MouseSign, "开");
    Choose(page->Row(0, 4), "雅虎搜索");
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    ClickBack();
    const shell::Settings saved = Reread();
    EXPECT_EQ(saved.MouseSign, "关");
    EXPECT_EQ(saved.SearchName, "雅虎搜索");
    EXPECT_TRUE(saved.SearchUrl.startsWith("http://"));
    EXPECT_TRUE(saved.SearchUrl.endsWith("/s?q=[URL]"));
}

TEST_F(FrmOptionTest, TypedHomePageCannotForgeAnotherSettingLine)
{
    // The text after the line break has the shape of a settings line. Written unchanged, it could
    // be read back as a value for QuickReView.
    page->Row(0, 1)->SetaReValue("http://127.0.0.1/\r\n<QuickReView>=关");
    ClickBack();
    const shell::Settings saved = Reread();
    EXPECT_EQ(saved.QuickReView, settings.QuickReView);
    EXPECT_FALSE(saved.HomePage.contains('\n'));
}

TEST_F(FrmOptionTest, NightLevelReachesTheSettingAtOnceButNotTheFile)
{
    Choose(page->Row(1, OptionRowIds::kNightLevel), "较亮");
    // No back button was pressed: the choice alone changes the setting in memory, while the file
    // is still absent.
    EXPECT_EQ(settings.NightOnciont, "33");
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    Choose(page->Row(1, OptionRowIds::kNightLevel), "极暗");
    EXPECT_EQ(settings.NightOnciont, "100");
}

TEST_F(FrmOptionTest, LeavingThroughACommandRowSavesNothing)
{
    page->Row(0, 7)->SetaReValue("关");
    page->Row(0, 1)->SetaReValue("http://127.0.0.1/changed");
    // The theme row is a command row; clicking it opens another page, and the two edits above must
    // be dropped on the way out.
    QTest::mouseClick(page->Row(0, OptionRowIds::kTheme), Qt::LeftButton, {}, QPoint(100, 20));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("page frmpage "));
    EXPECT_TRUE(log[0].endsWith("/veltrana4theme"));
    EXPECT_EQ(settings.MouseSign, "开");
    EXPECT_NE(settings.HomePage, "http://127.0.0.1/changed");
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    // The next opening shows the settings again, not the abandoned edits.
    page->optRefreshMe();
    EXPECT_EQ(page->Row(0, 7)->aReValue(), "开");
}

TEST_F(FrmOptionTest, OtherCommandRowsReachTheirTargets)
{
    ClickTab(2);
    // Rows move with their tab page during a slide, so the clicks wait until it rests.
    QTRY_VERIFY(!page->Sliding());
    QTest::mouseClick(page->Row(2, OptionRowIds::kAllApps), Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseClick(page->Row(2, OptionRowIds::kRunningApps), Qt::LeftButton, {}, QPoint(100, 20));
    ClickTab(3);
    QTRY_VERIFY(!page->Sliding());
    QTest::mouseClick(page->Row(3, OptionRowIds::kFeedback), Qt::LeftButton, {}, QPoint(100, 30));
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], "apps 1");
    EXPECT_EQ(log[1], "apps 0");
    EXPECT_TRUE(log[2].endsWith("/feedback/index.php"));
    // Tab 3 is on view at this point, so the row is invisible through its own hiding and not
    // because its page is hidden.
    EXPECT_FALSE(page->Row(3, OptionRowIds::kLockPassword)->isVisible());
}

TEST_F(FrmOptionTest, OutsideChangeShowsAtTheNextRefreshOnTabZero)
{
    ClickTab(2);
    QTRY_VERIFY(!page->Sliding());
    EXPECT_TRUE(page->Page(2)->isVisible());
    page->hide();
    // Someone else changes and saves the settings while the page is away.
    shell::Settings other;
    other.LoadSettings();
    other.AutoRunApp = "关";
    other.SearchName = "360搜索";
    other.NightOnciont = "50";
    ASSERT_TRUE(other.SaveSettings());
    // The page reads the shared object and not the file, so the outside change has to be loaded
    // into that object before the refresh can show it.
    settings.LoadSettings();
    page->show();
    page->optRefreshMe();
    EXPECT_EQ(page->CurrentTab(), 0);
    // The refresh goes from tab 2 to tab 0, a lower index, so the incoming page starts left of the
    // window.
    EXPECT_LT(page->Page(0)->x(), 0); // coming in from the left
    QTRY_VERIFY(!page->Sliding());
    EXPECT_EQ(page->Page(0)->x(), 0);
    EXPECT_FALSE(page->Page(2)->isVisible());
    EXPECT_EQ(page->Row(2, 0)->aReValue(), "关");
    EXPECT_EQ(page->Row(0, 4)->aReValue(), "360搜索");
    EXPECT_EQ(page->Row(1, 4)->aReValue(), "中等");
}

TEST_F(FrmOptionTest, TabsSlideFromTheSideOfTheirIndex)
{
    ClickTab(2);
    // Read straight after the click, before the slide has taken a step, so the page still stands
    // at its starting place.
    EXPECT_EQ(page->Page(2)->x(), page->width()); // from the right
    EXPECT_EQ(page->MarkerRect(), page->TabRect(2));
    EXPECT_EQ(page->TabCaptionColour(2), QColor(Qt::white));
    EXPECT_NE(page->TabCaptionColour(0), QColor(Qt::white));
    QTRY_VERIFY(!page->Sliding());
    EXPECT_EQ(page->Page(2)->x(), 0);
    EXPECT_FALSE(page->Page(0)->isVisible());

    ClickTab(3);
    QTRY_VERIFY(!page->Sliding());
    ClickTab(0);
    EXPECT_EQ(page->Page(0)->x(), -page->width()); // from the left; the old page leaves right
    // Advances the slide by one step directly, so the next check does not depend on timer timing.
    page->SlideTick();
    EXPECT_GT(page->Page(3)->x(), 0);
    QTRY_VERIFY(!page->Sliding());
    EXPECT_EQ(page->Page(0)->x(), 0);
    EXPECT_FALSE(page->Page(3)->isVisible());

    // The shown tab again: no slide, the other pages stay hidden.
    ClickTab(0);
    EXPECT_FALSE(page->Sliding());
    // Clicking the shown tab must not count as a change: the previous tab stays 3 and does not
    // become 0.
    EXPECT_EQ(page->PreviousTab(), 3);
    for (int i = 1; i < FrmOption::kTabCount; ++i)
        EXPECT_FALSE(page->Page(i)->isVisible());
}

TEST_F(FrmOptionTest, DefaultBrowserRowShowsTheStateReadBack)
{
    mOptBtn* row = page->Row(3, OptionRowIds::kDefaultBrowser);
    EXPECT_EQ(row->aReValue(), kSetDefaultBrowserText);
    ClickTab(3);
    QTRY_VERIFY(!page->Sliding());
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 30));
    // The row shows the state read back after registering, so this text also means that the
    // records were written.
    EXPECT_EQ(row->aReValue(), kIsDefaultBrowserText);
    page->optRefreshMe();
    EXPECT_EQ(row->aReValue(), kIsDefaultBrowserText);

    // With the store unwritable the row says so, never success.
    QDir(dir.path() + "/User").removeRecursively();
    // A plain file named User takes the place of the folder that holds the registry store, so the
    // next registration cannot write it.
    QFile blocker(dir.path() + "/User");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    page->NormalWebB();
    EXPECT_EQ(row->aReValue(), kSetDefaultBrowserText);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(row->aReValue(), kSetDefaultBrowserText);
}

namespace {

// A page set that records what reaches it.
class RecordingPages : public shell::MainFramePages
{
public:
    QWidget* WelcomePage() override { return &welcome; }
    QWidget* PageForm() override { return &form; }
    QWidget* OptionPage() override { return &standIn; }
    void aOpenURL(const QString& url) override { calls << "aOpenURL " + url; }
    void OpenUrl(const QString& url) override { calls << "OpenUrl " + url; }
    void SetExitMe() override { calls << "SetExitMe"; }
    void optRefreshMe() override { calls << "optRefreshMe"; }
    imaging::PngImage* WelcomeMaximiseButton() override { return nullptr; }
    imaging::PngImage* PageMaximiseButton() override { return nullptr; }
    QWidget welcome, form, standIn;
    QStringList calls;
};

} // namespace

TEST_F(FrmOptionTest, FramePagesCarryTheSettingsPageAndItsRefresh)
{
    RecordingPages others;
    // A widget that was never shown is invisible anyway; showing it first makes the hiding by
    // OptionFramePages observable.
    others.standIn.show();
    OptionFramePages pages(others, *page);
    EXPECT_FALSE(others.standIn.isVisible());
    EXPECT_EQ(pages.OptionPage(), page.get());
    EXPECT_EQ(pages.WelcomePage(), &others.welcome);
    ClickTab(1);
    page->show();
    pages.optRefreshMe();
    EXPECT_EQ(page->CurrentTab(), 0);
    pages.OpenUrl("gohome");
    // The list has exactly one entry, so optRefreshMe went to the settings page and was not passed
    // on to the wrapped set, while OpenUrl was.
    EXPECT_EQ(others.calls, QStringList{"OpenUrl gohome"});
}

TEST_F(FrmOptionTest, EngineOptionsRowExplainsInsteadOfStartingAnything)
{
    ClickTab(3);
    QTRY_VERIFY(!page->Sliding());
    QTest::mouseClick(page->Row(3, OptionRowIds::kEngineOptions), Qt::LeftButton, {}, QPoint(100, 30));
    // The click returns while the box is still open, so it can be looked up by object name among
    // the page's children.
    auto* note = page->findChild<QMessageBox*>("EngineOptionsNote");
    ASSERT_NE(note, nullptr);
    QTRY_VERIFY(note->isVisible());
    EXPECT_TRUE(log.isEmpty());
    // It says what there is, and promises no engine options on this page.
    EXPECT_EQ(note->windowTitle(), QStringLiteral("浏览器内核设置"));
    EXPECT_EQ(note->text(), QStringLiteral("此系统没有独立的浏览器内核设置。"));
    note->close();
}
