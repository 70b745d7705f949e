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
    Press(&combo, { 100, 14 });
    QTRY_VERIFY(!combo.ListOpen());
    Press(&combo, combo.ButtonRect().center());
    QTRY_VERIFY(combo.ListOpen());
    EXPECT_EQ(combo.ButtonPicture(), 0); // the pressed picture returned to normal
    QAbstractItemView* list = combo.InnerList()->view();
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
