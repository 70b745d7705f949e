#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"
#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "panels/layer/nMenu.h"
#include "pageview/tests/FakePageEngine.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace mainwindow {
namespace {

class PageFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        imaging::PngImageClock::SetDefault(&clock);
        auto* container = new pageview::mWB(settings, pageview::PageServices {}, factory);
        form = std::make_unique<frmPage>(container);
        form->resize(1280, 800);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        imaging::PngImageClock::SetDefault(nullptr);
        platform::SetAppPath(QString());
    }
    void OpenTabs(int total)
    {
        while (form->Tabs().Count() < total)
            form->fWeb()->OpenNewPage(QStringLiteral("about:startpage"));
    }

    imaging::test::SteppedClock clock;
    QTemporaryDir dir;
    shell::Settings settings;
    pageview::FakeEngineFactory factory;
    std::unique_ptr<frmPage> form;
};

TEST_F(PageFormTest, RightHandControlsFollowTheWidth)
{
    for (int W : { 1280, 925, 1600 }) {
        form->resize(W, 700);
        EXPECT_EQ(form->WinCmd(2)->x(), W - 29) << W;
        EXPECT_EQ(form->WinCmd(1)->x(), W - 53);
        EXPECT_EQ(form->WinCmd(0)->x(), W - 79);
        EXPECT_EQ(form->WinCmd(3)->x(), W - 103);
        EXPECT_EQ(form->LbAppMsgNum()->x(), W - 115);
        EXPECT_EQ(form->UrlBj()->width(), W - 197);
        EXPECT_EQ(form->CmdTool(3)->x(), W - 66);
        EXPECT_EQ(form->CmdTool(4)->x(), W - 98);
        EXPECT_EQ(form->CmdTool(5)->x(), W - 125);
        EXPECT_EQ(form->LineBjH(1)->x(), W - 67);
        EXPECT_EQ(form->LbUrl()->width(), W - 257);
        EXPECT_EQ(form->fWeb()->geometry(), QRect(0, 64, W, 636));
        EXPECT_EQ(form->LineBj(0)->width(), W);
    }
}

TEST_F(PageFormTest, WindowButtonsReportTheirRequests)
{
    QSignalSpy min(form.get(), &frmPage::MinimiseRequested);
    QSignalSpy max(form.get(), &frmPage::MaximiseToggled);
    QSignalSpy close(form.get(), &frmPage::CloseRequested);
    QSignalSpy apps(form.get(), &frmPage::AppBoxRequested);
    QSignalSpy downloads(form.get(), &frmPage::DownloadListRequested);
    Q_EMIT form->WinCmd(0)->Click(2);
    Q_EMIT form->WinCmd(1)->Click(1);
    Q_EMIT form->WinCmd(2)->Click(4);
    Q_EMIT form->WinCmd(3)->Click(1);
    Q_EMIT form->WinCmd(3)->Click(2);
    Q_EMIT form->WinCmd(3)->Click(4); // a middle click on the apps button does nothing
    EXPECT_EQ(min.size(), 1);
    EXPECT_EQ(max.size(), 1);
    EXPECT_EQ(close.size(), 1);
    EXPECT_EQ(apps.size(), 1);
    EXPECT_EQ(downloads.size(), 1);
    // The hover plate goes behind the button under the pointer.
    Q_EMIT form->WinCmd(1)->MouseEnter();
    EXPECT_EQ(form->WinCmdBj()->x(), form->WinCmd(1)->x());
    EXPECT_EQ(form->WinCmdBj()->width(), 30);
}

TEST_F(PageFormTest, NewTabsJoinTheStripAndShareItWhenNarrow)
{
    OpenTabs(4);
    EXPECT_EQ(form->TabBj(3)->geometry(), QRect(130 + 3 * 207, 0, 207, 35));
    EXPECT_EQ(form->CmdAdd()->x(), 130 + 4 * 207 + 4);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 3);
    OpenTabs(5);  // 1280 − 280 = 1000 px for five tabs
    EXPECT_EQ(form->TabBj(4)->geometry(), QRect(930, 0, 200, 35));
    EXPECT_EQ(form->CmdAdd()->x(), 1134);
    EXPECT_EQ(form->TabCap(4)->text(), QStringLiteral("新标签页"));
    EXPECT_TRUE(form->TabIco(4)->isHidden());
    EXPECT_EQ(form->fWeb()->PageCount(), 5);
}

TEST_F(PageFormTest, IconOnlyStripShowsCaptionsAgainWhenWide)
{
    OpenTabs(20);
    for (int i = 0; i < 20; ++i)
        form->Tabs().SetCaption(i, QStringLiteral("页面 %1").arg(i));
    form->DofTabResize();
    EXPECT_TRUE(form->TabCap(7)->isHidden());
    EXPECT_TRUE(form->TabClose(7)->isHidden());
    EXPECT_FALSE(form->TabIco(7)->isHidden());
    form->resize(5000, 800);
    EXPECT_FALSE(form->TabCap(7)->isHidden());
    EXPECT_FALSE(form->TabClose(7)->isHidden());
    EXPECT_EQ(form->TabBj(7)->width(), 207);
}

TEST_F(PageFormTest, ClosingTabsRemovesTheLastControlsAndReopenOffersTheNewest)
{
    OpenTabs(3);
    form->Tabs().SetCaption(1, QStringLiteral("中间"));
    form->Tabs().SetUrl(1, QStringLiteral("http://127.0.0.1/mid"));
    form->CloseTab(1);
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->TabBj(2), nullptr);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    QSignalSpy open(form.get(), &frmPage::OpenRequested);
    form->TabBackClick(2);
    EXPECT_EQ(open.size(), 0);
    form->TabBackClick(1);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("http://127.0.0.1/mid"));

    QSignalSpy welcome(form.get(), &frmPage::WelcomePageRequested);
    form->Tabs().SetCaption(0, QStringLiteral("首页"));
    form->CloseAllPage();
    EXPECT_EQ(form->Tabs().Count(), 1);
    EXPECT_EQ(welcome.size(), 1);
    EXPECT_EQ(form->TabCap(0)->text(), QStringLiteral("新标签页"));
}

TEST_F(PageFormTest, AddressBarIconFollowsTheSelectedTab)
{
    OpenTabs(3);
    form->Tabs().SetUrl(0, QStringLiteral("https://127.0.0.1/secure"));
    form->Tabs().SetUrl(1, QStringLiteral("HTTPS://127.0.0.1/caps"));
    form->Tabs().SetUrl(2, QStringLiteral("http://127.0.0.1/fav"));
    form->SetFavouriteUrls({ QStringLiteral("[工作]http://127.0.0.1/fav") });
    struct { int tab; const char* tag; const char* tip; } rows[] = {
        { 0, "https", "您与该网站建立的是加密连接" },
        { 1, "", "添加新的收藏" },  // capitals do not count as a secure page
        { 2, "", "编辑这个收藏" },
    };
    for (const auto& r : rows) {
        form->SelectTab(r.tab);
        EXPECT_EQ(form->PageTypeTag(), QString::fromUtf8(r.tag)) << r.tab;
        EXPECT_EQ(form->CmdTool(2)->toolTip(), QString::fromUtf8(r.tip)) << r.tab;
    }
}

TEST_F(PageFormTest, CtrlTAndCtrlWWorkWhileThePageHasTheFocus)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());  // no window manager under the test display
    QWidget* page = form->fWeb()->CurrentPage();
    ASSERT_NE(page, nullptr);
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(form->Tabs().Count(), 3);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 2);
    QTest::keyClick(form->fWeb()->CurrentPage(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
}

TEST_F(PageFormTest, CloseQuestionsGoUpAsTheLayersBoxAndTheirAnswersCloseAgain)
{
    using Action = CloseDecision::Action;
    OpenTabs(2);
    QSignalSpy again(form.get(), &frmPage::CloseRequested);
    QSignalSpy fade(form.get(), &frmPage::FadeOutRequested);
    CloseDecision::Situation s;
    s.exitRemind = true;
    s.tabCount = form->Tabs().Count();
    Action taken;
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::AskExit);
    EXPECT_TRUE(form->mMenu()->isVisible());
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("关闭浏览器提示"));
    // Cancel: the close runs again and stays, once; the next close asks again.
    Q_EMIT form->mMenu()->MsgBoxChoose(false, QStringLiteral("exit"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::Stay);
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::AskExit);
    // OK: the close runs again and fades out.
    Q_EMIT form->mMenu()->MsgBoxChoose(true, QStringLiteral("exit"));
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::FadeOut);
    EXPECT_EQ(fade.size(), 1);
    // Another box's answer is not ours.
    Q_EMIT form->mMenu()->MsgBoxChoose(true, QStringLiteral("delfav"));
    EXPECT_EQ(again.size(), 2);
    // Downloads: OK ends at once.
    form->ExitDecision().SetExitChooseZero();
    s.downloadsRunning = true;
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::AskDownloads);
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("仍有下载任务在进行！"));
    Q_EMIT form->mMenu()->MsgBoxChoose(true, QStringLiteral("dwn"));
    EXPECT_FALSE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::LetGo);
}

TEST_F(PageFormTest, ClosedPagesMenuListsOldestFirstAndOpensTheChosenEntry)
{
    EXPECT_EQ(form->ClosedPagesMenu(), nullptr);
    OpenTabs(4);
    for (int i = 0; i < 4; ++i) {
        form->Tabs().SetCaption(i, QStringLiteral("页%1").arg(i));
        form->Tabs().SetUrl(i, QStringLiteral("http://127.0.0.1/%1").arg(i));
    }
    form->CloseTab(0);
    form->CloseTab(0);
    form->CloseTab(0);
    QMenu* menu = form->ClosedPagesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("最近关闭"));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("页0"));
    QSignalSpy open(form.get(), &frmPage::OpenRequested);
    menu->actions().at(1)->trigger();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("http://127.0.0.1/1"));
    EXPECT_EQ(form->Tabs().ClosedCaptions(), (QStringList { "页0", "页2" }));
}

TEST_F(PageFormTest, TabDeselectedWhileFadingInEndsDark)
{
    OpenTabs(2);
    clock.Advance(30);  // tab 1 has begun to light up
    OpenTabs(3);
    clock.Advance(1000);
    EXPECT_EQ(form->TabBj(0)->Opacity(), 0);
    EXPECT_EQ(form->TabBj(1)->Opacity(), 0);
    EXPECT_EQ(form->TabBj(2)->Opacity(), 30);
}

} // namespace
} // namespace mainwindow
