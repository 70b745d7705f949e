// The page form over the real page container and web engine, with pages served on 127.0.0.1.
#include "mainwindow/form/frmPage.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/LocalPageServer.h"
#include "panels/layer/nMenu.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace mainwindow {
namespace {

// The engine may write into the program folder while it shuts down; the folders go when the
// process ends, with permissions fixed first.
struct FolderSweeper {
    QStringList folders;
    ~FolderSweeper()
    {
        for (const QString& folder : folders) {
            QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner
                        | QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            }
            QDir(folder).removeRecursively();
        }
    }
};

QByteArray Page(const char* title)
{
    return QByteArray("<html><head><title>") + title
        + "</title></head><body><input id='box'><p>text</p></body></html>";
}

class PageFormWebTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dir.setAutoRemove(false);
        platform::SetAppPath(dir.path());
        settings.NoLoadMode = true;
        ASSERT_TRUE(server.Start());
        server.AddPage(QStringLiteral("/one.html"), Page("Page One"));
        server.AddPage(QStringLiteral("/two.html"), Page("Page Two"));
        server.AddPage(QStringLiteral("/three.html"), Page("Page Three"));
        server.AddPage(QStringLiteral("/slow.html"), Page("Slow Page"), "text/html; charset=utf-8", 300);
        factory = std::make_unique<pageview::WebEngineFactory>();
        auto* container = new pageview::mWB(settings, pageview::PageServices {}, *factory);
        form = std::make_unique<frmPage>(container);
        form->SetManagerCheck([] { return true; });
        form->SetSettings(&settings);
        form->resize(1280, 800);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        form.reset();
        factory.reset();
        platform::SetAppPath(QString());
        static FolderSweeper sweeper;
        sweeper.folders << dir.path();
    }

    QString Url(const char* path) const { return server.Url(QString::fromLatin1(path)); }
    bool Shows(int position, const char* caption, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] {
            return position < form->Tabs().Count() && form->Tabs().Record(position).Caption == QLatin1String(caption);
        }, timeoutMs);
    }
    // Gives the keyboard focus to the web view of the current page.
    bool FocusCurrentPage()
    {
        pageview::mWN* page = form->fWeb()->CurrentPage();
        if (!page)
            return false;
        QWidget* view = page->Engine().Widget();
        QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
        surface->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([&] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == surface || view->isAncestorOf(f));
        }, 5000);
    }
    int PageOf(int position) const { return form->Tabs().Record(position).PageIndex; }

    QTemporaryDir dir;
    shell::Settings settings;
    pageview::LocalPageServer server;
    std::unique_ptr<pageview::WebEngineFactory> factory;
    std::unique_ptr<frmPage> form;
};

TEST_F(PageFormWebTest, TabsOpenSelectCloseReopenAndCloseAll)
{
    pageview::mWB* web = form->fWeb();
    // Path 1: a new tab of the browser's own, at the end, selected.
    web->OpenNewPage(Url("/one.html"));
    ASSERT_TRUE(Shows(1, "Page One"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    // Path 2: a page opened by a page in the foreground: right after the selected tab.
    form->SelectTab(0);
    Q_EMIT web->NewPage(static_cast<qint16>(web->PageCount()), Url("/two.html"), QStringLiteral("tab"), 100);
    ASSERT_TRUE(Shows(1, "Page Two"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_EQ(form->Tabs().Record(2).Caption, QStringLiteral("Page One"));
    // Path 3: in the background: after the selected tab, selection and page unchanged.
    Q_EMIT web->NewPage(static_cast<qint16>(web->PageCount()), Url("/three.html"), QStringLiteral("win"), 100);
    ASSERT_TRUE(Shows(2, "Page Three"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_EQ(web->CurrentPageIndex(), PageOf(1));
    ASSERT_EQ(form->TabTitles().mid(1), (QStringList { "Page Two", "Page Three", "Page One" }));

    // Select: the container shows that tab's page.
    form->SelectTab(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return web->CurrentPageIndex() == PageOf(3); }, 5000));
    EXPECT_EQ(form->LbUrl()->text(), Url("/one.html"));

    // Close a middle tab: its right neighbour takes its place and its page view goes.
    form->SelectTab(1);
    const int closedPage = PageOf(1);
    form->CloseTab(1);
    EXPECT_EQ(form->TabTitles().mid(1), (QStringList { "Page Three", "Page One" }));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return web->CurrentPageIndex() == PageOf(1); }, 5000));
    EXPECT_EQ(web->Page(closedPage), nullptr);
    // Close the last tab: its left neighbour is selected.
    form->CloseTab(2);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_EQ(form->Tabs().ClosedCaptions(), (QStringList { "Page Two", "Page One" }));

    // Reopen the newest: the current tab shows a page, so it comes back in a new last tab.
    form->TabBackClick(1);
    ASSERT_TRUE(Shows(2, "Page One"));
    EXPECT_EQ(form->Tabs().ClosedCaptions(), (QStringList { "Page Two" }));

    // Close all: one empty tab is left and the welcome page is asked for.
    QSignalSpy welcome(form.get(), &frmPage::WelcomePageRequested);
    form->CloseAllPage();
    EXPECT_EQ(form->Tabs().Count(), 1);
    EXPECT_EQ(form->TabCap(0)->text(), QStringLiteral("新标签页"));
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("输入网址或搜索"));
    EXPECT_EQ(welcome.size(), 1);
}

TEST_F(PageFormWebTest, TwoQuickForegroundTabsBothLoad)
{
    // The second tab comes before the first one's slide has ended; each keeps its address.
    form->fWeb()->OpenNewPage(Url("/slow.html"));
    form->fWeb()->OpenNewPage(Url("/two.html"));
    ASSERT_EQ(form->Tabs().Count(), 3);
    EXPECT_TRUE(Shows(2, "Page Two"));
    EXPECT_TRUE(Shows(1, "Slow Page"));
}

TEST_F(PageFormWebTest, CtrlWAndCtrlTWorkWhileThePageHasTheFocus)
{
    form->fWeb()->OpenNewPage(Url("/one.html"));
    ASSERT_TRUE(Shows(1, "Page One"));
    form->fWeb()->OpenNewPage(Url("/two.html"));
    ASSERT_TRUE(Shows(2, "Page Two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->fWeb()->CurrentPageIndex() == PageOf(2); }, 5000));

    ASSERT_TRUE(FocusCurrentPage());
    QTest::keyClick(form->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Tabs().Count() == 2; }, 5000));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return form->fWeb()->CurrentPageIndex() == PageOf(1); }, 5000));
    ASSERT_TRUE(FocusCurrentPage());
    QTest::keyClick(form->windowHandle(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Tabs().Count() == 3; }, 5000));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 2);
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("输入网址或搜索"));
}

TEST_F(PageFormWebTest, CloseQuestionsAnsweredThroughTheBox)
{
    form->fWeb()->OpenNewPage(Url("/one.html"));
    ASSERT_TRUE(Shows(1, "Page One"));
    QSignalSpy again(form.get(), &frmPage::CloseRequested);
    CloseDecision::Situation s;
    s.exitRemind = true;
    s.tabCount = form->Tabs().Count();
    CloseDecision::Action taken;
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, CloseDecision::Action::AskExit);
    // Enter answers the open box with its default button, also with the page focused before.
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.size() == 1; }, 5000));
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, CloseDecision::Action::FadeOut);

    s.downloadsRunning = true;
    form->SetExitChooseZero();
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, CloseDecision::Action::AskDownloads);
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("仍有下载任务在进行！"));
}

} // namespace
} // namespace mainwindow
