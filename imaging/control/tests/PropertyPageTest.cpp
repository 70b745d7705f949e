// The design-time page "Image Source": icon-size list, format text, apply and clear.

#include "imaging/control/ppgSourceImage.h"
#include "imaging/control/tests/ControlFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>

namespace imaging::test {
namespace {

// An icon file whose entries are PNG pictures of the given sizes.
QByteArray IconFile(const QList<int>& sizes)
{
    // The pictures are encoded first because the directory, which comes before them in the file,
    // has to state their sizes and offsets.
    QList<QByteArray> pngs;
    for (int s : sizes)
        pngs << PngBytes(Solid(s, s, QColor(0, 128, 255, 200)));
    QByteArray out;
    // Icon files store numbers with the low byte first, so the bytes are written one by one and do
    // not depend on the machine's own order.
    auto put16 = [&](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    // The header: a reserved 0, type 1 for an icon, then the number of entries.
    put16(0);
    put16(1);
    put16(quint16(sizes.size()));
    // The picture data begins after the 6-byte header and 16 bytes for each entry. With two
    // entries the first picture is at 6 + 32 = 38.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        // Width and height have one byte each. A size of 256 becomes 0, which is how the format
        // writes 256.
        out.append(char(sizes[i] & 0xFF)).append(char(sizes[i] & 0xFF)).append(char(0)).append(char(0));
        put16(1);
        put16(32);
        put32(quint32(pngs[i].size()));
        put32(offset);
        offset += quint32(pngs[i].size());
    }
    // Same order as the directory, or the offsets written there would point at the wrong picture.
    for (const QByteArray& p : pngs)
        out.append(p);
    return out;
}

// An entry's size and colour depth, with the exact text the list must show for it.
struct EntryCase
{
    const char* name;
    qint32 w, h, depth;
    const char* text;
};

class EntryText : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(EntryText, ReadsAsTheListShowsIt)
{
    EXPECT_EQ(ppgSourceImage::IconEntryText(GetParam().w, GetParam().h, GetParam().depth),
        QString::fromLatin1(GetParam().text));
}

// Width and height are padded to three digits. Depths up to 8 bits give the number of colours, 2
// to the power of the depth; deeper ones give a name.
INSTANTIATE_TEST_SUITE_P(Depths, EntryText,
    ::testing::Values(EntryCase { "mono", 16, 16, 1, "016x016 {1 bit, 2 colors}" },
        EntryCase { "sixteen", 32, 32, 4, "032x032 {4 bit, 16 colors}" },
        EntryCase { "palette", 48, 48, 8, "048x048 {8 bit, 256 colors}" },
        EntryCase { "high", 24, 24, 16, "024x024 {16 bit, High Color}" },
        EntryCase { "true", 64, 64, 24, "064x064 {24 bit, True Color}" },
        EntryCase { "alpha", 256, 256, 32, "256x256 {32 bit, True Color Alpha}" }),
    [](const auto& info) { return std::string(info.param.name); });

class PropertyPageTest : public ControlTest
{
};

TEST_F(PropertyPageTest, FilterListsTiffOnlyWithTheLayer)
{
    const QString with = ppgSourceImage::ImageFileFilter(true);
    const QString without = ppgSourceImage::ImageFileFilter(false);
    EXPECT_TRUE(with.startsWith(
        QStringLiteral("Image Files (*gif *.bmp *.jpg *.jpeg *.ico *.cur *.wmf *.emf *.png *.tiff)")));
    EXPECT_TRUE(with.contains(QStringLiteral(";;Tiff (*.tiff);;All Files (*.*)")));
    // The search covers the whole filter, so the extension must be gone from the combined "Image
    // Files" group as well as from its own entry.
    EXPECT_FALSE(without.contains(QStringLiteral("tiff")));
    EXPECT_TRUE(without.endsWith(QStringLiteral("PNGs (*.png);;All Files (*.*)")));
}

TEST_F(PropertyPageTest, IconFileFillsTheSizeListAndApplyUsesTheChoice)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("two.ico"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written with the larger size first, while the list below must show 16 before 32: it is
        // sorted and does not follow the file. The inner scope closes the file, so its bytes are
        // written out before the page reads it.
        f.write(IconFile({ 32, 16 }));
    }
    auto host = MakeHost(100, 100);
    PngImage* target = new PngImage(host.get());
    target->setGeometry(0, 0, 40, 40);
    ppgSourceImage page;
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Image Source"));
    // Names the control that ApplyChanges will write to.
    page.SelectionChanged(target);
    ASSERT_TRUE(page.LoadFile(file));
    EXPECT_TRUE(page.Changed());
    QComboBox* list = page.IconList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("016x016 {32 bit, True Color Alpha}"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("032x032 {32 bit, True Color Alpha}"));
    // The larger size is chosen at first, so picking entry 0 below is a real change.
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(list->isEnabled());

    page.ChooseIconEntry(0);
    EXPECT_EQ(page.Preview()->SourceImage().Width(), 16);
    page.ApplyChanges();
    EXPECT_EQ(target->SourceImage().Width(), 16);
    QByteArray kept;
    ASSERT_TRUE(target->GetSourceBytes(kept));
    // The target keeps the whole icon file with both sizes, though it shows only the 16-pixel one.
    EXPECT_EQ(kept, IconFile({ 32, 16 }));
    EXPECT_EQ(target->ScaleMethod(), 0); // restored after the load at actual size

    // Cleared and applied: the control has no picture.
    page.ClearPicture();
    page.ApplyChanges();
    EXPECT_EQ(target->ImageType(), 0);
}

TEST_F(PropertyPageTest, OtherPicturesShowTheirFormat)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(Solid(12, 7, Qt::red).save(file));
    // No control is selected: the page can load and describe a picture without one.
    ppgSourceImage page;
    ASSERT_TRUE(page.LoadFile(file));
    EXPECT_TRUE(page.IconList()->isHidden());
    EXPECT_EQ(page.FormatLabel()->text(), QStringLiteral("12 x 7 - PNG file"));
    // A missing file is reported by the return value.
    EXPECT_FALSE(page.LoadFile(dir.filePath(QStringLiteral("missing.png"))));
}

TEST_F(PropertyPageTest, ClipboardPictureCanBeAppliedToTheControl)
{
    QGuiApplication::clipboard()->setImage(Solid(9, 6, Qt::red));
    auto host = MakeHost(40, 40);
    PngImage* target = new PngImage(host.get());
    target->setGeometry(0, 0, 20, 20);
    ppgSourceImage page;
    page.SelectionChanged(target);
    ASSERT_TRUE(page.LoadClipboard());
    EXPECT_EQ(page.FormatLabel()->text(), QStringLiteral("9 x 6 - Bitmap or JPG file"));
    page.ApplyChanges();
    EXPECT_EQ(target->SourceImage().Width(), 9);
    QByteArray kept;
    ASSERT_TRUE(target->GetSourceBytes(kept));
    // "BM" opens a bitmap file. A picture from the clipboard has no file bytes of its own, so the
    // target's source bytes are those of a bitmap made from it.
    EXPECT_TRUE(kept.startsWith("BM"));
}

} // namespace
} // namespace imaging::test
