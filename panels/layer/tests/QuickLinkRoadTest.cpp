// A quick link set in the editor, by typing and by picking from the history, through the real
// programs: the page form's part (a stand-in here) stores the slot and sends the picture request
// to the real manager, which starts the real screenshot worker; the worker loads the page served
// by this test on 127.0.0.1 and its report comes back to the browser's endpoint, whose data
// store loads the picture; the start panel's tile then shows it.

#include "companions/common/CompanionNames.h"
#include "controls/quicklink/mQuickLink.h"
#include "panels/layer/QuickLinkSlots.h"
#include "panels/layer/tests/QuickLinkFixture.h"
#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"

#include "BrowserStandIn.h"
#include "PageServer.h"
#include "ProgramFolder.h"

#include <QFile>

namespace panels::test {
namespace {

constexpr int kSlot = 3;

class QuickLinkRoad : public QuickLinkTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        platform::SetAppPath(m_folder.Path());
        QuickLinkTest::SetUp();
        ASSERT_TRUE(m_pages.Start());
        ASSERT_TRUE(m_folder.AddProgram(companions::ManagerProgram()));
        ASSERT_TRUE(m_folder.AddProgram(companions::ScreenshotProgram()));
        ASSERT_GT(m_folder.StartBrowser(), 0);
        ASSERT_TRUE(m_browser.Listen());
        ASSERT_GT(m_folder.Start(companions::ManagerProgram()), 0);
        ASSERT_TRUE(m_browser.WaitForText(QStringLiteral("VeltranaManagerIsRunning")));
        m_browser.Clear();

        // The page form: a new quick link is stored and its picture asked for; the tile menu's
        // edit row opens the editor for the slot.
        QObject::connect(layer, &nMenu::SetNewQl, host.get(), [this](qint16 i, const QString& url, const QString& title) {
            EXPECT_TRUE(StoreQuickLink(data, i, url, title));
            EXPECT_TRUE(m_client.Post(companions::ManagerService(), companions::ManagerTopic(),
                QuickLinkPictureRequest(i, url)));
        });
        QObject::connect(layer, &nMenu::QMMMenuClick, host.get(),
            [this](qint16 q, qint16 row, const QPixmap& pic, const QString& url, const QString& title) {
                if (row == 1)
                    layer->aShowQLEdit(pic, q, title, url);
            });
        // The start panel's tile follows the store.
        m_tile = std::make_unique<controls::mQuickLink>();
        m_tile->Setql_Type(QStringLiteral("quicklink"));
        QObject::connect(&data, &shell::BrowsingData::RefreshQL, m_tile.get(), [this] {
            m_tile->Setql_Url(data.QuickLink().QLUrl(kSlot));
            m_tile->Setql_Caption(data.QuickLink().QLTitle(kSlot));
            m_tile->zSetPic(data.QuickLink().QlPic(kSlot));
        });
    }
    void TearDown() override
    {
        m_tile.reset();
        QuickLinkTest::TearDown();
        platform::SetAppPath(QString());
    }

    // Waits for the worker's report of the slot and passes it to the store, as the browser's
    // message hub does.
    bool PictureArrives()
    {
        const QString id = QStringLiteral("ID=ql%1").arg(kSlot);
        if (!m_browser.WaitFor([&](const QString& t) { return t.contains(id); }, 40000))
            return false;
        for (const QString& text : m_browser.Received())
            if (text.contains(id))
                data.LoadQlPic(text);
        m_browser.Clear();
        return true;
    }

    // The colour in the middle of the tile's page picture.
    QColor TileColour()
    {
        const QImage shot = m_tile->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 3);
    }

    // Steps the stepped clock until the editor is fully open.
    void OpenFully()
    {
        for (int i = 0; i < 40 && Opacity("Qle_Bj") != 100; ++i)
            Advance(30);
        ASSERT_TRUE(Shown("Qle_Pic"));
    }

    ProgramFolder m_folder;
    PageServer m_pages;
    BrowserStandIn m_browser;
    platform::dde::DdeClient m_client;
    std::unique_ptr<controls::mQuickLink> m_tile;
};

TEST_F(QuickLinkRoad, TypedThenPickedQuickLinkGetsItsPageFromTheScreenshotWorker)
{
    m_pages.AddPage("/red", "<html><head><title>red</title></head><body style=\"margin:0;background:#d01010\"></body></html>");
    m_pages.AddPage("/green", "<html><head><title>green</title></head><body style=\"margin:0;background:#10b010\"></body></html>");
    data.HisToday().Append(QStringLiteral("绿色页面"), m_pages.Url("/green"));

    // Typed into an empty tile's editor.
    layer->aShowQLEdit(Picture(), kSlot, QString(), QString());
    OpenFully();
    QTest::keyClicks(Box("Qle_Title")->Edit(), "Red page");
    Click(Box("Qle_Url")->Label(), QPoint(20, 10));
    QTest::keyClicks(Box("Qle_Url")->Edit(), m_pages.Url("/red"));
    Click(Img("Qle_Ok"), QPoint(15, 15));
    Advance(1000);
    EXPECT_EQ(data.QuickLink().QLUrl(kSlot), m_pages.Url("/red"));
    {
        shell::BrowsingData stored;
        stored.QLoadQlmFile();
        EXPECT_EQ(stored.QuickLink().QLTitle(kSlot), "Red page");
        EXPECT_EQ(stored.QuickLink().QLUrl(kSlot), m_pages.Url("/red"));
    }
    ASSERT_TRUE(PictureArrives());
    EXPECT_FALSE(data.QuickLink().QlPic(kSlot).isNull());
    EXPECT_EQ(m_tile->ql_Caption(), "Red page");
    QColor c = TileColour();
    EXPECT_GT(c.red(), 150) << c.name().toStdString();
    EXPECT_LT(c.green(), 80) << c.name().toStdString();
    EXPECT_TRUE(QFile::exists(shell::BrowsingData::QuickLinkPicFile(kSlot)));

    // The tile menu's edit row, then a page picked from the history.
    clock.SetCursor(layer->mapToGlobal(QPoint(300, 300)), layer);
    layer->aShowQMMenu(Picture(), kSlot, data.QuickLink().QLUrl(kSlot), data.QuickLink().QLTitle(kSlot));
    Advance(1000);
    imaging::PngImage* rows = Img("Qm_Up");
    clock.SetCursor(rows->mapToGlobal(QPoint(40, 12)), layer); // the pointer stays on the row
    Send(rows, QEvent::MouseMove, QPoint(40, 12));
    Click(rows, QPoint(40, 12));
    Advance(1000);
    ASSERT_TRUE(Shown("Qle_Bj")) << host->log.join(' ').toStdString(); // the page form opened the editor
    EXPECT_EQ(Box("Qle_Url")->Text(), m_pages.Url("/red"));
    OpenFully();
    lists::kHisList* row = layer->QlEditor().QleRows().front();
    ASSERT_EQ(row->Caption(), QStringLiteral("绿色页面"));
    Click(row->HitArea(), QPoint(120, 12));
    EXPECT_EQ(Box("Qle_Title")->Text(), QStringLiteral("绿色页面"));
    layer->setOKCommand();
    Advance(1000);
    ASSERT_TRUE(PictureArrives());
    {
        shell::BrowsingData stored;
        stored.QLoadQlmFile();
        EXPECT_EQ(stored.QuickLink().QLTitle(kSlot), QStringLiteral("绿色页面"));
        EXPECT_EQ(stored.QuickLink().QLUrl(kSlot), m_pages.Url("/green"));
        EXPECT_FALSE(stored.QuickLink().QlPic(kSlot).isNull());
    }
    EXPECT_EQ(m_tile->ql_Caption(), QStringLiteral("绿色页面"));
    c = TileColour();
    EXPECT_GT(c.green(), 150) << c.name().toStdString();
    EXPECT_LT(c.red(), 80) << c.name().toStdString();
}

TEST_F(QuickLinkRoad, DeleteRowEmptiesTheSlotAndItsThumbnail)
{
    data.QuickLink().SetQLTitle(kSlot, "x");
    data.QuickLink().SetQLUrl(kSlot, "http://x.cn/");
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    data.QuickLink().SetQlPic(kSlot, pic);
    ASSERT_TRUE(data.SaveQlThumbnail(kSlot));
    ASSERT_TRUE(data.QSaveQlmFile());
    EXPECT_FALSE(EmptyQuickLink(data, 9));
    EXPECT_TRUE(QFile::exists(shell::BrowsingData::QuickLinkPicFile(kSlot)));
    EXPECT_TRUE(EmptyQuickLink(data, kSlot));
    EXPECT_FALSE(QFile::exists(shell::BrowsingData::QuickLinkPicFile(kSlot)));
    shell::BrowsingData stored;
    stored.QLoadQlmFile();
    EXPECT_EQ(stored.QuickLink().QLUrl(kSlot), "");
    EXPECT_TRUE(stored.QuickLink().QlPic(kSlot).isNull());
    EXPECT_FALSE(StoreQuickLink(data, -1, "http://a.cn/", "a"));
}

} // namespace
} // namespace panels::test
