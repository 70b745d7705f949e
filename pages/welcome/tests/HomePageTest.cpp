#include "pages/welcome/WeatherSource.h"
#include "pages/welcome/tests/WelcomeFixture.h"
#include "platform/tests/PipeWatch.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

using namespace welcome;
using welcome::testing::WelcomeFixture;

namespace {

class WelcomeHomeTest : public WelcomeFixture
{
protected:
    std::unique_ptr<mWelpage> MakeHome()
    {
        auto home = std::make_unique<mWelpage>(settings, AppPath());
        home->SetClock([this] { return now; });
        home->DoLoadTheme();
        home->LoadDate();
        return home;
    }

    // Opens the box the way the welcome form does and types `text` into it.
    static void Type(mWelpage& home, const QString& text)
    {
        if (!home.InputType())
            home.ChangeInputType(true);
        ASSERT_TRUE(home.InputType());
        TypeText(home.TxUrl(), text);
    }

    static bool Rests(mWelpage& home)
    {
        return QTest::qWaitFor([&] { return home.ImgUrlBj()->Opacity() == 60; }, 5000);
    }

    QDateTime now = QDateTime(QDate(2015, 6, 5), QTime(12, 0, 2));
};

} // namespace

TEST_F(WelcomeHomeTest, WallpaperComesFromTheClockAndTheTheme)
{
    auto home = MakeHome();
    EXPECT_EQ(home->WallpaperNumber(), 0);
    EXPECT_GT(home->ImgBj()->SourceImage().Width(), 0);

    now.setTime(QTime(12, 0, 3));
    home->DoLoadTheme();
    EXPECT_EQ(home->WallpaperNumber(), 1);
    now.setTime(QTime(12, 0, 57));
    home->DoLoadTheme();
    EXPECT_EQ(home->WallpaperNumber(), 11);

    // A theme without its own wallpapers keeps the picture on view.
    settings.Theme = QStringLiteral("秋叶");
    now.setTime(QTime(12, 0, 20));
    home->DoLoadTheme();
    EXPECT_EQ(home->WallpaperNumber(), 11);
    EXPECT_EQ(home->size(), QSize(900, 563));
}

// The page asks for its wallpaper again at every activation: a file rewritten since it was read
// is read again; a theme without wallpapers of its own starts on
// the built-in picture.
TEST_F(WelcomeHomeTest, RewrittenWallpaperIsReadAgainAndAThemeWithoutOneStartsOnTheBuiltIn)
{
    auto home = MakeHome();
    ASSERT_EQ(home->WallpaperNumber(), 0);
    ASSERT_EQ(home->ImgBj()->SourceImage().Width(), 900);
    home->DoLoadTheme();
    EXPECT_EQ(home->ImgBj()->SourceImage().Width(), 900);

    QImage smaller(800, 500, QImage::Format_RGB32);
    smaller.fill(Qt::darkCyan);
    ASSERT_TRUE(smaller.save(AppPath() + QStringLiteral("Theme/default/wallpaper0.jpg")));
    home->DoLoadTheme();
    EXPECT_EQ(home->WallpaperNumber(), 0);
    EXPECT_EQ(home->ImgBj()->SourceImage().Width(), 800);

    settings.Theme = QStringLiteral("秋叶");
    mWelpage bare(settings, AppPath());
    EXPECT_EQ(bare.WallpaperNumber(), -1);
    EXPECT_EQ(bare.ImgBj()->SourceImage().Width(), 900);
    EXPECT_EQ(bare.ImgBj()->SourceImage().Height(), 563);
}

// A named pipe in a wallpaper's place would keep every start waiting: it is never opened, and
// the picture on view stays.
TEST_F(WelcomeHomeTest, PipeInPlaceOfAWallpaperIsNeverOpened)
{
    auto home = MakeHome();
    ASSERT_EQ(home->WallpaperNumber(), 0);
    const QString path = AppPath() + QStringLiteral("Theme/default/wallpaper1.jpg");
    ASSERT_TRUE(QFile::remove(path));
    platformtest::PipeWatch pipe(path);
    ASSERT_TRUE(pipe.Made());
    now.setTime(QTime(12, 0, 3));
    home->DoLoadTheme();
    EXPECT_FALSE(pipe.Done()) << "the wallpaper pipe was opened";
    EXPECT_EQ(home->WallpaperNumber(), 0);
    EXPECT_GT(home->ImgBj()->SourceImage().Width(), 0);
}

TEST_F(WelcomeHomeTest, DateShowsTwoDayDigitsAndIsRedrawnAfterMidnight)
{
    auto home = MakeHome();
    EXPECT_EQ(home->DateShown().year, QStringLiteral("2015"));
    EXPECT_EQ(home->DateShown().month, QStringLiteral("M6"));
    EXPECT_EQ(home->DateShown().dayTens, QStringLiteral("D0"));
    EXPECT_EQ(home->DateShown().dayUnits, QStringLiteral("D5"));

    // Past midnight into a year the skin has no picture of: still a year picture.
    now = QDateTime(QDate(2101, 1, 31), QTime(0, 0, 1));
    home->RefreshDateIfStale();
    EXPECT_EQ(home->DateShown().year, QStringLiteral("2101"));
    EXPECT_EQ(home->DateShown().month, QStringLiteral("M1"));
    EXPECT_EQ(home->DateShown().dayTens, QStringLiteral("D3"));
    EXPECT_EQ(home->DateShown().dayUnits, QStringLiteral("D1"));
    EXPECT_GT(home->ImgYear()->SourceImage().Width(), 0);
}

TEST_F(WelcomeHomeTest, DropDownFollowsTheText)
{
    auto home = MakeHome();
    home->SetHistorySource([] {
        return std::vector<HistoryTable> {
            { { QStringLiteral("较早"), QStringLiteral("最新") },
                { QStringLiteral("http://a.example/music"), QStringLiteral("http://b.example/MUSIC/x") } },
            { { QStringLiteral("昨天") }, { QStringLiteral("http://y.example/video") } },
        };
    });
    home->show();
    home->DoLoadAnmi();
    ASSERT_TRUE(Rests(*home));

    Type(*home, QStringLiteral("m"));
    EXPECT_FALSE(home->DropDownShown());
    Type(*home, QStringLiteral("u"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->DropDownShown(); }));
    EXPECT_TRUE(home->LbMenu(0)->isVisible());
    EXPECT_EQ(home->LbMenu(0)->text(), QStringLiteral("搜索词汇：mu"));
    EXPECT_FALSE(home->SuggestionShown());

    Type(*home, QStringLiteral("sic"));
    EXPECT_TRUE(home->SuggestionShown());
    EXPECT_EQ(home->LbMenu(1)->text(), QStringLiteral("最近访问：最新"));
    EXPECT_EQ(home->SuggestUrl(), QStringLiteral("http://b.example/MUSIC/x"));

    // Typing on until nothing matches hides row 1 and keeps the address.
    Type(*home, QStringLiteral("zz"));
    EXPECT_FALSE(home->SuggestionShown());
    EXPECT_EQ(home->SuggestUrl(), QStringLiteral("http://b.example/MUSIC/x"));
    // Down cannot reach a hidden row: Enter opens the typed words.
    QSignalSpy go(home.get(), &mWelpage::UrlGo);
    QTest::keyClick(home->TxUrl(), Qt::Key_Down);
    EXPECT_EQ(home->MenuTargetTop(), mWelpage::kRowZeroTop);

    // Back to a match: Down then Enter opens the suggestion as an address.
    QTest::keyClick(home->TxUrl(), Qt::Key_Backspace);
    QTest::keyClick(home->TxUrl(), Qt::Key_Backspace);
    EXPECT_TRUE(home->SuggestionShown());
    QTest::keyClick(home->TxUrl(), Qt::Key_Down);
    EXPECT_EQ(home->MenuTargetTop(), mWelpage::kRowOneTop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->OnMenu()->y() == mWelpage::kRowOneTop; }));
    QTest::keyClick(home->TxUrl(), Qt::Key_Return);
    ASSERT_EQ(go.count(), 1);
    EXPECT_EQ(go.at(0).at(0).toString(), QStringLiteral("http://b.example/MUSIC/x"));
    EXPECT_FALSE(go.at(0).at(1).toBool());
    EXPECT_FALSE(home->InputType());
    EXPECT_EQ(home->LbUrl()->text(), QStringLiteral("music"));

    // A click on row 1 with the mouse does the same; a click on row 0 opens the typed words.
    ASSERT_TRUE(Rests(*home));
    Type(*home, QString());
    home->RefreshUrlBox();
    ASSERT_TRUE(home->SuggestionShown());
    QTest::mouseClick(home->ImgMenuBj(), Qt::LeftButton, {}, QPoint(200, 96));
    ASSERT_EQ(go.count(), 2);
    EXPECT_EQ(go.at(1).at(0).toString(), QStringLiteral("http://b.example/MUSIC/x"));
    ASSERT_TRUE(Rests(*home));
    Type(*home, QString());
    home->RefreshUrlBox();
    QTest::mouseClick(home->ImgMenuBj(), Qt::LeftButton, {}, QPoint(200, 62));
    ASSERT_EQ(go.count(), 3);
    EXPECT_EQ(go.at(2).at(0).toString(), QStringLiteral("music"));
    EXPECT_TRUE(go.at(2).at(1).toBool());
}

TEST_F(WelcomeHomeTest, EnterClassifiesTheTextAsItIsNow)
{
    auto home = MakeHome();
    home->show();
    home->DoLoadAnmi();
    ASSERT_TRUE(Rests(*home));
    QSignalSpy go(home.get(), &mWelpage::UrlGo);

    // "a.b" is an address; cut back to one letter it is a search, not the old address.
    Type(*home, QStringLiteral("a.b"));
    EXPECT_FALSE(home->IsSearchText());
    QTest::keyClick(home->TxUrl(), Qt::Key_Backspace);
    QTest::keyClick(home->TxUrl(), Qt::Key_Backspace);
    QTest::keyClick(home->TxUrl(), Qt::Key_Return);
    ASSERT_EQ(go.count(), 1);
    EXPECT_EQ(go.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_TRUE(go.at(0).at(1).toBool());

    // An empty box opens nothing in particular: an empty address.
    ASSERT_TRUE(Rests(*home));
    Type(*home, QString());
    home->TxUrl()->clear();
    QTest::keyClick(home->TxUrl(), Qt::Key_Return);
    ASSERT_EQ(go.count(), 2);
    EXPECT_TRUE(go.at(1).at(0).toString().isEmpty());
    EXPECT_FALSE(go.at(1).at(1).toBool());
    EXPECT_EQ(home->LbUrl()->text(), mWelpage::kPlaceholder);
}

TEST_F(WelcomeHomeTest, WeatherTextFillsTheLineAndAMalformedOneIsIgnored)
{
    auto home = MakeHome();
    home->ReadWeatherText(QStringLiteral("北京 天气预报 今天 多云"));
    EXPECT_FALSE(home->WeatherStarted());
    EXPECT_EQ(home->LbCity()->text(), QStringLiteral("城市，晴天"));

    home->ReadWeatherText(QStringLiteral("北京[切换]今天)：23℃晴转多云取消"));
    EXPECT_TRUE(home->WeatherStarted());
    EXPECT_EQ(home->LbCity()->text(), QStringLiteral("北京，晴转多云"));
    EXPECT_EQ(home->LbTp()->text(), QStringLiteral("23℃"));
    EXPECT_EQ(home->WeatherPicture(), QStringLiteral("CLD"));

    // A later text without the marker changes nothing; a description without a weather word
    // keeps the picture.
    home->ReadWeatherText(QStringLiteral("出错了"));
    EXPECT_EQ(home->LbCity()->text(), QStringLiteral("北京，晴转多云"));
    home->ReadWeatherText(QStringLiteral("上海[切换]今天)：18℃沙尘取消"));
    EXPECT_EQ(home->LbCity()->text(), QStringLiteral("上海，沙尘"));
    EXPECT_EQ(home->WeatherPicture(), QStringLiteral("CLD"));
}

TEST_F(WelcomeHomeTest, OpeningRaisesLoadFinishOnceAndDateTakesTurnsWithWeather)
{
    auto home = MakeHome();
    QSignalSpy finished(home.get(), &mWelpage::LoadFinish);
    home->show();
    home->DoLoadAnmi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_EQ(home->ImgYear()->Opacity(), 81);
    home->DoLoadAnmi(); // runs once only

    home->ReadWeatherText(QStringLiteral("北京[切换]今天)：23℃晴取消"));
    // Weather phase: the date is down to 1, the weather picture and its labels are on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->LbCity()->isVisible(); }, 8000));
    EXPECT_EQ(home->ImgMonth()->Opacity(), 1);
    EXPECT_FALSE(home->ImgMonth()->Opacity() > 1 && home->ImgWeather()->Opacity() > 0);
    // Back to the date: the labels go and the date returns at 80, without a second LoadFinish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->ImgYear()->Opacity() == 80; }, 8000));
    EXPECT_FALSE(home->LbCity()->isVisible());
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WelcomeHomeTest, BoxMenuAtRestAndWhileEditing)
{
    auto home = MakeHome();
    home->show();
    home->DoLoadAnmi();
    ASSERT_TRUE(Rests(*home));
    QSignalSpy go(home.get(), &mWelpage::UrlGo);
    QClipboard* clipboard = QApplication::clipboard();
    const QList<QAction*> items = home->TextMenu()->actions();
    ASSERT_EQ(items.size(), 7);
    QAction* pasteOpen = items.at(0);
    QAction* cut = items.at(2);
    QAction* copy = items.at(3);
    QAction* paste = items.at(4);
    QAction* clean = items.at(6);
    EXPECT_EQ(pasteOpen->text(), QStringLiteral("粘贴并打开(&O)      "));
    EXPECT_EQ(clean->text(), QStringLiteral("清除(&D)"));

    // Copy at rest takes the caption as it is, placeholder included, and starts editing.
    copy->trigger();
    EXPECT_EQ(clipboard->text(), mWelpage::kPlaceholder);
    EXPECT_TRUE(home->InputType());

    // While editing: paste replaces the selection, cut takes the selection away.
    clipboard->setText(QStringLiteral("news.example"));
    home->TxUrl()->selectAll();
    paste->trigger();
    EXPECT_EQ(home->TxUrl()->text(), QStringLiteral("news.example"));
    home->TxUrl()->setSelection(0, 5);
    cut->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("news."));
    EXPECT_EQ(home->TxUrl()->text(), QStringLiteral("example"));
    clean->trigger();
    EXPECT_TRUE(home->TxUrl()->text().isEmpty());

    // Paste and open classifies the pasted text itself.
    clipboard->setText(QStringLiteral("天气 预报"));
    pasteOpen->trigger();
    ASSERT_EQ(go.count(), 1);
    EXPECT_EQ(go.at(0).at(0).toString(), QStringLiteral("天气 预报"));
    EXPECT_TRUE(go.at(0).at(1).toBool());
    EXPECT_FALSE(home->InputType());
}
