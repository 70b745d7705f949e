#include "pages/welcome/mWelHistory.h"
#include "pages/welcome/mWelNavigate.h"
#include "pages/welcome/tests/WelcomeFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace welcome;
using welcome::testing::WelcomeFixture;

namespace {

using FrmWelPageTest = WelcomeFixture;

int Centre(const FrmWelPage& form, const QWidget* page)
{
    return form.width() / 2 - page->width() / 2;
}

} // namespace

TEST_F(FrmWelPageTest, StartSubPageFollowsTheStartSetting)
{
    const struct
    {
        const char* startPage;
        SubPage expected;
    } cases[] = { { "导航界面", SubPage::Navigate }, { "欢迎页面", SubPage::Home }, { "", SubPage::Home },
        { "主页", SubPage::Home } };
    for (const auto& c : cases) {
        settings.StartPage = QString::fromUtf8(c.startPage);
        settings.CurrentPageName.clear();
        auto form = MakeForm();
        EXPECT_FALSE(form->MarkerStrip()->isVisible());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(settings.CurrentPageName, QStringLiteral("frmwelpage"));
        ASSERT_TRUE(form->CurrentSubPage());
        EXPECT_EQ(*form->CurrentSubPage(), c.expected) << c.startPage;
        QWidget* page = form->SubPageWidget(c.expected);
        EXPECT_TRUE(page->isVisible());
        EXPECT_TRUE(form->MarkerStrip()->isVisible());
        ASSERT_TRUE(SlideEnds(*form));
        EXPECT_EQ(page->x(), Centre(*form, page)) << c.startPage;
        EXPECT_EQ(form->Marker(static_cast<int>(c.expected))->Opacity(), 100);
    }
}

TEST_F(FrmWelPageTest, MarkerPressAndClickSwitchOnce)
{
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    mWelNavigate* navigate = form->NavigateDirectory();
    ASSERT_NE(navigate, nullptr);

    // The current sub-page's marker does nothing.
    QTest::mouseClick(form->Marker(1), Qt::LeftButton, {}, QPoint(32, 5));
    EXPECT_FALSE(form->Sliding());
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Home"));

    QTest::mouseClick(form->Marker(2), Qt::LeftButton, {}, QPoint(32, 5));
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Navigate"));
    EXPECT_TRUE(navigate->Sliding()); // its title slides in
    // It enters from the right edge and Home leaves to the left by the same steps.
    EXPECT_GT(navigate->x(), form->width() / 2);
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(navigate->x(), Centre(*form, navigate));
    EXPECT_FALSE(form->PageHome()->isVisible());
    EXPECT_LT(form->PageHome()->x(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form->Marker(2)->Opacity() == 100 && form->Marker(1)->Opacity() == 30; }));

    // From Navigate, History slides in from the left over the hidden Home.
    mWelHistory* history = form->HistoryTiles();
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(form->Marker(0), Qt::LeftButton, {}, QPoint(32, 5));
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_History"));
    EXPECT_LT(history->x(), 0);
    EXPECT_TRUE(history->Waiting()); // the tiles refresh
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(history->x(), Centre(*form, history));
    EXPECT_FALSE(navigate->isVisible());
    EXPECT_GT(navigate->x(), form->width() - 10);
    EXPECT_FALSE(form->PageHome()->isVisible());
}

TEST_F(FrmWelPageTest, DragReleaseGlidesBackOrSwitchesPastTheEdge)
{
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    ASSERT_TRUE(SlideEnds(*form));
    mWelpage* home = form->PageHome();
    QWidget* surface = home->DragSurface();
    const int centre = Centre(*form, home);

    // A small drag: the page follows, then glides back.
    SendMouse(surface, QEvent::MouseButtonPress, QPoint(450, 300), Qt::LeftButton);
    SendMouse(surface, QEvent::MouseMove, QPoint(350, 300), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->x() == centre - 100; }));
    SendMouse(surface, QEvent::MouseButtonRelease, QPoint(450, 300), Qt::NoButton);
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(home->x(), centre);
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Home"));

    // Dragged until its left edge leaves the window: the neighbour on the right comes.
    SendMouse(surface, QEvent::MouseButtonPress, QPoint(450, 300), Qt::LeftButton);
    SendMouse(surface, QEvent::MouseMove, QPoint(450 - centre - 60, 300), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->x() == -60; }));
    SendMouse(surface, QEvent::MouseButtonRelease, QPoint(0, 300), Qt::NoButton);
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Navigate"));
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(form->PageNavigate()->x(), Centre(*form, form->PageNavigate()));

    // Navigate released exactly on the right edge is not past it: it glides back.
    QWidget* navigate = form->PageNavigate();
    SendMouse(navigate, QEvent::MouseButtonPress, QPoint(100, 300), Qt::LeftButton);
    SendMouse(navigate, QEvent::MouseMove, QPoint(100 + centre, 300), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigate->x() == form->width() - navigate->width(); }));
    SendMouse(navigate, QEvent::MouseButtonRelease, QPoint(100, 300), Qt::NoButton);
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Navigate"));
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(navigate->x(), centre);
}

TEST_F(FrmWelPageTest, HomeReleasedExactlyAtTheEdgeGlidesBack)
{
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    ASSERT_TRUE(SlideEnds(*form));
    mWelpage* home = form->PageHome();
    const int centre = Centre(*form, home);
    SendMouse(home->DragSurface(), QEvent::MouseButtonPress, QPoint(450, 300), Qt::LeftButton);
    SendMouse(home->DragSurface(), QEvent::MouseMove, QPoint(450 - centre, 300), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->x() == 0; }));
    SendMouse(home->DragSurface(), QEvent::MouseButtonRelease, QPoint(450, 300), Qt::NoButton);
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(home->x(), centre);
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Home"));
}

TEST_F(FrmWelPageTest, EdgeTipsSlideInAndLeadToTheNeighbour)
{
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    ASSERT_TRUE(SlideEnds(*form));
    const int W = form->width();
    imaging::PngImage* rTip = form->RTip();

    // The pointer near the right edge brings the right tip in.
    SendMouse(form.get(), QEvent::MouseMove, QPoint(W - 20, 400), Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rTip->isVisible() && rTip->x() == W - rTip->width(); }));
    // Away from the edge it slides out again.
    SendMouse(form.get(), QEvent::MouseMove, QPoint(W / 2, 400), Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rTip->x() == W; }));

    // A press on the tip pulls Home to the left; released once Home is past the edge, the
    // Navigation sub-page comes.
    form->EdgeEnter(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rTip->x() == W - rTip->width(); }));
    QTest::mousePress(rTip, Qt::LeftButton, {}, QPoint(30, 55));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PageHome()->x() < 0; }));
    QTest::mouseRelease(rTip, Qt::LeftButton, {}, QPoint(30, 55));
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Navigate"));
    ASSERT_TRUE(SlideEnds(*form));

    // On Navigate the right edge has no tip; the left tip leads home.
    form->EdgeEnter(1);
    EXPECT_FALSE(rTip->isVisible() && rTip->x() < W);
    imaging::PngImage* lTip = form->LTip();
    form->EdgeEnter(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lTip->isVisible() && lTip->x() == 0; }));
    QTest::mousePress(lTip, Qt::LeftButton, {}, QPoint(25, 55));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form->PageNavigate()->x() + form->PageNavigate()->width() > W; }));
    QTest::mouseRelease(lTip, Qt::LeftButton, {}, QPoint(25, 55));
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Home"));
    ASSERT_TRUE(SlideEnds(*form));

    // Pressed and left before the release: the page comes back to the centre.
    form->EdgeEnter(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lTip->isVisible() && lTip->x() == 0; }));
    SendMouse(form.get(), QEvent::MouseMove, lTip->geometry().center(), Qt::NoButton);
    QTest::mousePress(lTip, Qt::LeftButton, {}, QPoint(25, 55));
    SendMouse(form.get(), QEvent::MouseMove, QPoint(W / 2, 300), Qt::LeftButton);
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Home"));
    ASSERT_TRUE(SlideEnds(*form));
    EXPECT_EQ(form->PageHome()->x(), Centre(*form, form->PageHome()));
    QTest::mouseRelease(lTip, Qt::LeftButton, {}, QPoint(25, 55));
    EXPECT_EQ(form->CurPage(), QStringLiteral("Page_Home"));
}

TEST_F(FrmWelPageTest, TypingOnThePageOpensSearchesAndAddresses)
{
    const struct
    {
        const char* name;
        const char* searchUrl;
        const char* typed;
        const char* opened;
    } cases[] = {
        { "address", "http://127.0.0.1/s?wd=[URL]", "example.com/a b", "example.com/a b" },
        { "utf-8 search", "http://127.0.0.1/s?wd=[URL]", "星澜 x",
            "http://127.0.0.1/s?wd=%E6%98%9F%E6%BE%9C%20x" },
        { "gb2312 search", "http://127.0.0.1/s?ie=GB2312&wd=[URL]", "星澜",
            "http://127.0.0.1/s?ie=GB2312&wd=%D0%C7%C0%BD" },
        { "one letter", "http://127.0.0.1/s?wd=[URL]", "q", "http://127.0.0.1/s?wd=q" },
    };
    for (const auto& c : cases) {
        settings.SearchUrl = QString::fromUtf8(c.searchUrl);
        auto form = MakeForm();
        ASSERT_TRUE(ShowAndSettle(*form));
        QSignalSpy opened(form.get(), &FrmWelPage::OpenPage);
        mWelpage* home = form->PageHome();
        const QString typed = QString::fromUtf8(c.typed);

        // The first character, typed on the page, starts the entry and lands in the box once.
        TypeText(form.get(), typed.left(1));
        ASSERT_TRUE(home->InputType()) << c.name;
        EXPECT_EQ(home->TxUrl()->text(), typed.left(1));
        TypeText(home->TxUrl(), typed.mid(1));
        EXPECT_EQ(home->TxUrl()->text(), typed);
        QTest::keyClick(home->TxUrl(), Qt::Key_Return);

        ASSERT_EQ(opened.count(), 1) << c.name;
        EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("frmpage"));
        EXPECT_EQ(opened.at(0).at(1).toString(), QString::fromUtf8(c.opened)) << c.name;
        EXPECT_FALSE(home->InputType());
    }
}

TEST_F(FrmWelPageTest, EnterAtRestOnlyStartsEditingAndGoHomeOpensTheHomePage)
{
    auto form = MakeForm();
    ASSERT_TRUE(ShowAndSettle(*form));
    QSignalSpy opened(form.get(), &FrmWelPage::OpenPage);
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_TRUE(form->PageHome()->InputType());
    EXPECT_TRUE(form->PageHome()->TxUrl()->text().isEmpty());
    EXPECT_EQ(opened.count(), 0);

    // A press on the wallpaper leaves edit mode.
    SendMouse(form->PageHome()->DragSurface(), QEvent::MouseButtonPress, QPoint(450, 300), Qt::LeftButton);
    SendMouse(form->PageHome()->DragSurface(), QEvent::MouseButtonRelease, QPoint(450, 300), Qt::NoButton);
    EXPECT_FALSE(form->PageHome()->InputType());

    imaging::PngImage* goHome = form->PageHome()->ImgGoHome();
    QTest::mouseClick(goHome, Qt::LeftButton, {}, QPoint(26, 26));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(1).toString(), QStringLiteral("gohome"));
}

TEST_F(FrmWelPageTest, CloseFadesOutOnceAndAgainAfterTheWindowCameBack)
{
    auto form = MakeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QSignalSpy fade(form.get(), &FrmWelPage::FadeOutRequested);
    // The frame closes its page windows first: the welcome page turns the close into the fade.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(fade.count(), 1);
    EXPECT_TRUE(settings.MainWindowClosed);
    // A second close during the fade goes on at once.
    EXPECT_TRUE(form->QueryUnload());

    // Hidden with quick return and brought back: the next close fades out again.
    form->hide();
    form->show();
    EXPECT_FALSE(form->QueryUnload());
    EXPECT_EQ(fade.count(), 2);

    // Another page on view: the welcome page does not hold the close.
    settings.CurrentPageName = QStringLiteral("frmpage");
    form->show();
    settings.CurrentPageName = QStringLiteral("frmpage");
    EXPECT_TRUE(form->QueryUnload());
}

TEST_F(FrmWelPageTest, WindowButtonsAndUpdateNotice)
{
    auto form = MakeForm();
    form->SetUpdateCaptionSource([] { return QStringLiteral("发现最新版本：4.1.0"); });
    QSignalSpy manager(form.get(), &FrmWelPage::SendToManager);
    QSignalSpy minimise(form.get(), &FrmWelPage::MinimiseWindow);
    QSignalSpy maximise(form.get(), &FrmWelPage::ToggleMaximise);
    QSignalSpy close(form.get(), &FrmWelPage::CloseWindow);
    ASSERT_TRUE(ShowAndSettle(*form));

    // The notice goes to the manager once the date has faded in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.count() == 1; }, 5000));
    EXPECT_EQ(manager.at(0).at(0).toString(), QStringLiteral("veltranaupdate"));

    QTest::mouseClick(form->WinCmd(0), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseClick(form->WinCmd(1), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseClick(form->WinCmd(2), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(minimise.count(), 1);
    EXPECT_EQ(maximise.count(), 1);
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(form->MaximiseButton()->toolTip(), QStringLiteral("最大化窗口"));
    EXPECT_EQ(form->Caption()->text(), QStringLiteral("星澜浏览器4"));
}

// A check that ends after the date was shown gives the notice then, once; an up-to-date or
// failed result gives none.
TEST_F(FrmWelPageTest, UpdateNoticeForACheckEndingAfterTheDate)
{
    auto form = MakeForm();
    QString caption = QStringLiteral("发现新的版本");
    form->SetUpdateCaptionSource([&caption] { return caption; });
    QSignalSpy manager(form.get(), &FrmWelPage::SendToManager);
    QSignalSpy opened(form.get(), &FrmWelPage::OpeningFinished);
    // A result before the date does nothing by itself; the date's notice reads the caption.
    form->UpdateCheckFinished();
    ASSERT_TRUE(ShowAndSettle(*form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 5000));
    EXPECT_EQ(manager.count(), 0);

    caption = QStringLiteral("目前已是最新版本");
    form->UpdateCheckFinished();
    caption = QStringLiteral("网络出现错误，无法检测新的版本");
    form->UpdateCheckFinished();
    EXPECT_EQ(manager.count(), 0);

    caption = QStringLiteral("发现最新版本：4.1.0");
    form->UpdateCheckFinished();
    ASSERT_EQ(manager.count(), 1);
    EXPECT_EQ(manager.at(0).at(0).toString(), QStringLiteral("veltranaupdate"));
    // The box's later checks (each activation) do not ask again.
    form->UpdateCheckFinished();
    EXPECT_EQ(manager.count(), 1);
}

TEST_F(FrmWelPageTest, HandOverAsksForTheWelcomePage)
{
    auto form = MakeForm();
    QSignalSpy opened(form.get(), &FrmWelPage::OpenPage);
    form->ShowWelcomePage();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("frmwelpage"));
    EXPECT_TRUE(opened.at(0).at(1).toString().isEmpty());
}
