#include "apps/AppManagerHost.h"
#include "apps/FrmAppManager.h"
#include "apps/ModAppLoader.h"
#include "apps/tests/AppFolders.h"
#include "controls/button/mButton.h"
#include "controls/frame/FrmAppManager_Shadow.h"
#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"
#include "lists/rows/kHisList.h"
#include "resources/Resources.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace apps::test {
namespace {

class AppManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        imaging::RegisterCodecs();
        imaging::PngImageClock::SetDefault(&clock);
    }
    void Make()
    {
        window = std::make_unique<FrmAppManager>(nullptr, &clock);
        window->SetRunningSource([this] { return running; });
    }
    void TearDown() override
    {
        window.reset();
        imaging::PngImageClock::SetDefault(nullptr);
    }
    QStringList Rows() const
    {
        QStringList out;
        for (int i = 0; i < window->RowCount(); ++i)
            out << window->Row(i)->Caption()
                    + (window->Row(i)->URL() == FrmAppManager::RunningMark() ? "*" : "");
        return out;
    }
    void ClickTab(int i)
    {
        QWidget* tab = window->Tab(i);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }

    AppFolders folders;
    imaging::test::SteppedClock clock;
    QStringList running;
    std::unique_ptr<FrmAppManager> window;
};

TEST_F(AppManagerTest, NoAppsFolderLeavesTheManagerRowInBothViews)
{
    Make();
    const QString manager = FrmAppManager::ManagerCaption();
    EXPECT_EQ(Rows(), QStringList { manager + "*" });
    EXPECT_EQ(window->CurrentView(), 0);
    EXPECT_EQ(window->TimApp().interval(), 400);
    // Hidden, the window's timer rests; it runs once the window is shown.
    EXPECT_FALSE(window->TimApp().isActive());
    EXPECT_EQ(window->SelectedApp(), manager);
    EXPECT_TRUE(window->DetailsText().contains(QStringLiteral("来自于应用开发商：Veltrana Team")));
    EXPECT_EQ(window->PermissionsText().split("\r\n").size(), 4);
    EXPECT_FALSE(window->EndButton()->isEnabled());
    EXPECT_FALSE(window->UninstallButton()->isEnabled());
    window->ShowManagerType(1);
    window->TimerTick();
    EXPECT_EQ(Rows(), QStringList { manager + "*" });
}

TEST_F(AppManagerTest, ViewsFollowTheRunningList)
{
    folders.AddTyped("clock", "EXE");
    folders.AddTyped("mail", "EXE");
    folders.AddTyped("news", "URL");
    Make();
    const QString m = FrmAppManager::ManagerCaption();
    window->show();

    // Running view with nothing running: the manager row only, after a tick.
    window->TimerTick();
    EXPECT_EQ(Rows(), QStringList { m + "*" });

    running = { "mail", "clock" };
    window->TimerTick();
    EXPECT_EQ(Rows(), (QStringList { m + "*", "mail*", "clock*" })); // in the running list's order

    ClickTab(1);
    EXPECT_EQ(window->CurrentView(), 1);
    EXPECT_EQ(Rows(), (QStringList { m + "*", "clock", "mail", "news" })); // marks come with the tick
    window->TimerTick();
    EXPECT_EQ(Rows(), (QStringList { m + "*", "clock*", "mail*", "news" }));

    // A row chosen while it runs keeps its end button until another row is chosen.
    emit window->Row(2)->Click();
    EXPECT_EQ(window->SelectedApp(), "mail");
    EXPECT_TRUE(window->EndButton()->isEnabled());
    running = { "clock" };
    window->TimerTick();
    EXPECT_EQ(Rows(), (QStringList { m + "*", "clock*", "mail", "news" }));
    EXPECT_TRUE(window->EndButton()->isEnabled());
    QSignalSpy sent(window.get(), &FrmAppManager::SendToManager);
    emit window->EndButton()->Click();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(
        sent.at(0).at(0).toString(), QStringLiteral("veltranasendtoapp://NAME=mail\\\\\\MSG=end\\\\\\"));
    emit window->Row(3)->Click();
    EXPECT_FALSE(window->EndButton()->isEnabled());

    ClickTab(0);
    EXPECT_EQ(window->SelectedApp(), m);
    window->TimerTick();
    EXPECT_EQ(Rows(), (QStringList { m + "*", "clock*" }));
}

// A click on a running app's row whose button is down while the view's timer ticks chooses that
// app: the tick comes every 400 ms, and a person's click lasts about a tenth of a second.
TEST_F(AppManagerTest, RunningRowHeldOverATickTakesItsClick)
{
    folders.AddTyped("clock", "EXE");
    folders.AddTyped("mail", "EXE");
    Make();
    window->show();
    const struct {
        const char* what;
        QStringList during; // the running list at the tick between press and release
    } cases[] = {
        { "nothing changed", { "mail" } },
        { "another app started", { "mail", "clock" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        running = { "mail" };
        emit window->Row(0)->Click();
        window->TimerTick();
        ASSERT_EQ(window->Row(1)->Caption(), "mail");
        // The press and the release go where the pointer is, on the row's own part there.
        const QPoint at(80, 15);
        QPointer<QWidget> hit = window->Row(1)->childAt(at);
        ASSERT_TRUE(hit);
        const QPoint local = hit->mapFrom(window->Row(1), at);
        QTest::mousePress(hit, Qt::LeftButton, {}, local);
        running = c.during;
        window->TimerTick();
        ASSERT_TRUE(hit) << "the pressed row was taken away";
        QTest::mouseRelease(hit, Qt::LeftButton, {}, local);
        EXPECT_EQ(window->SelectedApp().toStdString(), "mail");
        EXPECT_TRUE(window->EndButton()->isEnabled());
        EXPECT_EQ(Rows().size(), c.during.size() + 1);
    }
}

// While hidden nothing follows the running apps; the window shows the list as it is now.
TEST_F(AppManagerTest, TheRunningListIsRightTheMomentTheWindowShows)
{
    folders.AddTyped("mail", "EXE");
    Make();
    const QString m = FrmAppManager::ManagerCaption();
    running = { "mail" };
    window->show();
    EXPECT_EQ(Rows(), (QStringList { m + "*", "mail*" }));
    window->hide();
    running = {};
    window->show();
    EXPECT_EQ(Rows(), QStringList { m + "*" });
}

TEST_F(AppManagerTest, DetailsOfTheChosenApp)
{
    folders.AddTyped("auto", "EXE", "version=1.5\r\ncompany=星澜工作室\r\nautorun=true\r\n");
    folders.AddTyped("capital", "EXE", "autorun=True\r\n");
    folders.AddTyped("blank", "EXE", "autorun=true \r\n");
    folders.Add("plain");
    Make();
    window->ShowManagerType(1);
    const auto choose = [this](const QString& name) {
        for (int i = 1; i < window->RowCount(); ++i)
            if (window->Row(i)->Caption() == name)
                emit window->Row(i)->Click();
        return window->PermissionsText();
    };
    EXPECT_TRUE(choose("auto").endsWith(QStringLiteral("自动启动权限")));
    EXPECT_EQ(window->DetailsText(),
        QStringLiteral("来自于应用开发商：星澜工作室\r\n应用扩展版本：1.5\r\n应用扩展类型：EXE"));
    EXPECT_TRUE(window->UninstallButton()->isEnabled());
    EXPECT_FALSE(choose("capital").contains(QStringLiteral("自动启动权限")));
    EXPECT_FALSE(choose("blank").contains(QStringLiteral("自动启动权限")));
    choose("plain");
    EXPECT_EQ(
        window->DetailsText(), QStringLiteral("来自于应用开发商：\r\n应用扩展版本：\r\n应用扩展类型："));
}

// A folder named like the manager's own row is an app like any other: its own details, and its
// uninstall removes it, while the manager's row stays the manager's.
TEST_F(AppManagerTest, FolderNamedLikeTheManagerRowIsAnApp)
{
    const QString m = FrmAppManager::ManagerCaption();
    const QString lookalike = folders.AddTyped(m, "URL", "version=9.9\r\ncompany=Someone Else\r\n");
    folders.AddTyped("other", "URL");
    Make();
    window->ShowManagerType(1);
    ASSERT_EQ(Rows(), (QStringList { m + "*", "other", m }));
    emit window->Row(2)->Click();
    EXPECT_EQ(window->SelectedApp(), m);
    EXPECT_EQ(window->DetailsText(),
        QStringLiteral("来自于应用开发商：Someone Else\r\n应用扩展版本：9.9\r\n应用扩展类型：URL"));
    EXPECT_TRUE(window->UninstallButton()->isEnabled());
    emit window->UninstallButton()->Click();
    EXPECT_FALSE(QFileInfo::exists(lookalike));
    EXPECT_EQ(Rows(), (QStringList { m + "*", "other" }));

    // The manager's own row shows the manager and removes nothing, even when asked directly.
    emit window->Row(0)->Click();
    EXPECT_TRUE(window->DetailsText().contains("Veltrana Team"));
    EXPECT_FALSE(window->UninstallButton()->isEnabled());
    window->UnInstallClick();
    EXPECT_TRUE(QFileInfo::exists(folders.Apps() + "other"));
}

TEST_F(AppManagerTest, UninstallRemovesTheFolderAndReportsIt)
{
    const QString gone = folders.AddTyped("gone", "URL");
    folders.AddTyped("stays", "URL");
    Make();
    window->ShowManagerType(1);
    QSignalSpy changed(window.get(), &FrmAppManager::AppsChanged);
    emit window->Row(1)->Click();
    ASSERT_EQ(window->SelectedApp(), "gone");
    emit window->UninstallButton()->Click();
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Rows(), (QStringList { FrmAppManager::ManagerCaption() + "*", "stays" }));
    EXPECT_EQ(window->SelectedApp(), FrmAppManager::ManagerCaption());

    // The window button hides the window; its timer rests until the window is shown again.
    window->show();
    EXPECT_TRUE(window->TimApp().isActive());
    emit window->CloseButton()->Click(1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->TimApp().isActive());
}

} // namespace
} // namespace apps::test

namespace apps::test {
namespace {

TEST_F(AppManagerTest, ShownInsideItsFrameAndHiddenWithIt)
{
    folders.AddTyped("clock", "EXE");
    AppManagerHost host(nullptr, &clock);
    FrmAppManager& w = host.Window();
    EXPECT_FALSE(w.isVisible());
    // Loaded hidden: neither the window's timer nor the frame's wakes the program.
    EXPECT_FALSE(w.TimApp().isActive());
    EXPECT_FALSE(host.Frame().Ticking());
    host.ShowWithView(1);
    EXPECT_TRUE(w.TimApp().isActive());
    EXPECT_TRUE(host.Frame().Ticking());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Frame()));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.CurrentView(), 1);
    EXPECT_TRUE(host.Frame().geometry().contains(w.geometry()));
    // The frame shows the window lower than designed: the two buttons are still whole on view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Frame().geometry().contains(w.geometry()) && w.height() < 369; }));
    EXPECT_TRUE(w.rect().contains(w.EndButton()->geometry())) << w.height();
    EXPECT_TRUE(w.rect().contains(w.UninstallButton()->geometry())) << w.height();
    EXPECT_EQ(w.EndButton()->y(), w.UninstallButton()->y());
    emit w.CloseButton()->Click(1);
    EXPECT_FALSE(host.Frame().isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.TimApp().isActive());
    EXPECT_FALSE(host.Frame().Ticking());
}

} // namespace
} // namespace apps::test
