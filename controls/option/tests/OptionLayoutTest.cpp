#include "controls/option/OptionLayout.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {

OptionLayoutInput Row(bool chevron, bool tip)
{
    OptionLayoutInput in;
    in.width = 600;
    in.height = 69;
    in.chevronVisible = chevron;
    in.value = QSizeF(40, 17);
    in.title = QSizeF(80, 21);
    in.tipEmpty = !tip;
    return in;
}

} // namespace

TEST(OptionLayoutTest, ValueAreaAndChevron)
{
    const auto cmd = LayoutOptionRow(Row(true, false));
    EXPECT_DOUBLE_EQ(cmd.chevron.x(), 600 - 20 - 16); // right edge 16 px in
    EXPECT_DOUBLE_EQ(cmd.chevron.y(), 69 / 2.0 - 15);
    EXPECT_DOUBLE_EQ(cmd.value.x() + 40, cmd.chevron.x()); // text ends where the chevron begins
    EXPECT_DOUBLE_EQ(cmd.value.y(), 34.5 - 8.5);

    const auto other = LayoutOptionRow(Row(false, false));
    EXPECT_DOUBLE_EQ(other.value.x() + 40, 600 - 16);
    // The highlight starts 16 px left of the value text and ends 2 px beyond the row.
    EXPECT_DOUBLE_EQ(other.editWidth, 74);
    EXPECT_DOUBLE_EQ(other.editLeft, other.value.x() - 16);
    EXPECT_DOUBLE_EQ(other.editLeft + other.editWidth, 602);
    // Widgets end on the value text's right edge, centred vertically.
    EXPECT_DOUBLE_EQ(other.textBox.x() + 173, 584);
    EXPECT_DOUBLE_EQ(other.textBox.y(), 34.5 - 17.5);
    EXPECT_DOUBLE_EQ(other.switchBox.x() + 65, 584);
    EXPECT_DOUBLE_EQ(other.switchBox.y(), 34.5 - 12.5);
    EXPECT_DOUBLE_EQ(other.comboBox.x() + 157, 584);
    // The separator keeps its left end and mirrors it on the right, on the last row.
    EXPECT_DOUBLE_EQ(other.lineY, 68);
    EXPECT_DOUBLE_EQ(other.lineLeft, 4);
    EXPECT_DOUBLE_EQ(other.lineRight, 596);
}

TEST(OptionLayoutTest, TitleCentredWithoutTipAndRaisedWithOne)
{
    const auto plain = LayoutOptionRow(Row(false, false));
    EXPECT_DOUBLE_EQ(plain.titleTop, 34.5 - 10.5);
    EXPECT_FALSE(plain.tipTop.has_value());
    const auto tipped = LayoutOptionRow(Row(false, true));
    EXPECT_DOUBLE_EQ(tipped.titleTop, 69 * 0.17);
    EXPECT_DOUBLE_EQ(*tipped.tipTop, 69 * 0.17 + 24);
}

TEST(OptionLayoutTest, SwitchValueTexts)
{
    EXPECT_EQ(SwitchValueText(true), "开");
    EXPECT_EQ(SwitchValueText(false), "关");
    EXPECT_EQ(SwitchSideForValue("开"), std::optional<bool>(true));
    EXPECT_EQ(SwitchSideForValue("关"), std::optional<bool>(false));
    EXPECT_FALSE(SwitchSideForValue("on").has_value());
}
