/*
 * Checks the list model directly, without a widget: splitting, adding, moving codes, searching,
 * the list file and the size rules. Tagged builds its model through AddItem, so the tests that use
 * it start with the last item selected. Events counts the callbacks from the moment it is
 * attached.
 */
#include "controls/combo/ComboModel.h"

#include "platform/TextFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace controls;

namespace {

struct Events
{
    int picks = 0;
    int changes = 0;
    void Attach(ComboModel& m)
    {
        // The callbacks hold this, so the Events object must stay in place for as long as the
        // model can raise them.
        m.onPick = [this] { ++picks; };
        m.onChange = [this] { ++changes; };
    }
};

ComboModel Tagged(std::initializer_list<const char*> items)
{
    ComboModel m;
    m.SetTagMode(true);
    for (const char* i : items) {
        QString s = QString::fromUtf8(i);
        m.AddItem(s);
    }
    return m;
}

} // namespace

TEST(ComboModelTest, SplitTagItemCases)
{
    struct Case
    {
        QString item;
        bool split;
        QString cleaned;
        QString code;
        QString text;
    } cases[] = {
        { "  12 = Beijing  ", true, "12 = Beijing", "12", "Beijing" },
        { "a=b=c", true, "a=b=c", "a", "b=c" },
        { "=a=b", false, "a=b", "a=b", "a=b" },
        { "ab=", false, "ab", "ab", "ab" },
        { "=", false, "", "", "" },
        { "Beijing", false, "Beijing", "Beijing", "Beijing" },
    };
    for (Case c : cases) {
        // SplitTagItem writes the cleaned text back, so it gets a copy and c.item stays intact for
        // the failure messages.
        QString item = c.item, code, text;
        EXPECT_EQ(ComboModel::SplitTagItem(item, &code, &text), c.split) << c.item.toStdString();
        EXPECT_EQ(item, c.cleaned) << c.item.toStdString();
        EXPECT_EQ(code, c.code) << c.item.toStdString();
        EXPECT_EQ(text, c.text) << c.item.toStdString();
    }
}

TEST(ComboModelTest, AddingInTagModeAndPlain)
{
    ComboModel m;
    Events ev;
    ev.Attach(m);
    m.SetTagMode(true);
    QString item = "1=Beijing";
    m.AddItem(item);
    EXPECT_EQ(m.Entries(), QStringList { "Beijing" });
    EXPECT_EQ(m.ShownText(), "Beijing");
    EXPECT_EQ(m.GetTagCode(), "1");
    EXPECT_EQ(m.GetItem(), "1=Beijing");
    // The first add moves the selection from -1 to 0, which is one pick; the next add moves it to
    // 1 and makes the second.
    EXPECT_EQ(ev.picks, 1);
    item = "Shanghai";
    m.AddItem(item);
    // An item without "=" serves as its own code and text.
    EXPECT_EQ(m.GetTagCode(), "Shanghai");
    EXPECT_EQ(ev.picks, 2);
    item = "  ";
    EXPECT_FALSE(m.AddItem(item)); // nothing added
    EXPECT_EQ(m.ListCount(), 2);

    ComboModel plain;
    item = "x=y";
    plain.AddItem(item);
    // Outside tag mode the "=" is ordinary text and no code is stored.
    EXPECT_EQ(plain.Entries(), QStringList { "x=y" });
    EXPECT_EQ(plain.GetItem(0), "x=y");
    EXPECT_EQ(plain.GetTagCode(), "");
}

TEST(ComboModelTest, InsertAndRemoveMoveTheCodes)
{
    ComboModel m = Tagged({ "a=A", "b=B", "c=C", "d=D", "e=E" });
    EXPECT_EQ(m.HighestSlot(), 4);
    EXPECT_TRUE(m.RemoveItem(2));
    EXPECT_EQ(m.Entries(), (QStringList { "A", "B", "D", "E" }));
    EXPECT_EQ(m.Code(2), "d");
    EXPECT_EQ(m.Code(3), "e");
    EXPECT_EQ(m.HighestSlot(), 4); // not lowered
    EXPECT_FALSE(m.RemoveItem(10)); // beyond the last entry: nothing changes
    EXPECT_EQ(m.Code(2), "d");

    QString item = "x=X";
    // Slots 1 to 4 move to 2 to 5 and "x" takes slot 1. The highest slot was still 4 after the
    // removal, so it becomes 5.
    m.AddItem(item, 1);
    EXPECT_EQ(m.Entries(), (QStringList { "A", "X", "B", "D", "E" }));
    EXPECT_EQ(m.Code(1), "x");
    EXPECT_EQ(m.Code(2), "b");
    EXPECT_EQ(m.ListIndex(), 1);
    EXPECT_EQ(m.HighestSlot(), 5);
    item = "y=Y";
    m.AddItem(item, -3); // negative: at 0
    EXPECT_EQ(m.Entries().first(), "Y");
    item = "z=Z";
    m.AddItem(item, 99); // beyond the last entry: appended
    EXPECT_EQ(m.Entries().last(), "Z");
    // Six entries stand before this add, so "z=Z" lands at index 6, and its code in slot 6.
    EXPECT_EQ(m.GetItem(6), "z=Z");

    item = "q=Q";
    m.UpdateItem(item, 0);
    EXPECT_EQ(m.GetItem(0), "q=Q");
    m.UpdateItem(item, 40); // outside the list
    EXPECT_EQ(m.ListCount(), 7);
}

TEST(ComboModelTest, EntriesFrom100OnHaveNoCode)
{
    ComboModel m;
    m.SetTagMode(true);
    // Entries 0 to 99 fill the code table; entry 100 is the first without a slot.
    for (int i = 0; i < 101; ++i) {
        QString item = QString("k%1=v%1").arg(i);
        m.AddItem(item);
    }
    EXPECT_EQ(m.ListCount(), 101);
    EXPECT_EQ(m.GetItem(100), "v100");
    EXPECT_EQ(m.GetItem(99), "k99=v99");
    EXPECT_TRUE(m.FileText().endsWith("k99=v99\r\nv100\r\n"));
    int start = 0;
    // The code "k100" was split off but not stored, so the search misses and clears both the
    // selection and the shown text.
    EXPECT_FALSE(m.SetTagCode("k100", start));
    EXPECT_EQ(m.ListIndex(), -1);
    EXPECT_EQ(m.ShownText(), "");
    EXPECT_EQ(m.GetTagCode(), "");
}

TEST(ComboModelTest, CodeSearchIsCaseBlindAndCyclic)
{
    // Both codes match "ab" in any case, so only the start index decides which entry is found.
    ComboModel m = Tagged({ "AB=first", "ab=second" });
    Events ev;
    ev.Attach(m);
    int start = 0;
    // The blanks around the code are trimmed before comparing.
    EXPECT_TRUE(m.SetTagCode(" ab ", start));
    EXPECT_EQ(m.ListIndex(), 0);
    EXPECT_EQ(start, 1);
    EXPECT_TRUE(m.SetTagCode("ab", start));
    EXPECT_EQ(m.ListIndex(), 1);
    EXPECT_EQ(m.ShownText(), "second");
    EXPECT_EQ(start, 0);
    EXPECT_TRUE(m.SetTagCode("ab", start));
    EXPECT_EQ(m.ListIndex(), 0);
    // Tagged left entry 1 selected, so the matches at 0, 1 and 0 each move the selection and count
    // as a pick.
    EXPECT_EQ(ev.picks, 3);
    int keep = 1;
    // An empty code matches nothing: the selection is cleared and the start index stays as passed.
    EXPECT_FALSE(m.SetTagCode("", keep));
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(m.ListIndex(), -1);
}

TEST(ComboModelTest, ClearKeepsTextAndCodesAndResetsTheHighestSlot)
{
    ComboModel m = Tagged({ "a=A", "b=B" });
    m.Clear();
    EXPECT_EQ(m.ListCount(), 0);
    // "B" was added last and so was selected and shown; clearing the list does not refresh the
    // text.
    EXPECT_EQ(m.ShownText(), "B");
    EXPECT_EQ(m.Code(1), "b");
    EXPECT_EQ(m.HighestSlot(), 0);
}

TEST(ComboModelTest, ListFileReading)
{
    // Besides the entries, the cases cover the mode taken from the first entry line, a last line
    // without a line end, and a cut at 80 characters.
    struct Case
    {
        const char* name;
        QString text;
        bool ok;
        bool tag;
        QStringList entries;
        QStringList codes;
    } cases[] = {
        { "comments and a short line first", ";comment\r\nx\r\nk1=A1\r\nk2=B2\r\n", true, true,
            { "A1", "B2" }, { "k1", "k2" } },
        { "first line without =", "plain\r\nk=v\r\n;c\r\n   \r\nlast", true, false,
            { "plain", "k=v", "last" }, {} },
        { "LF-only lines are one line", "ab\ncd\nef\n", true, false, { "abcdef" }, {} },
        { "no entry line", ";only\r\nx\r\n\r\n", false, false, { "old" }, {} },
        { "long lines are cut", QString(100, 'w') + "\r\n", true, false, { QString(80, 'w') }, {} },
    };
    for (const Case& c : cases) {
        ComboModel m;
        QString old = "old";
        // The earlier entry shows whether a load replaces the list or, when no entry line is
        // found, leaves it alone.
        m.AddItem(old);
        EXPECT_EQ(m.LoadFileText(c.text), c.ok) << c.name;
        EXPECT_EQ(m.TagMode(), c.tag) << c.name;
        EXPECT_EQ(m.Entries(), c.entries) << c.name;
        for (int i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(m.Code(i), c.codes[i]) << c.name;
    }
}

TEST(ComboModelTest, ListFileRoundTripAndDefaultName)
{
    QTemporaryDir dir;
    ComboModel m = Tagged({ "1=北京", "2=上海" });
    // The folder's trailing slash is stripped before the default name is added, so the path has a
    // single one.
    const QString path = ComboModel::ListFilePath("", dir.path() + "/");
    EXPECT_EQ(path, dir.path() + "/Combo.Txt");
    ASSERT_TRUE(m.SaveToFile(path));
    EXPECT_EQ(platform::ReadAnsiFile(path), "1=北京\r\n2=上海\r\n");
    // This model starts in plain mode; the "=" in the file's first line switches it to tag mode.
    ComboModel back;
    EXPECT_TRUE(back.LoadedFromFile(path));
    EXPECT_TRUE(back.TagMode());
    EXPECT_EQ(back.Entries(), (QStringList { "北京", "上海" }));
    EXPECT_FALSE(back.LoadedFromFile(dir.path() + "/missing.txt"));
    // A given name is trimmed and used in place of the program folder and default name.
    EXPECT_EQ(ComboModel::ListFilePath("  /x/list.txt ", "/p/"), "/x/list.txt");
}

TEST(ComboModelTest, SizeSnapping)
{
    EXPECT_EQ(ComboModel::SnapSizeTwips({ 3000, 300 }), QSize(3000, 440));
    EXPECT_EQ(ComboModel::SnapSizeTwips({ 3000, 150 }), QSize(3000, 10));
    EXPECT_EQ(ComboModel::SnapSizeTwips({ 100, 440 }), QSize(400, 440));
    // 220 is the lowest height that snaps to 440.
    EXPECT_EQ(ComboModel::SnapSizeTwips({ 3000, 220 }), QSize(3000, 440));
    EXPECT_EQ(ComboModel::SnapSizeTwips({ 3000, 9000 }), QSize(3000, 440));
}
