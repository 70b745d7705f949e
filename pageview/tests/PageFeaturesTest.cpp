// The page view's start and error panels, context menus, gestures, smooth scrolling and the
// tint overlay, with the engine played by a fake.
#include "controls/button/mButton.h"
#include "controls/quicklink/mQuickLink.h"
#include "pageview/mWN.h"
#include "pageview/panels/ErrorPanel.h"
#include "pageview/panels/StartPanel.h"
#include "pageview/panels/StartPanelLayout.h"
#include "pageview/tests/FakePageEngine.h"
#include "pageview/tint/FrmBrowserMode.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"
#include "shell/data/QuickLinks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

// ---- smooth scrolling arithmetic -----------------------------------------------------------

std::vector<int> RunAnimation(SmoothScroll& scroll)
{
    // Ticks until the animation rests. The value returned by the tick that ends it is left out, so
    // the list holds just the steps after which the animation was still going.
    std::vector<int> pixels;
    while (scroll.Animating()) {
        const int step = scroll.AnimationTick();
        if (scroll.Animating())
            pixels.push_back(step);
    }
    return pixels;
}

TEST(SmoothScrollTest, StepSequencesFromRest)
{
    struct Row {
        const char* name;
        SmoothScroll::Notch notch;
        std::vector<int> expected;
    };
    // Each step is about two thirds of the one before, rounded to whole pixels (34, 23, 15, 10),
    // and a notch up mirrors a notch down exactly.
    const Row rows[] = {
        {"notch down", SmoothScroll::Notch::Down, {34, 23, 15, 10, 7, 4, 3, 2, 1, 1, 1}},
        {"notch up", SmoothScroll::Notch::Up, {-34, -23, -15, -10, -7, -4, -3, -2, -1, -1, -1}},
        {"page down", SmoothScroll::Notch::PageDown, {147, 98, 65, 44, 29, 19, 13, 9, 6, 4, 3, 2, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row, since momentum left by one notch would enlarge the steps of
        // the next.
        SmoothScroll scroll;
        scroll.Add(row.notch);
        EXPECT_EQ(RunAnimation(scroll), row.expected);
    }
    SmoothScroll page;
    page.Add(SmoothScroll::Notch::PageDown);
    int total = 0;
    for (int px : RunAnimation(page))
        total += px;
    // The whole distance of one page step, 147 + 98 + 65 and so on down to the last 1, so a change
    // in rounding shows here even if single steps look plausible.
    EXPECT_EQ(total, 442);
}

TEST(SmoothScrollTest, MomentumBuildsAndDecays)
{
    SmoothScroll scroll;
    scroll.Add(SmoothScroll::Notch::Down);
    scroll.Add(SmoothScroll::Notch::Down); // within one decay tick
    EXPECT_FLOAT_EQ(scroll.Step(), 90.0f);
    // A notch the other way reverses at once.
    scroll.Add(SmoothScroll::Notch::Up);
    EXPECT_LT(scroll.Step(), 0.0f);
    // Each tick takes 85 off the momentum; the fifth overshoots to -35 and the sixth settles it at
    // zero. The bound of 100 ends the loop if the decay never comes to rest.
    int ticks = 0;
    while (scroll.Decaying() && ticks < 100) {
        scroll.DecayTick();
        ++ticks;
    }
    EXPECT_FLOAT_EQ(scroll.Momentum(), 0.0f);
    EXPECT_EQ(ticks, 6); // 390 -> 305 -> 220 -> 135 -> 50 -> -35 -> 0
}

// ---- tint fade ---------------------------------------------------------------------------

std::vector<int> RunFade(TintFade& fade)
{
    // Collects the alpha after each tick that reports a change; a tick that returns false ends the
    // run and adds nothing.
    std::vector<int> seen;
    while (fade.Running() && fade.Tick())
        seen.push_back(fade.Current());
    return seen;
}

TEST(TintFadeTest, FadeInOutAndInterruptedFade)
{
    TintFade fade;
    fade.GAlpha(66);
    std::vector<int> in = RunFade(fade);
    // The alpha moves by 4 a tick and the last step is cut short to land on the target: sixteen
    // steps reach 64, the seventeenth gives 66.
    ASSERT_EQ(in.size(), 17u);
    EXPECT_EQ(in.front(), 4);
    EXPECT_EQ(in.at(15), 64);
    EXPECT_EQ(in.back(), 66);

    fade.GAlpha(0);
    std::vector<int> out = RunFade(fade);
    // The same count downwards: 66 - 16 * 4 leaves 2, and the seventeenth tick stops at 0 instead
    // of going below it.
    ASSERT_EQ(out.size(), 17u);
    EXPECT_EQ(out.front(), 62);
    EXPECT_EQ(out.back(), 0);

    // A new target mid-fade starts again from the settled alpha (a visible jump).
    fade.GAlpha(60);
    fade.Tick();
    fade.Tick();
    // Two ticks from the settled 0 towards 60. The next target is set here, before that fade has
    // ended, so 0 is still the settled value and the following tick gives 0 + 4 and not 8 + 4.
    EXPECT_EQ(fade.Current(), 8);
    fade.GAlpha(40);
    fade.Tick();
    EXPECT_EQ(fade.Current(), 4);
    EXPECT_EQ(fade.Settled(), 0);
}

// ---- menus ---------------------------------------------------------------------------------

TEST(PageMenusTest, WhichMenuShowsWhere)
{
    auto req = [](bool image, const char* link, const char* sel, const char* tag, const char* type) {
        ContextRequest r;
        r.image = image;
        r.linkUrl = QLatin1String(link);
        r.selectedText = QLatin1String(sel);
        r.activeTag = QLatin1String(tag);
        r.activeType = QLatin1String(type);
        return r;
    };
    struct Row {
        const char* name;
        ContextRequest request;
        bool gesture;
        MenuChoice expected;
    };
    // The rows fix the precedence: a picture wins over the link around it, and a running gesture
    // suppresses the menu an equal request would get. Tag and input type are compared without
    // regard to case, as "INPUT" and "Password" show, and input types that are no text box get no
    // menu.
    const Row rows[] = {
        {"page", req(false, "", "", "body", ""), false, MenuChoice::Page},
        {"picture in link", req(true, "http://a/", "", "a", ""), false, MenuChoice::Picture},
        {"link", req(false, "http://a/", "", "a", ""), false, MenuChoice::Link},
        {"selection", req(false, "", "words", "body", ""), false, MenuChoice::Selection},
        {"text box", req(false, "", "", "INPUT", "text"), false, MenuChoice::TextBox},
        {"textarea", req(false, "", "", "textarea", ""), false, MenuChoice::TextBox},
        {"password", req(false, "", "", "input", "Password"), false, MenuChoice::None},
        {"submit", req(false, "", "", "input", "submit"), false, MenuChoice::None},
        {"during gesture", req(false, "", "", "body", ""), true, MenuChoice::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChooseMenu(row.request, row.gesture), row.expected);
    }
    EXPECT_TRUE(SelectionLooksLikeAddress(QStringLiteral("HTTP://x")));
    EXPECT_TRUE(SelectionLooksLikeAddress(QStringLiteral("Www.x")));
    EXPECT_FALSE(SelectionLooksLikeAddress(QStringLiteral("https://x")));
}

TEST(PageMenusTest, CaptionsKeptExactly)
{
    QWidget owner;
    PageMenus menus(&owner);
    // The texts are compared whole, with access key marks, dots and the three trailing blanks of
    // the picture copy item, so tidying a caption fails here.
    const std::pair<const char*, const char*> captions[] = {
        {"MnBack", "后退(&B)"},
        {"MnSaveAs", "保存网页(&A)..."},
        {"MnViewCode", "查看网页源代码(&V)"},
        {"MnNewWin", "在后台打开链接(&B)"},
        {"MnNewTab", "在新标签页打开链接(&T)"},
        {"mnCopyPicture", "复制图片到剪贴板(&C)   "},
        {"MnSavePicture", "下载图片..."},
        {"MnPageCut", "剪贴(&T)"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(menus.Item(QLatin1String(name))->text(), QString::fromUtf8(caption)) << name;
    // QMenu keeps separators as actions too, so adding one changes this count as much as adding an
    // item does.
    EXPECT_EQ(menus.Menu(MenuChoice::Page)->actions().size(), 11);
}

// An access key picks one item: no two items of the page's menu share one ("前进" keeps F).
TEST(PageMenusTest, PageMenuAccessKeysAreDistinct)
{
    QWidget owner;
    PageMenus menus(&owner);
    QMap<QChar, QString> taken;
    for (QAction* action : menus.Menu(MenuChoice::Page)->actions()) {
        const QString text = action->text();
        const int mark = text.indexOf(QLatin1Char('&'));
        // An item without a mark, or with the mark as its last character, has no access key to
        // compare.
        if (mark < 0 || mark + 1 >= text.size())
            continue;
        // Access keys work in either case, so "&b" and "&B" would clash; both are stored as B.
        const QChar key = text.at(mark + 1).toUpper();
        EXPECT_FALSE(taken.contains(key)) << text.toStdString() << " and " << taken.value(key).toStdString();
        taken.insert(key, text);
    }
    EXPECT_EQ(menus.Item(QStringLiteral("MnForward"))->text(), QStringLiteral("前进(&F)"));
    EXPECT_EQ(menus.Item(QStringLiteral("MnAddFav"))->text(), QStringLiteral("添加到收藏夹(&I)"));
}

TEST(CopyHistoryTest, KeepsFiveUniqueOldestFirst)
{
    CopyHistory history;
    // Six texts for five places: adding "f" pushes out "a", the oldest.
    for (const char* text : {"a", "b", "c", "d", "e", "f"})
        history.Add(QLatin1String(text));
    EXPECT_EQ(history.Entries(), QStringList({"b", "c", "d", "e", "f"}));
    history.Add(QStringLiteral("c")); // already held: no change, not even its place
    EXPECT_EQ(history.Entries(), QStringList({"b", "c", "d", "e", "f"}));
    // "C" is a new entry beside "c" and goes to the end, which pushes out "b".
    history.Add(QStringLiteral("C")); // case counts
    EXPECT_EQ(history.Entries().last(), QStringLiteral("C"));
}

// ---- start panel layout --------------------------------------------------------------------

TEST(StartPanelLayoutTest, PlacesPartsAndAlignsBackground)
{
    const StartPanelLayout layout = ComputeStartPanelLayout(900, 500, QStringLiteral("right"));
    // The sizes are worked out in fractions and rounded only when widgets are placed: these 47.5
    // and 75.95 become the point (48, 76) in the start panel test below.
    EXPECT_DOUBLE_EQ(layout.tiles.x(), 47.5);
    EXPECT_NEAR(layout.tiles.y(), 75.95, 1e-9);
    // The three buttons stand in one row, 120 apart: history at 300, search at 420, navigation at
    // 540.
    EXPECT_EQ(layout.search, QPointF(420, 410));
    EXPECT_EQ(layout.history, QPointF(300, 410));
    EXPECT_EQ(layout.navigation, QPointF(540, 410));
    EXPECT_DOUBLE_EQ(BackgroundLeft(900, QStringLiteral("left")), 0);
    // Centred, the picture starts at half the offset it has on the right, 130 against 260.
    EXPECT_DOUBLE_EQ(BackgroundLeft(900, QStringLiteral("center")), 130);
    EXPECT_DOUBLE_EQ(BackgroundLeft(900, QStringLiteral("Left")), 260); // case differs: right
    EXPECT_DOUBLE_EQ(BackgroundLeft(900, QStringLiteral("right")), 260);
}

// ---- the page view with a fake engine ------------------------------------------------------

class PageFeaturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with an invalid
        // directory.
        ASSERT_TRUE(dir.isValid());
        // Files the code looks for under the application's path, such as dns.txt and Temp/, now
        // land in the temporary directory.
        platform::SetAppPath(dir.path());
        for (int i = 0; i < shell::QuickLinks::kSlots; ++i) {
            links.SetQLTitle(i, QStringLiteral("站点%1").arg(i));
            links.SetQLUrl(i, QStringLiteral("http://site%1.test/").arg(i));
        }
        // The callbacks read the fixture's members at the time of the call, so a test can change
        // panelVisible or the link table after the view has been built.
        services.SendMessageToManager = [this](const QString& m) { sent << m; };
        services.PanelLayerVisible = [this] { return panelVisible; };
        services.QuickLinkTable = [this] { return &links; };
        auto owned = std::make_unique<FakePageEngine>();
        // The plain pointer is taken before ownership moves to the view; it is good only as long
        // as the view lives.
        engine = owned.get();
        view = std::make_unique<mWN>(settings, services, std::move(owned));
        view->resize(900, 500);
        // The view gets its pointer position from the fixture, so gestures and long presses need
        // no real mouse.
        view->PointerPosition = [this] { return pointer; };
        view->TouchRightClick = [this] { ++touchClicks; };
    }
    void TearDown() override
    {
        // The view goes first, while the settings, links and services it was given still exist and
        // the application path is still set. After this the engine pointer dangles.
        view.reset();
        platform::SetAppPath(QString());
    }
    // The page view as the engine sees it. Tests call it directly to play mouse, wheel and menu
    // events.
    PageEngineClient* client() const { return engine->client_; }

    QTemporaryDir dir;
    shell::Settings settings;
    shell::QuickLinks links;
    PageServices services;
    FakePageEngine* engine = nullptr;
    std::unique_ptr<mWN> view;
    QStringList sent;
    bool panelVisible = false;
    QPoint pointer{100, 100};
    int touchClicks = 0;
};

TEST_F(PageFeaturesTest, StartPanelTilesAndClicks)
{
    // The fake reports both navigation and document as complete; this address is what brings the
    // start panel up.
    engine->Complete(QStringLiteral("about:startpage"));
    ASSERT_FALSE(view->StartPanel()->isHidden());
    StartPanel& panel = view->StartPanelParts();
    EXPECT_EQ(panel.Tile(7)->ql_Caption(), QStringLiteral("站点7"));
    // The layout for the 900 x 500 view set in SetUp, rounded to whole pixels.
    EXPECT_EQ(panel.TileBlock()->pos(), QPoint(48, 76));
    EXPECT_EQ(panel.Button(1)->pos(), QPoint(420, 410));

    QSignalSpy clicks(view.get(), &mWN::QLClick);
    // Emits the tile's own signal in place of a mouse event, which tests the wiring from tile to
    // view without depending on hit testing.
    emit panel.Tile(2)->mqlClick(panel.Tile(2)->ql_Url());
    ASSERT_EQ(clicks.count(), 1);
    // Argument 0 tells the click, 1 for left and 2 for right; argument 1 is the address and
    // argument 3 the tile's index.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicks.at(0).at(1).toString(), QStringLiteral("http://site2.test/"));
    EXPECT_EQ(clicks.at(0).at(3).toInt(), 2);

    // A panel of the panel layer lies over the tiles: a click is not theirs, a right click is.
    panelVisible = true;
    emit panel.Tile(3)->mqlClick(panel.Tile(3)->ql_Url());
    EXPECT_EQ(clicks.count(), 1);
    emit panel.Tile(3)->mqlRClick(panel.Tile(3)->ql_Url());
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 2);

    QSignalSpy nav(view.get(), &mWN::NavButton);
    emit panel.Button(2)->Click();
    ASSERT_EQ(nav.count(), 1);
    // The button's index is passed on unchanged as the signal's argument.
    EXPECT_EQ(nav.at(0).at(0).toInt(), 2);

    // The table changes; the tiles follow at the next LoadQl.
    links.SetQLTitle(0, QStringLiteral("新的"));
    view->LoadQl();
    EXPECT_EQ(panel.Tile(0)->ql_Caption(), QStringLiteral("新的"));
}

TEST_F(PageFeaturesTest, ErrorPanelReloadAndRepeatedRepair)
{
    engine->Fail(QStringLiteral("http://127.0.0.1:1/"));
    ASSERT_FALSE(view->ErrorPanel()->isHidden());
    ErrorPanel& panel = view->ErrorPanelParts();
    panel.RepairTimer()->setInterval(60000); // ticks driven by hand, on a clock of the test's
    qint64 now = 0;
    panel.Clock = [&now] { return now; };

    // The reload hides the panel and asks the engine once. The second failure below brings the
    // panel back, which the repair rounds start from.
    panel.ReloadClicked();
    EXPECT_TRUE(view->ErrorPanel()->isHidden());
    EXPECT_EQ(engine->reloads, 1);
    engine->Fail(QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_FALSE(view->ErrorPanel()->isHidden());

    // The second round starts with what the first left behind, above all the last report word in
    // RepairStatus, and must run exactly like the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(dir.filePath(QStringLiteral("dns.txt")));
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        // Empty files are enough, as the test looks only at whether they exist. Each closes at the
        // end of its pass, and both must be gone when the repair ends.
        for (const QString& name : {QStringLiteral("Temp/repairdns.bat"), QStringLiteral("dns.txt")}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        sent.clear();
        // The engine's counter runs on through both rounds, so the checks compare with its value
        // at the start of this one.
        const int reloads = engine->reloads;
        panel.RepairClicked();
        // The literal's six backslashes are three in the message, which goes out through
        // SendMessageToManager exactly once.
        EXPECT_EQ(sent, QStringList{QStringLiteral("veltranarepairnet://TYPE=all\\\\\\")});
        EXPECT_TRUE(panel.Repairing());
        EXPECT_TRUE(panel.ReloadButton()->isHidden());
        // The previous repair's last word does not end this one.
        panel.RepairTick();
        // In round two RepairStatus still reads "repairdnsfinish" here; taking it at face value
        // would end the repair before it had begun.
        EXPECT_TRUE(panel.Repairing());
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Temp/repairdns.bat"))));

        // Each line is held for its while, then the next report shows.
        const std::pair<const char*, const char*> reports[] = {
            {"repaircachefinish", "清理缓存数据完成..."},
            {"cleancookies", "清理缓存数据完成..."}, // unknown: text stays
            {"cheantempfinish", "清理临时文件完成..."},
            {"cleandnscachefinish", "清理DNS缓存数据完成..."},
            {"repairdnsfinish", "修复DNS设置完成..."},
        };
        for (const auto& [word, text] : reports) {
            // The word is set and the clock moved by exactly one holding time before the tick, so
            // the tick finds the previous line's time over and the new report waiting.
            settings.RepairStatus = QLatin1String(word);
            now += RepairProgress::kStepMs;
            panel.RepairTick();
            EXPECT_EQ(panel.ProgressText(), QString::fromUtf8(text)) << word;
        }
        // The result stays on show, the face with it, until its while is over.
        now += RepairProgress::kResultMs - 1;
        // One millisecond short of the result's time: still repairing and no reload. The one added
        // below tips it over, which pins the limit exactly.
        panel.RepairTick();
        EXPECT_TRUE(panel.Repairing());
        EXPECT_EQ(engine->reloads, reloads);
        now += 1;
        panel.RepairTick();
        EXPECT_FALSE(panel.Repairing());
        EXPECT_FALSE(panel.RepairButton()->isHidden());
        // The end of a repair reloads the page once, brings the repair button back and removes
        // both files.
        EXPECT_EQ(engine->reloads, reloads + 1);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Temp/repairdns.bat"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("dns.txt"))));
    }
}

TEST_F(PageFeaturesTest, GestureSuppressesMenuUnlessStillOrSelected)
{
    settings.MouseSign = shell::Settings::On;
    engine->Complete(QStringLiteral("http://a.test/"));
    // Argument 0 of this signal is true when a gesture begins and false when it ends.
    QSignalSpy quick(view.get(), &mWN::ShowQMenu);
    ContextRequest page;
    page.activeTag = QStringLiteral("body");

    // Right press, move one pixel, 250 ms later: a gesture, and the release shows no menu.
    client()->EngineMouseDown(2, QPoint(100, 100));
    // The menu request comes while the button is still down; the view holds it back until the
    // release shows whether a gesture was made.
    client()->EngineContextMenu(page);
    pointer = QPoint(101, 100);
    view->GestureTick();
    ASSERT_EQ(quick.count(), 1);
    EXPECT_TRUE(quick.at(0).at(0).toBool());
    client()->EngineMouseUp(2);
    EXPECT_EQ(view->OpenMenu(), nullptr);
    // Reads the last signal, not the second, so the check holds however many were sent during the
    // gesture.
    EXPECT_FALSE(quick.last().at(0).toBool());

    // Holding still: no gesture; the release brings the page menu.
    pointer = QPoint(100, 100);
    client()->EngineMouseDown(2, pointer);
    client()->EngineContextMenu(page);
    // The pointer is where the press was, so this tick finds no movement and the held menu request
    // stays good.
    view->GestureTick();
    EXPECT_FALSE(view->GestureActive());
    client()->EngineMouseUp(2);
    ASSERT_NE(view->OpenMenu(), nullptr);
    EXPECT_EQ(view->OpenMenu()->title(), QStringLiteral("右键菜单"));
    view->OpenMenu()->close();

    // With text selected a movement is no gesture; the selection menu comes.
    engine->selection = QStringLiteral("www.example.test");
    // The selection is set in both places: the request carries it for the choice of menu, and the
    // engine gives it when the view asks for the selected text.
    page.selectedText = engine->selection;
    client()->EngineMouseDown(2, pointer);
    client()->EngineContextMenu(page);
    pointer = QPoint(140, 100);
    // A move of 40 pixels, where a single pixel made a gesture above, so only the selection can be
    // what prevents it.
    view->GestureTick();
    EXPECT_FALSE(view->GestureActive());
    client()->EngineMouseUp(2);
    ASSERT_NE(view->OpenMenu(), nullptr);
    EXPECT_EQ(view->OpenMenu()->title(), QStringLiteral("选择文字"));
    EXPECT_TRUE(view->Menus().Item(QStringLiteral("MnOpenUrl"))->isVisible());
    view->OpenMenu()->close();

    // A left click reports itself and the text it leaves selected.
    QSignalSpy downs(view.get(), &mWN::PageMouseDown);
    QSignalSpy selected(view.get(), &mWN::ReSelectText);
    // Button 1 is the left one, where 2 stood for the right one above.
    client()->EngineMouseDown(1, pointer);
    client()->EngineMouseUp(1);
    ASSERT_EQ(downs.count(), 1);
    EXPECT_EQ(downs.at(0).at(0).toInt(), 1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), QStringLiteral("www.example.test"));
}

TEST_F(PageFeaturesTest, TextBoxPasteListAndCopyCommands)
{
    engine->Complete(QStringLiteral("http://a.test/"));
    ContextRequest box;
    box.activeTag = QStringLiteral("input");
    box.activeType = QStringLiteral("text");
    client()->EngineContextMenu(box);
    ASSERT_NE(view->OpenMenu(), nullptr);
    // With nothing copied yet the single item shows and the paste list is hidden. After the two
    // copies below it is the other way round.
    EXPECT_TRUE(view->Menus().Item(QStringLiteral("MnPagePrint"))->isVisible());
    EXPECT_FALSE(view->Menus().PasteList()->menuAction()->isVisible());
    view->OpenMenu()->close();

    engine->selection = QStringLiteral("first");
    view->Menus().Item(QStringLiteral("MnPageCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first"));
    engine->selection = QStringLiteral("a second text longer than twenty characters");
    view->Menus().Item(QStringLiteral("MnPageCopy"))->trigger();
    EXPECT_EQ(view->CopyEntries().size(), 2);

    client()->EngineContextMenu(box);
    EXPECT_FALSE(view->Menus().Item(QStringLiteral("MnPagePrint"))->isVisible());
    EXPECT_TRUE(view->Menus().PasteList()->menuAction()->isVisible());
    const QList<QAction*> items = view->Menus().PasteItems();
    // Stops the test before the items are indexed if the list is shorter than expected.
    ASSERT_EQ(items.size(), 2);
    // The caption is cut to the first twenty characters, "a second text longer".
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("a second text longer"));
    // Items stand oldest first, so this is "first". It reaches the page through a script, as a
    // quoted string.
    items.at(0)->trigger();
    EXPECT_TRUE(engine->scripts.last().contains(QStringLiteral("insertText")));
    EXPECT_TRUE(engine->scripts.last().contains(QStringLiteral("\"first\"")));
    view->OpenMenu()->close();

    // A password field gets no menu at all.
    box.activeType = QStringLiteral("password");
    client()->EngineContextMenu(box);
    // The earlier menu was closed just before, so null here means that this request opened none.
    EXPECT_EQ(view->OpenMenu(), nullptr);

    // Copying with nothing selected empties the clipboard and records an empty entry.
    engine->selection.clear();
    view->Menus().Item(QStringLiteral("MnCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    EXPECT_EQ(view->CopyEntries().last(), QString());
}

TEST_F(PageFeaturesTest, SearchSelectionEncodingFollowsTemplate)
{
    engine->Complete(QStringLiteral("http://a.test/"));
    QSignalSpy pages(view.get(), &mWN::NewPage);
    engine->selection = QStringLiteral("中文");
    view->SetNormalSearchType(QStringLiteral("S"), QStringLiteral("http://s.test/?ie=GB2312&q=[URL]"));
    ContextRequest sel;
    sel.selectedText = engine->selection;
    client()->EngineContextMenu(sel);
    // The menu refreshes the search settings first; keep the template chosen here.
    view->SetNormalSearchType(QStringLiteral("S"), QStringLiteral("http://s.test/?ie=GB2312&q=[URL]"));
    view->Menus().Item(QStringLiteral("MnUseNormalSearch"))->trigger();
    view->SetNormalSearchType(QStringLiteral("S"), QStringLiteral("http://s.test/?q=[URL]"));
    view->Menus().Item(QStringLiteral("MnUseNormalSearch"))->trigger();
    ASSERT_EQ(pages.count(), 2);
    // The template names GB2312, so each character becomes its two GB bytes: D6 D0 and CE C4.
    // Without that name, as in the second template, the same text goes out as UTF-8, three bytes a
    // character.
    EXPECT_EQ(pages.at(0).at(0).toString(), QStringLiteral("http://s.test/?ie=GB2312&q=%D6%D0%CE%C4"));
    EXPECT_EQ(pages.at(1).at(0).toString(), QStringLiteral("http://s.test/?q=%E4%B8%AD%E6%96%87"));
    view->OpenMenu()->close();
}

TEST_F(PageFeaturesTest, SmoothScrollRunsOnPageAndRespectsSettings)
{
    engine->Complete(QStringLiteral("http://a.test/"));
    settings.ComicPage = shell::Settings::Off;
    // With the setting off a single notch starts no animation, while the page step further down
    // does.
    view->scDm();
    EXPECT_FALSE(view->MoveTimer()->isActive());
    EXPECT_FALSE(client()->EngineWheel()); // the page scrolls by itself
    view->scDP(); // page steps need no setting
    EXPECT_TRUE(view->MoveTimer()->isActive());
    // From here on the ticks are called by hand.
    view->MoveTimer()->stop();

    settings.ComicPage = shell::Settings::On;
    EXPECT_TRUE(client()->EngineWheel());
    panelVisible = true;
    const float step = view->Scroll().Step();
    view->scUm();
    // With a panel open the notch must leave the momentum untouched, so the floats are compared
    // exactly.
    EXPECT_EQ(view->Scroll().Step(), step);
    panelVisible = false;

    engine->scripts.clear();
    SmoothScroll fresh;
    (void)fresh;
    view->scUm();
    while (view->Scroll().Animating())
        view->ScrollTick();
    ASSERT_FALSE(engine->scripts.isEmpty());
    // The page step from above was never run to its end, yet the first script already goes up: a
    // notch the other way reverses at once.
    EXPECT_TRUE(engine->scripts.first().startsWith(QStringLiteral("window.scrollBy(0,-")));

    // The theme store's page scrolls across.
    engine->Complete(QStringLiteral("http://store.test/Veltrana4Theme/"));
    // Drops the scripts of the previous page, so the first one found below belongs to this page.
    engine->scripts.clear();
    view->scDm();
    view->ScrollTick();
    ASSERT_FALSE(engine->scripts.isEmpty());
    // The vertical part is zero, so the same notch now moves the page along the horizontal axis.
    EXPECT_TRUE(engine->scripts.first().endsWith(QStringLiteral(",0)")));
}

TEST_F(PageFeaturesTest, LongPressGivesRightClickAwayFromEdges)
{
    settings.TouchMode = shell::Settings::On;
    view->show();
    // The pointer stays at the window's centre for all eight ticks, so it is still and far from
    // every edge.
    pointer = view->window()->frameGeometry().center();
    for (int i = 0; i < 8; ++i)
        view->TouchTick();
    // Exactly one: the long press fires within eight ticks and does not fire again while the
    // pointer is held.
    EXPECT_EQ(touchClicks, 1);

    // Near the right edge the long press stops after its first tick.
    pointer = view->window()->frameGeometry().topRight() + QPoint(-5, 40);
    // Started by hand, so that the check below proves that the tick itself stopped it.
    view->TouchTimer()->start();
    view->TouchTick();
    EXPECT_FALSE(view->TouchTimer()->isActive());
}

TEST_F(PageFeaturesTest, FindTogglesAndZoomIsKept)
{
    engine->Complete(QStringLiteral("http://a.test/"));
    QSignalSpy pages(view.get(), &mWN::NewPage);
    view->mPageZoom(150);
    EXPECT_EQ(view->ReZoom(), 150);
    client()->EngineNewWindow(QStringLiteral("http://b.test/"), true);
    ASSERT_EQ(pages.count(), 1);
    // A window opened from this page is announced with the page's zoom as argument 2, so the new
    // page can start at 150 as well.
    EXPECT_EQ(pages.at(0).at(2).toInt(), 150);
    // Clears what zooming may have run, so the count below is that of the search alone.
    engine->scripts.clear();
    view->mFindText(QStringLiteral("word"));
    EXPECT_EQ(engine->scripts.size(), 1);
}

// ---- tint overlay --------------------------------------------------------------------------

TEST(FrmBrowserModeTest, TintsByModeAndLetsClicksThrough)
{
    shell::Settings settings;
    settings.NightOnciont = QStringLiteral("66");
    settings.CurrentPageName = QStringLiteral("frmpage");
    QWidget main;
    main.resize(600, 400);
    main.setStyleSheet(QStringLiteral("background: white"));
    auto* button = new QWidget(&main);
    button->setGeometry(100, 200, 50, 50);
    int clicks = 0;
    struct Clicker : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++*count;
            // Returning false lets the press go on to the button; the filter only counts.
            return false;
        }
    } clicker;
    clicker.count = &clicks;
    button->installEventFilter(&clicker);
    bool panel = false;
    bool active = true;
    // The inputs are, in order, whether a panel is open, the height left free at the top, whether
    // the browser is in front, and the rectangle of an own dialog, left empty here. The two flags
    // are captured by reference, so the test can switch them later.
    FrmBrowserMode tint(&main, settings, {[&panel] { return panel; }, [] { return 80; }, [&active] { return active; }, {}});
    // With the timers off the fade moves only through FadeTick, and no step depends on real time.
    tint.SetTimersRunning(false);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    auto settle = [&tint] {
        // More ticks than the longest fade needs: at 4 a tick the full range of 255 takes 64.
        for (int i = 0; i < 100; ++i)
            tint.FadeTick();
    };
    // State -1 is the night tint and 1, further down, the eye-care tint.
    settings.BrowserModeState = -1;
    tint.RefreshSize();
    settle();
    EXPECT_EQ(tint.AppliedAlpha(), 66);
    // Night covers the whole window, while eye-care leaves the top 80 pixels free.
    EXPECT_EQ(tint.geometry(), main.rect());
    QImage night = main.grab().toImage();
    const QColor dark = night.pixelColor(300, 20);
    // Black at alpha 66 over white leaves 255 - 66 = 189; the 3 allows for rounding in the
    // blending.
    EXPECT_NEAR(dark.red(), 255 - 255 * 66 / 255, 3);

    // Clicks go through to what lies below.
    QTest::mouseClick(button, Qt::LeftButton);
    // The first click is sent to the button directly. This one goes to whatever widget is found at
    // a point inside the button, so it is counted only if the overlay on top is passed over.
    QTest::mouseClick(main.childAt(120, 220), Qt::LeftButton);
    EXPECT_EQ(main.childAt(120, 220), button);
    EXPECT_EQ(clicks, 2);

    // Another program in front: the tint fades out, and comes back with the main window.
    active = false;
    tint.RefreshSize();
    settle();
    EXPECT_EQ(tint.AppliedAlpha(), 0);
    active = true;

    settings.BrowserModeState = 1;
    tint.RefreshSize();
    settle();
    EXPECT_EQ(tint.AppliedAlpha(), 60);
    // Below the 80 pixels at the top, 400 - 80 = 320 remain.
    EXPECT_EQ(tint.geometry(), QRect(0, 80, 600, 320));
    EXPECT_EQ(tint.Colour(), FrmBrowserMode::kEyeCareColour);

    panel = true; // a panel is open: eye-care fades out
    tint.RefreshSize();
    settle();
    EXPECT_EQ(tint.AppliedAlpha(), 0);

    // The panel is still open here, and night tints all the same; only eye-care gives way to it.
    settings.BrowserModeState = -1;
    settings.NightOnciont = QStringLiteral("900"); // held to the alpha range
    tint.RefreshSize();
    settle();
    EXPECT_EQ(tint.AppliedAlpha(), 255);
}

} // namespace

// The night tint leaves a dialog of the browser's own (the message box) as it is, and tints it
// again once the dialog has gone.
TEST(FrmBrowserModeTest, NightLeavesTheBrowsersOwnDialogUntinted)
{
    shell::Settings settings;
    settings.NightOnciont = QStringLiteral("66");
    QWidget main;
    main.resize(600, 400);
    main.setStyleSheet(QStringLiteral("background: white"));
    QRect dialog;
    // The panel counts as open throughout, which does not stop the night tint. The dialog's
    // rectangle is read through the reference at each refresh, and a null one means that no dialog
    // is up.
    const FrmBrowserMode::Inputs inputs {[] { return true; }, [] { return 80; }, [] { return true; },
                                          [&dialog] { return dialog; }};
    FrmBrowserMode tint(&main, settings, inputs);
    tint.SetTimersRunning(false);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    settings.BrowserModeState = -1;
    const auto refresh = [&tint] {
        tint.RefreshSize();
        for (int i = 0; i < 100; ++i)
            tint.FadeTick();
    };
    const int tinted = 255 - 255 * 66 / 255;

    dialog = QRect(200, 100, 200, 150);
    refresh();
    QImage picture = main.grab().toImage();
    // The middle of the dialog: 200 + 200 / 2 and 100 + 150 / 2. Full white means that no tint
    // lies there.
    EXPECT_EQ(picture.pixelColor(300, 175).red(), 255) << "the dialog is tinted";
    EXPECT_EQ(picture.pixelColor(210, 110).red(), 255);
    // The corner pixel of the rectangle is still tinted, while the one ten pixels further in,
    // checked above, is clear. The next check takes the pixel just outside the left edge.
    EXPECT_NEAR(picture.pixelColor(200, 100).red(), tinted, 3) << "the face's corners are round";
    EXPECT_NEAR(picture.pixelColor(199, 175).red(), tinted, 3);
    EXPECT_NEAR(picture.pixelColor(20, 20).red(), tinted, 3);

    // A null rectangle closes the gap, and the same middle pixel must be dark again.
    dialog = QRect();
    refresh();
    picture = main.grab().toImage();
    EXPECT_NEAR(picture.pixelColor(300, 175).red(), tinted, 3);
}

// Unloaded, the overlay fades out and rests: a mode set meanwhile shows nothing until the
// overlay is shown again.
TEST(FrmBrowserModeTest, UnloadFadesOutAndRestsUntilShownAgain)
{
    shell::Settings settings;
    settings.NightOnciont = QStringLiteral("66");
    settings.CurrentPageName = QStringLiteral("frmpage");
    QWidget main;
    main.resize(400, 300);
    FrmBrowserMode tint(&main, settings, {[] { return false; }, [] { return 40; }, [] { return true; }, {}});
    settings.BrowserModeState = -1;
    // The timers run for real in this test, so the state is waited for, with five seconds as the
    // limit.
    ASSERT_TRUE(QTest::qWaitFor([&tint] { return tint.AppliedAlpha() == 66; }, 5000));

    settings.BrowserModeState = 0;
    tint.Unload();
    ASSERT_TRUE(QTest::qWaitFor([&tint] { return tint.Resting(); }, 5000));
    EXPECT_EQ(tint.AppliedAlpha(), 0);
    settings.BrowserModeState = 1;
    // Long enough for a timer that was still running to pick up the new mode; the alpha must stay
    // at 0.
    QTest::qWait(100);
    EXPECT_EQ(tint.AppliedAlpha(), 0);
    EXPECT_TRUE(tint.Resting());

    tint.Show();
    EXPECT_FALSE(tint.Resting());
    // Waits for the end of the fade as well as for the alpha, since the last step may reach 60
    // while the fade still counts as running. The mode is the one set during the rest.
    EXPECT_TRUE(QTest::qWaitFor([&tint] { return tint.AppliedAlpha() == 60 && !tint.Fade().Running(); }, 5000));
    // Eye-care again starts below the top strip, here 40 high, which leaves 300 - 40 = 260.
    EXPECT_EQ(tint.geometry(), QRect(0, 40, 400, 260));
}
