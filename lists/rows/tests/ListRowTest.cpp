/*
 * Builds history and suggestion rows, gives them texts, sizes and synthetic mouse input, and
 * compares label geometry, visibility, shading opacity and signals with what the row should show.
 * Expected text widths are measured in the labels' own font, so they follow the font in use. Fades
 * run on the fixture's stepped clock, which is why a test calls Settle before it reads an opacity.
 * A row that is not shown gets no resize event; there setURL triggers the layout, and tests about
 * resizing show the row first.
 */
#include "imaging/control/PngImagePropertyBag.h"
#include "lists/common/ListLook.h"
#include "lists/rows/kHisList.h"
#include "lists/rows/mURLList.h"
#include "lists/tests/ListFixture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <functional>

using lists::kHisList;
using lists::mURLList;

namespace {

class ListRowTest : public lists::test::ListTest
{
};

struct LayoutCase
{
    const char* name;
    QString title;
    QString url;
    // Row width from the title's and the address's natural widths.
    std::function<int(int tw, int uw)> width;
    bool urlShown;
    bool markerShown;
    bool titleCut; // else the address is the one cut (when there is a marker)
};

// Measures in the label's own font and not its current width, which may already be cut.
int TextWidth(const QLabel* label, const QString& text)
{
    return QFontMetrics(label->font()).horizontalAdvance(text);
}

// The layout rules over widths around the right margin: 44 px title left, 4 px between title and
// address, 24 px kept free at the right; the marker follows whichever text was cut.
TEST_F(ListRowTest, HistoryRowLayoutAroundTheRightMargin)
{
    // Widths are functions of the measured texts, so each case lands exactly on, or one pixel
    // short of, a limit. With tw 60 and uw 90 the first row is 44 + 60 + 4 + 90 + 24 = 222 px
    // wide, and the second is 221.
    const LayoutCase cases[] = {
        { "both fit, address ends exactly at the margin", "新闻首页", "http://a.example/",
            [](int tw, int uw) { return 44 + tw + 4 + uw + 24; }, true, false, false },
        { "address one pixel too long", "新闻首页", "http://a.example/",
            [](int tw, int uw) { return 44 + tw + 4 + uw + 24 - 1; }, true, true, false },
        { "title ends exactly at the margin: no room for the address", "新闻首页", "http://a.example/",
            [](int tw, int) { return 44 + tw + 24; }, true, true, false },
        { "title one pixel too long", "新闻首页", "http://a.example/",
            [](int tw, int) { return 44 + tw + 24 - 1; }, false, true, true },
        { "empty address with room", "新闻首页", "", [](int tw, int) { return 44 + tw + 100; }, true, false,
            false },
        { "row narrower than the title's left and the margin", "新闻首页", "x", [](int, int) { return 60; },
            false, true, true },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        kHisList row;
        const int tw = TextWidth(row.TitleLabel(), c.title);
        const int uw = TextWidth(row.UrlLabel(), c.url);
        const int sw = c.width(tw, uw);
        // The height of 50 is deliberately wrong: the layout has to bring the row back to 28.
        row.resize(sw, 50);
        // Title before address: setCaption does no layout, so the reverse order would leave the
        // row laid out for the old title.
        row.setCaption(c.title);
        row.setURL(c.url);

        EXPECT_EQ(row.height(), 28);
        EXPECT_EQ(row.Shading()->geometry(), QRect(0, 0, sw, 28));
        EXPECT_EQ(row.HitArea()->geometry(), QRect(0, 0, sw, 28));
        QLabel* title = row.TitleLabel();
        QLabel* url = row.UrlLabel();
        QLabel* more = row.MoreLabel();
        EXPECT_EQ(title->x(), 44);
        // The title is centred in the 28 px row: a label 16 px high sits at 14 - 8 = 6.
        EXPECT_EQ(title->y(), lists::RoundHalfEven(14.0 - title->height() / 2.0));
        // The row itself is never shown here, so isVisible would be false for every label;
        // isVisibleTo asks whether a label would show along with its row.
        EXPECT_EQ(url->isVisibleTo(&row), c.urlShown);
        EXPECT_EQ(more->isVisibleTo(&row), c.markerShown);
        EXPECT_EQ(more->y(), 4);
        if (c.urlShown) {
            EXPECT_EQ(url->x(), 44 + title->width() + 4);
            EXPECT_EQ(url->y(), title->y());
        }
        if (!c.markerShown)
            continue;
        if (c.titleCut) {
            // One pixel too long gives tw - 1. The 60 px row gives 60 - 44 - 24 = -8, so the title
            // keeps its natural width and the marker follows it.
            const int expected = sw - 44 - 24 >= 0 ? sw - 44 - 24 : tw; // a negative width is refused
            EXPECT_EQ(title->width(), expected);
            EXPECT_EQ(more->x(), 44 + title->width());
            EXPECT_EQ(more->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        } else {
            // When the title ends at the margin, the address starts at 48 + tw in a row of 68 +
            // tw, which leaves 20 - 24 = -4 px. The width stops at 0, and the marker stands where
            // the address would begin.
            EXPECT_EQ(url->width(), qMax(0, sw - url->x() - 24));
            EXPECT_EQ(more->x(), url->x() + url->width());
            EXPECT_EQ(more->palette().color(QPalette::WindowText), QColor(192, 192, 192));
        }
    }
}

TEST_F(ListRowTest, OnlyTheAddressLaysTheRowOut)
{
    kHisList row;
    row.resize(200, 28);
    row.setCaption(QStringLiteral("短"));
    row.setURL(QStringLiteral("u"));
    ASSERT_FALSE(row.MoreLabel()->isVisibleTo(&row));

    // A long title alone runs past the margin without a marker...
    const QString longTitle = QStringLiteral("一个非常非常非常非常非常非常长的标题");
    // The row is 200 px wide, so the title has 200 - 44 - 24 = 132 px before the margin; this text
    // needs more.
    row.setCaption(longTitle);
    EXPECT_FALSE(row.MoreLabel()->isVisibleTo(&row));
    EXPECT_EQ(row.TitleLabel()->width(), TextWidth(row.TitleLabel(), longTitle));
    // ...until the address is set again.
    row.setURL(QStringLiteral("u"));
    EXPECT_TRUE(row.MoreLabel()->isVisibleTo(&row));
    EXPECT_FALSE(row.UrlLabel()->isVisibleTo(&row));
    EXPECT_EQ(row.TitleLabel()->width(), 200 - 44 - 24);
}

TEST_F(ListRowTest, PressAndReleaseShadeThroughTwentyBackToZero)
{
    auto host = std::make_unique<QWidget>();
    host->resize(300, 40);
    // The host owns the row and deletes it, so the row needs no delete of its own.
    auto* row = new kHisList(host.get());
    row->resize(248, 28);
    host->show();
    QSignalSpy down(row, &kHisList::MouseDown);
    QSignalSpy up(row, &kHisList::MouseUp);
    QSignalSpy click(row, &kHisList::Click);

    // Hover also moves the stepped clock's cursor onto the hit area; with the move event alone,
    // the next hover check would find the pointer elsewhere.
    Hover(row->HitArea(), QPoint(60, 10));
    Settle();
    EXPECT_EQ(row->Shading()->Opacity(), 10);

    lists::test::SendMouse(
        row->HitArea(), QEvent::MouseButtonPress, QPointF(60, 10), Qt::LeftButton, Qt::LeftButton);
    Settle();
    EXPECT_EQ(row->Shading()->Opacity(), 20);
    ASSERT_EQ(down.count(), 1);
    // Argument 0 is the button, 1 for the left one; argument 3, read next, is Y.
    EXPECT_EQ(down.at(0).at(0).value<qint16>(), 1);
    EXPECT_FLOAT_EQ(down.at(0).at(3).toFloat(), 10.0f); // pixels, the row's own unit

    lists::test::SendMouse(
        row->HitArea(), QEvent::MouseButtonRelease, QPointF(60, 10), Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(row->Shading()->Opacity(), 0); // back to 0 although the pointer is still there
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(click.count(), 1);
}

TEST_F(ListRowTest, SuggestionRowKeyboardHighlightAndReleaseOrder)
{
    auto host = std::make_unique<QWidget>();
    host->resize(300, 40);
    auto* row = new mURLList(host.get());
    row->resize(248, 28);
    host->show();
    EXPECT_EQ(row->TitleLabel()->x(), 16);

    // All three signals write to one list, because separate spies would count them but not show
    // their order.
    QStringList order;
    QObject::connect(row, &mURLList::iMouseEnter, [&] { order << "enter"; });
    QObject::connect(row, &mURLList::iMouseExit, [&] { order << "exit"; });
    QObject::connect(row, &mURLList::MouseUp, [&] { order << "up"; });

    row->SetEnter(true);
    Settle();
    EXPECT_EQ(row->Shading()->Opacity(), 10);
    row->SetEnter(false);
    Settle();
    EXPECT_EQ(row->Shading()->Opacity(), 0);

    // No hover comes before this click, so the press itself has to start the hover look.
    lists::test::ClickAt(row->HitArea(), QPointF(50, 10));
    // The first enter and exit come from SetEnter. The click adds the other three: the hover look
    // ends before MouseUp is passed on, so a host handling "up" has already seen "exit".
    EXPECT_EQ(order, (QStringList { "enter", "exit", "enter", "exit", "up" }));
}

TEST_F(ListRowTest, RowWorksOnFullTextsAfterWidening)
{
    kHisList row;
    row.resize(120, 28);
    row.show(); // a shown row lays itself out on every size change
    row.setCaption(QStringLiteral("搜索建议标题"));
    row.setURL(QStringLiteral("http://www.example.com/a/long/path"));
    ASSERT_TRUE(row.MoreLabel()->isVisibleTo(&row));
    // The title is cut to 52 px, which leaves no room for the address.
    ASSERT_EQ(row.TitleLabel()->width(), 120 - 44 - 24);

    row.resize(900, 28);
    // The widths are compared with the full stored texts, so a layout that measured its own
    // shortened labels would fail here.
    EXPECT_EQ(row.TitleLabel()->width(), TextWidth(row.TitleLabel(), row.Caption()));
    EXPECT_TRUE(row.UrlLabel()->isVisibleTo(&row));
    EXPECT_EQ(row.UrlLabel()->width(), TextWidth(row.UrlLabel(), row.URL()));
    EXPECT_FALSE(row.MoreLabel()->isVisibleTo(&row));
}

// A row laid out again at the same width (every size change does it) keeps its cut and its
// marker; a cut label must not count as fitting because it now ends at the margin.
TEST_F(ListRowTest, RepeatedLayoutKeepsTheMarker)
{
    kHisList row;
    row.resize(200, 28);
    row.show();
    row.setCaption(QStringLiteral("短标题"));
    row.setURL(QStringLiteral("http://www.example.com/a/long/path"));
    ASSERT_TRUE(row.MoreLabel()->isVisibleTo(&row));
    const QRect cut = row.UrlLabel()->geometry();
    // First the same width again, then one pixel wider and back, so the cut must not depend on the
    // previous layout.
    row.doHisListResize();
    row.resize(201, 28);
    row.resize(200, 28);
    EXPECT_TRUE(row.MoreLabel()->isVisibleTo(&row));
    EXPECT_EQ(row.UrlLabel()->geometry(), cut);
    // QRect::right() is x + width - 1, so the marker starts on the first pixel after the address.
    EXPECT_EQ(row.MoreLabel()->x(), cut.right() + 1);
}

TEST_F(ListRowTest, StoredPropertiesAndChangeMarks)
{
    kHisList row;
    QSignalSpy changed(&row, &kHisList::PropertyChanged);
    // An empty store yields the defaults, and reading them must not count as a change.
    imaging::PngImagePropertyStore empty;
    row.ReadProperties(empty);
    EXPECT_EQ(row.Caption(), QStringLiteral("标题"));
    EXPECT_EQ(row.URL(), QStringLiteral("URL"));
    EXPECT_EQ(changed.count(), 0);

    imaging::PngImagePropertyStore out;
    row.WriteProperties(out);
    EXPECT_EQ(out.Count(), 0); // defaults are not written

    imaging::PngImagePropertyStore bag;
    // The keys differ in case from "Caption" and "Url" on purpose: reading has to find them all
    // the same.
    bag.Set(QStringLiteral("CAPTION"), QStringLiteral("首页"));
    bag.Set(QStringLiteral("url"), QStringLiteral("http://h/"));
    row.ReadProperties(bag);
    EXPECT_EQ(row.Caption(), QStringLiteral("首页"));
    EXPECT_EQ(row.URL(), QStringLiteral("http://h/"));

    row.setCaption(QStringLiteral("a"));
    row.setURL(QStringLiteral("b"));
    // Exactly two signals, one for each setter; neither ReadProperties call above has added any.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Caption"));
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("Url"));
    row.WriteProperties(out);
    EXPECT_EQ(out.Value(QStringLiteral("Caption")).toString(), QStringLiteral("a"));
    EXPECT_EQ(out.Value(QStringLiteral("Url")).toString(), QStringLiteral("b"));
}

} // namespace

// A row of a window not yet on view (the app manager's list is made hidden at the start) holds
// no shading pixels; the first show makes the row kind's shading.
TEST_F(ListRowTest, ShadingIsMadeWhenTheRowIsFirstOnView)
{
    // The expected picture width tells the two kinds apart, so a row that loaded the other kind's
    // shading would fail.
    struct Case
    {
        const char* name;
        std::function<lists::ListRow*(QWidget*)> make;
        int pictureWidth;
    } cases[] = {
        { "history", [](QWidget* host) -> lists::ListRow* { return new kHisList(host); }, 213 },
        { "suggestion", [](QWidget* host) -> lists::ListRow* { return new mURLList(host); }, 4000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_unique<QWidget>();
        host->resize(300, 40);
        lists::ListRow* row = c.make(host.get());
        row->resize(248, 28);
        // Having a size is not enough to load the picture; a handle of 0 means there is none yet.
        EXPECT_EQ(row->Shading()->SourceImage().handle(), 0u);
        host->show();
        // Stops here if there is no picture, since its width would then mean nothing.
        ASSERT_NE(row->Shading()->SourceImage().handle(), 0u);
        EXPECT_EQ(row->Shading()->SourceImage().Width(), c.pictureWidth);
    }
}
