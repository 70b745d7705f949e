/*
 * Puts the real welcome page into the real main frame and checks that what the user does on the
 * page reaches the frame. The fixture builds the frame, gives it a set of pages and then links the
 * welcome page to it. Searches and the go-home button travel through the frame to OpenUrl, where
 * they are recorded instead of loaded. The close button starts the frame's fade-out, and a counter
 * stands in for the shutdown steps.
 */
#include "pages/welcome/WelcomeFrameLink.h"
#include "pages/welcome/tests/WelcomeFixture.h"
#include "platform/AppPath.h"
#include "shell/frame/MainFramePages.h"
#include "shell/frame/frmMain.h"

#include <QLineEdit>

using namespace welcome;
using welcome::testing::WelcomeFixture;

namespace {

// The main frame's three pages with the real welcome page; the page form records what it is
// asked to open.
class FramePages : public shell::MainFramePages
{
public:
    // The three widgets are children of the frame, which deletes them; the pointers here do not
    // own them.
    FramePages(QWidget* frame, shell::Settings& settings, const QString& appPath)
        : welcome(new FrmWelPage(settings, appPath, frame))
        , form(new QWidget(frame))
        , option(new QWidget(frame))
    {
        // A child hidden explicitly stays hidden when the frame is shown, so a page appears only
        // once the frame changes to it.
        welcome->hide();
        form->hide();
        option->hide();
    }
    QWidget* WelcomePage() override { return welcome; }
    QWidget* PageForm() override { return form; }
    QWidget* OptionPage() override { return option; }
    void aOpenURL(const QString&) override { }
    void OpenUrl(const QString& url) override { opened << url; }
    void SetExitMe() override { }
    void optRefreshMe() override { }
    imaging::PngImage* WelcomeMaximiseButton() override { return welcome->MaximiseButton(); }
    imaging::PngImage* PageMaximiseButton() override { return nullptr; }

    FrmWelPage* welcome;
    QWidget* form;
    QWidget* option;
    QStringList opened;
};

class WelcomeInFrameTest : public WelcomeFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the program folder and fills the settings
        // used below.
        WelcomeFixture::SetUp();
        platform::SetAppPath(AppPath());
        settings.QuickReView = shell::Settings::Off;
        settings.StartPage = QStringLiteral("欢迎页面");
        settings.SearchUrl = QStringLiteral("http://127.0.0.1:9/s?wd=[URL]");
        frame = std::make_unique<shell::frmMain>(settings);
        frame->resize(1280, 800);
        pages = std::make_unique<FramePages>(frame.get(), settings, AppPath());
        frame->SetPages(pages.get());
        frame->SetShutdownSteps([this] { ++shutdowns; });
        LinkToMainFrame(*pages->welcome, *frame);
    }
    void TearDown() override
    {
        // This frees only the FramePages object; its widgets live on until the frame is reset.
        pages.reset();
        frame.reset();
        platform::SetAppPath(QString());
    }

    std::unique_ptr<shell::frmMain> frame;
    std::unique_ptr<FramePages> pages;
    int shutdowns = 0;
};

} // namespace

TEST_F(WelcomeInFrameTest, SearchTypedOnTheWelcomePageOpensInThePageForm)
{
    frame->show();
    frame->ChangePage(QStringLiteral("frmwelpage"));
    FrmWelPage* welcome = pages->welcome;
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcome->PageHome()->ImgUrlBj()->Opacity() == 60; }, 5000));
    EXPECT_EQ(welcome->geometry(), frame->rect());

    // The first letter goes to the page itself, which must open the box and pass the letter on. If
    // it were lost, the search below would be for "eather".
    TypeText(welcome, QStringLiteral("w"));
    TypeText(welcome->PageHome()->TxUrl(), QStringLiteral("eather"));
    QTest::keyClick(welcome->PageHome()->TxUrl(), Qt::Key_Return);
    EXPECT_TRUE(pages->form->isVisible());
    EXPECT_FALSE(welcome->isVisible());
    // Comparing the whole list also proves that Return opened the address only once. The word has
    // no dot or slash, so it takes the place of [URL] in the search address.
    EXPECT_EQ(pages->opened, QStringList { QStringLiteral("http://127.0.0.1:9/s?wd=weather") });

    // Back on the welcome page, the go-home button asks for the home page.
    frame->ChangePage(QStringLiteral("frmwelpage"));
    QTest::mouseClick(welcome->PageHome()->ImgGoHome(), Qt::LeftButton, {}, QPoint(26, 26));
    EXPECT_EQ(pages->opened.last(), QStringLiteral("gohome"));
}

TEST_F(WelcomeInFrameTest, CloseButtonFadesTheFrameOutThenEnds)
{
    frame->show();
    frame->ChangePage(QStringLiteral("frmwelpage"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTest::mouseClick(pages->welcome->WinCmd(2), Qt::LeftButton, {}, QPoint(15, 15));
    // The first close became the fade-out; the program ends when it is over.
    EXPECT_TRUE(frame->FadeOut());
    // The fade-out is still running here, so the shutdown steps must not have been called yet.
    EXPECT_EQ(shutdowns, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shutdowns == 1; }, 5000));
}
