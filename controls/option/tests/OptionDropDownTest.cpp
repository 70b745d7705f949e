// Where a choice row's list opens: below the row's box, over nothing above the row.

#include "controls/option/mOptBtn.h"

#include "controls/common/tests/ControlsTestKit.h"
#include "resources/Resources.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest/QTest>

using namespace controls;
using namespace controls::test;

namespace {

class OptionDropDownTest : public ClockTest
{
};

// Opens the list with the first, the middle and the last entry chosen, since some Qt styles lay
// the chosen entry over the box, which would push the list further up for later entries.
TEST_F(OptionDropDownTest, TheListOpensBelowItsBoxWhicheverEntryIsChosen)
{
    InitVeltranaResources();
    QWidget window;
    window.resize(640, 300);
    auto* above = new mOptBtn(&window);
    above->setGeometry(0, 0, 600, 69);
    above->SetaCaption("主页");
    auto* row = new mOptBtn(&window);
    row->setGeometry(0, 69, 600, 69);
    row->SetaCaption("搜索引擎");
    for (const char* name : {"百度搜索", "雅虎搜索", "必应搜索", "360搜索", "谷歌搜索"})
        row->AddComboBox(QString::fromUtf8(name));
    row->SetaValue(2);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int rowTop = row->mapToGlobal(QPoint(0, 0)).y();
    QComboBox* combo = row->ComboBox();
    // The box is hidden but has its place from the layout, so its lower edge can still be mapped
    // to the screen.
    const int boxBottom = combo->mapToGlobal(QPoint(0, combo->height())).y();
    for (const char* chosen : {"百度搜索", "必应搜索", "谷歌搜索"}) {
        SCOPED_TRACE(chosen);
        row->SetaReValue(QString::fromUtf8(chosen));
        // The popup is opened without RowClick, which would otherwise carry the value into the
        // list's selection.
        combo->setCurrentText(QString::fromUtf8(chosen));
        combo->showPopup();
        QTRY_VERIFY(row->ListOpen());
        // The view sits inside the popup's own window, whose geometry is in screen coordinates
        // like rowTop.
        const QRect list = combo->view()->window()->geometry();
        EXPECT_GE(list.top(), rowTop) << "the list covers the row above: its top " << list.top() << ", the row's " << rowTop;
        EXPECT_GE(list.top(), boxBottom - 2) << "the list opens over its own box";
        combo->hidePopup();
        QTRY_VERIFY(!row->ListOpen());
    }
}

} // namespace
