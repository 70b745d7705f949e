#include "controls/combo/Combo.h"

#include "controls/common/tests/ControlsTestKit.h"
#include "imaging/control/PngImagePropertyBag.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace controls;
using namespace controls::test;

TEST(ComboTest, FolderChooserAsTheBookmarkCardUsesIt)
{
    QWidget window;
    window.resize(300, 200);
    Combo combo(&window);
    combo.SetSizeTwips(3000, 440);
    combo.SetEnabled(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList seen;
    QObject::connect(&combo, &Combo::Click, [&] { seen << "click:" + combo.Text(); });
    QSignalSpy cb(&combo, &Combo::CbClick);
    combo.Clear();
    combo.AddItem("书签目录");
    combo.AddItem("工作");
    combo.AddItem("创建新目录...");
    EXPECT_EQ(seen.last(), "click:创建新目录...");
    EXPECT_EQ(cb.count(), 3);
    EXPECT_EQ(combo.InnerList()->count(), 3);
    combo.SetText("工作");
    EXPECT_EQ(combo.Text(), "工作");

    // A press on the face opens the list, a second one closes it; a pick is a click.
    Press(&combo, { 100, 14 });
    QTRY_VERIFY(combo.ListOpen());
    QAbstractItemView* list = combo.InnerList()->view();
    // It opens on the entry the face shows, not on the last one added.
    EXPECT_EQ(list->currentIndex().row(), 1);
    // The list drops below the face, also with the second entry chosen: it covers neither the
    // face nor what stands above it.
    const int faceBottom = combo.mapToGlobal(QPoint(0, combo.height())).y();
    EXPECT_GE(list->window()->geometry().top(), faceBottom - 1)
        << list->window()->geometry().top() << " " << combo.mapToGlobal(QPoint(0, 0)).y();
    // The open list takes the pointer: the release of the press that dropped it, over the face,
    // reaches the list's window and leaves the list open; a later one there closes it.
    QWidget* dropped = list->window();
    Release(dropped, dropped->mapFromGlobal(combo.mapToGlobal(QPoint(100, 14))));
    EXPECT_TRUE(combo.ListOpen());
    Release(dropped, dropped->mapFromGlobal(combo.mapToGlobal(QPoint(100, 14))));
    QTRY_VERIFY(!combo.ListOpen());
    Press(&combo, { 100, 14 });
    QTRY_VERIFY(combo.ListOpen());
    Press(&combo, { 100, 14 });
    QTRY_VERIFY(!combo.ListOpen());
    Press(&combo, combo.ButtonRect().center());
    QTRY_VERIFY(combo.ListOpen());
    EXPECT_EQ(combo.ButtonPicture(), 0); // the pressed picture returned to normal
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!combo.ListOpen());
    EXPECT_EQ(combo.Text(), "书签目录");
    EXPECT_EQ(seen.last(), "click:书签目录");
    EXPECT_EQ(cb.count(), 4);
}

TEST(ComboTest, SizeSnapsInTwips)
{
    Combo combo;
    combo.SetSizeTwips(100, 300);
    EXPECT_EQ(combo.SizeTwips(), QSize(400, 440));
    combo.SetSizeTwips(3000, 150);
    EXPECT_EQ(combo.SizeTwips(), QSize(3000, 10));
    combo.show(); // a shown widget gets its resize at once
    combo.resize(200, 20); // pixels from a host: 300 twips high
    EXPECT_EQ(combo.SizeTwips(), QSize(3000, 440));
    EXPECT_EQ(combo.height(), 29);
}

TEST(ComboTest, PropertiesAndEnabledLook)
{
    Combo combo;
    EXPECT_FALSE(combo.Enabled());
    EXPECT_EQ(combo.ButtonPicture(), 0);
    combo.SetEnabled(false);
    EXPECT_EQ(combo.ButtonPicture(), 3);
    combo.SetEnabled(true);
    EXPECT_EQ(combo.ButtonPicture(), 0);

    imaging::PngImagePropertyStore bag;
    bag.Set("tagcode", true);
    bag.Set("text", "北京");
    bag.Set("enabled", true);
    Combo loaded;
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.TagCode());
    EXPECT_EQ(loaded.Text(), "北京");
    EXPECT_EQ(loaded.FontName(), "微软雅黑");
    imaging::PngImagePropertyStore out;
    loaded.WriteProperties(out);
    EXPECT_EQ(out.Count(), 3);
    EXPECT_EQ(out.Value("Text").toString(), "北京");
}

// A press on the text label is a click of the control (and drops the list); a disabled label
// reports nothing, though the list still drops.
TEST(ComboTest, LabelPressClicksOnlyWhileEnabled)
{
    QWidget window;
    window.resize(300, 200);
    Combo combo(&window);
    combo.SetSizeTwips(3000, 440);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo.AddItem("书签目录");
    QSignalSpy clicks(&combo, &Combo::Click);
    QSignalSpy downs(&combo, &Combo::MouseDown);
    const QPoint label = combo.LabelRect().center();

    Press(&combo, label);
    QTRY_VERIFY(combo.ListOpen());
    EXPECT_EQ(clicks.count(), 0) << "disabled";
    EXPECT_EQ(downs.count(), 0);
    combo.InnerList()->hidePopup();
    QTRY_VERIFY(!combo.ListOpen());

    combo.SetEnabled(true);
    Press(&combo, label);
    QTRY_VERIFY(combo.ListOpen());
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
    combo.InnerList()->hidePopup();
    QTRY_VERIFY(!combo.ListOpen());
    // The drop button opens the list without a click.
    Press(&combo, combo.ButtonRect().center());
    QTRY_VERIFY(combo.ListOpen());
    EXPECT_EQ(clicks.count(), 1);
    combo.InnerList()->hidePopup();
}

// Every key reaches the host with its classic key number, not only the letters.
TEST(ComboTest, KeyEventsCarryTheClassicNumberOfEveryKey)
{
    Combo combo;
    qint16 down = -1, up = -1, shiftDown = -1;
    QObject::connect(&combo, &Combo::KeyDown, [&](qint16& code, qint16& shift) {
        down = code;
        shiftDown = shift;
    });
    QObject::connect(&combo, &Combo::KeyUp, [&](qint16& code, qint16&) { up = code; });
    const struct {
        int key;
        qint16 code;
    } keys[] = { { Qt::Key_A, 65 }, { Qt::Key_7, 55 }, { Qt::Key_Return, 13 }, { Qt::Key_Down, 40 },
        { Qt::Key_F1, 112 }, { Qt::Key_Escape, 27 }, { Qt::Key_Space, 32 }, { Qt::Key_Delete, 46 } };
    for (const auto& k : keys) {
        down = up = -1;
        Key(&combo, QEvent::KeyPress, k.key);
        Key(&combo, QEvent::KeyRelease, k.key);
        EXPECT_EQ(down, k.code) << k.key;
        EXPECT_EQ(up, k.code) << k.key;
        EXPECT_EQ(shiftDown, 0);
    }
}
