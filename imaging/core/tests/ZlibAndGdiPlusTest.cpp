/*
 * Exercises the zlib access, the GDI+ layer with its start tokens, and calling library functions
 * by name. SetZlibDisabled and cGDIPlus::SetAvailable change state that outlives a single object,
 * so each test that switches one off switches it on again before it ends; a test added here must
 * do the same or later ones will fail. The zlib and by-name tests need libz.so.1 on the machine
 * and share the CRC-32 of "123456789" as their known answer.
 */
#include "imaging/core/DeviceContext.h"
#include "imaging/core/ImageRoutines.h"
#include "imaging/core/ZlibAccess.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"
#include "imaging/core/tests/PixelFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace imaging;

namespace {

TEST(Zlib, ProbeFindsTheSystemLibraryUnlessSwitchedOff)
{
    ZlibMode mode;
    ASSERT_TRUE(ProbeZlibLibrary(mode));
    EXPECT_EQ(mode.libraryNumber, 2);
    EXPECT_EQ(mode.libraryName, QStringLiteral("libz.so.1"));
    EXPECT_TRUE(mode.hasCompress2);
    EXPECT_TRUE(mode.cConvention);
    c32bppDIB dib;
    EXPECT_TRUE(dib.isZlibEnabled());

    // The switch also reaches an object built earlier: dib reports zlib as disabled without being
    // created anew.
    SetZlibDisabled(true);
    EXPECT_FALSE(ProbeZlibLibrary(mode));
    EXPECT_EQ(mode.libraryNumber, 0);
    EXPECT_FALSE(dib.isZlibEnabled());
    ZlibLibrary absent;
    EXPECT_FALSE(absent.IsLoaded());
    EXPECT_EQ(absent.LastError(), QStringLiteral("DLL not loaded"));
    quint64 size = 10;
    uchar buffer[10];
    // Without a library the call must come back with a nonzero status instead of jumping through
    // an unresolved function.
    EXPECT_NE(absent.Uncompress(buffer, &size, buffer, 1), 0);
    SetZlibDisabled(false);
}

TEST(Zlib, ChecksumAndRoundTrip)
{
    ZlibLibrary z;
    ASSERT_TRUE(z.IsLoaded());
    const QByteArray check("123456789");
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(z.Crc32(0, reinterpret_cast<const uchar*>(check.constData()), 9), 0xCBF43926u);

    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data.append(char(i % 7));
    QByteArray packed(int(ZlibLibrary::CompressBound(quint64(data.size()))), '\0');
    // The size argument works both ways: it carries the room in the buffer in and the bytes
    // written out. That is why packedSize, not packed.size(), is handed to Uncompress below.
    quint64 packedSize = quint64(packed.size());
    ASSERT_EQ(z.CompressBest(reinterpret_cast<uchar*>(packed.data()), &packedSize,
                  reinterpret_cast<const uchar*>(data.constData()), quint64(data.size())),
        0);
    EXPECT_LT(packedSize, quint64(data.size()));
    QByteArray unpacked(data.size(), '\0');
    quint64 unpackedSize = quint64(unpacked.size());
    ASSERT_EQ(z.Uncompress(reinterpret_cast<uchar*>(unpacked.data()), &unpackedSize,
                  reinterpret_cast<const uchar*>(packed.constData()), packedSize),
        0);
    EXPECT_EQ(unpacked, data);
    // Too little room is a failure status, not an overrun.
    unpackedSize = 10;
    EXPECT_NE(z.Uncompress(reinterpret_cast<uchar*>(unpacked.data()), &unpackedSize,
                  reinterpret_cast<const uchar*>(packed.constData()), packedSize),
        0);
}

TEST(Routines, ProbeDllExport)
{
    EXPECT_TRUE(ProbeDllExport(QStringLiteral("libz.so.1"), "crc32"));
    EXPECT_FALSE(ProbeDllExport(QStringLiteral("libz.so.1"), "no_such_export"));
    EXPECT_FALSE(ProbeDllExport(QStringLiteral("libnot-there.so"), "crc32"));
}

TEST(GdiPlus, TokensFollowOwnership)
{
    // Counts are compared with this starting value, since tokens held elsewhere in the process
    // would shift an absolute number.
    const qint32 before = cGDIPlus::ActiveTokens();
    qint32 token = 0;
    // With false the call only asks whether GDI+ is usable: the token stays 0 and the count does
    // not move.
    ASSERT_TRUE(cGDIPlus::isGDIplusOk(token, false));
    EXPECT_EQ(token, 0);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before);

    ASSERT_TRUE(cGDIPlus::isGDIplusOk(token, true));
    EXPECT_NE(token, 0);
    EXPECT_NE(token, -1);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before + 1);

    // Operations given a token neither start nor stop; given 0 they start and stop their own.
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    QByteArray png;
    for (qint32 t : { token, qint32(-1), qint32(0) }) {
        ASSERT_TRUE(cGDIPlus::SaveToPNG(QString(), png, dib, t));
        EXPECT_EQ(cGDIPlus::ActiveTokens(), before + 1) << t;
    }
    qint32 minusOne = -1;
    cGDIPlus::StartStopGdiplus(minusOne, true);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before + 1) << "-1 is never shut down here";
    cGDIPlus::StartStopGdiplus(token, true);
    EXPECT_EQ(cGDIPlus::ActiveTokens(), before);

    cGDIPlus::SetAvailable(false);
    EXPECT_FALSE(cGDIPlus::isGDIplusOk(token, true));
    // While the layer is off, even a call that brings -1 as its token must fail.
    EXPECT_FALSE(cGDIPlus::SaveToPNG(QString(), png, dib, -1));
    // An object built while the layer is off starts with GDI+ disabled, so the test enables it
    // explicitly once the layer is back.
    c32bppDIB off;
    EXPECT_FALSE(off.isGDIplusEnabled());
    EXPECT_FALSE(off.HighQualityInterpolation());
    cGDIPlus::SetAvailable(true);
    off.SetGDIplusEnabled(true);
    EXPECT_TRUE(off.isGDIplusEnabled());
}

TEST(GdiPlus, OpacityZeroDrawsNothingEvenWithoutTheLayer)
{
    c32bppDIB dib, host;
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    test::FillAll(dib, { 1, 2, 3, 255 });
    ASSERT_TRUE(host.InitializeDIB(2, 2));
    DeviceContext dc(&host);
    cGDIPlus::SetAvailable(false);
    // The fourth argument is the opacity. At 0 there is nothing to draw, so the call succeeds even
    // with the layer off; at 100 the same call needs the layer and fails. The host's alpha is
    // still 0 after both.
    EXPECT_TRUE(cGDIPlus::RenderGdiplus(dib, dc, 0, 0, 0, 0, 2, 2, 0, 0, 2, 2, false, -1, 0, 0));
    EXPECT_FALSE(cGDIPlus::RenderGdiplus(dib, dc, 0, 100, 0, 0, 2, 2, 0, 0, 2, 2, false, -1, 0, 0));
    cGDIPlus::SetAvailable(true);
    EXPECT_EQ(test::At(host, 0, 0)[3], 0);
    ASSERT_TRUE(cGDIPlus::RenderGdiplus(dib, dc, 0, 100, 0, 0, 2, 2, 0, 0, 2, 2, false, 0, 0, 0));
    // Grayscale method 0 of (1, 2, 3): 0.114 + 1.174 + 0.897 -> 2.
    EXPECT_EQ(test::At(host, 1, 1), (test::Px { 2, 2, 2, 255 }));
}

TEST(GdiPlus, SaveToFileWithUnicodeNameAndLoadBack)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("截图.png"));
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(3, 2));
    test::FillGradient(dib);
    // PNG stores straight colour, so this premultiplied pixel is converted twice: blue 50 at alpha
    // 128 becomes 50 * 255 / 128, about 100, and returns as 100 * 128 / 255, about 50. Rounding in
    // either direction is what the tolerance of one below allows for.
    test::Fill(dib, { { 50, 25, 10, 128 } });
    QByteArray unused;
    ASSERT_TRUE(cGDIPlus::SaveToPNG(name, unused, dib, 0));
    c32bppDIB back;
    ASSERT_TRUE(cGDIPlus::LoadGdiplusImage(name, QByteArray(), back, 0));
    EXPECT_EQ(back.ImageType(), ImageTypePng);
    EXPECT_TRUE(back.Alpha());
    // The straight round trip of a premultiplied pixel may move a colour by one.
    const test::Px px = test::At(back, 0, 0);
    EXPECT_EQ(px[3], 128);
    EXPECT_NEAR(px[0], 50, 1);
    EXPECT_EQ(test::At(back, 2, 1), test::At(dib, 2, 1));
    // back still holds the picture loaded above; a failed load must leave it empty, not with the
    // old image.
    EXPECT_FALSE(cGDIPlus::LoadGdiplusImage(QString(), QByteArray("not a picture"), back, 0));
    EXPECT_EQ(back.handle(), 0u);
}

} // namespace

#include "imaging/core/cCDECL.h"

namespace {

TEST(CallByName, FailuresCarryTheirTexts)
{
    cCDECL caller;
    qintptr result = 0;
    EXPECT_FALSE(caller.CallFunc("crc32", { 0 }, result));
    EXPECT_EQ(caller.LastErrorNumber(), cCDECL::DllNotLoaded);
    EXPECT_EQ(caller.LastError(), QStringLiteral("DLL not loaded"));
    EXPECT_FALSE(caller.DllLoad(QStringLiteral("libnot-there.so")));

    ASSERT_TRUE(caller.DllLoad(QStringLiteral("libz.so.1")));
    EXPECT_FALSE(caller.CallFunc("no_such_export", {}, result));
    EXPECT_EQ(caller.LastErrorNumber(), cCDECL::FunctionNotFound);
    EXPECT_EQ(caller.LastError(), QStringLiteral("Failed to locate function: no_such_export"));

    // The 7 is a marker: six arguments are refused before any call is made, so result must keep
    // it.
    result = 7;
    EXPECT_FALSE(caller.CallFunc("crc32", { 0, 0, 0, 0, 0, 0 }, result));
    EXPECT_EQ(caller.LastError(), QStringLiteral("Too many parameters"));
    EXPECT_EQ(result, 7) << "not called";
}

TEST(CallByName, CallsAndCachesTheLookup)
{
    cCDECL caller;
    ASSERT_TRUE(caller.DllLoad(QStringLiteral("libz.so.1")));
    const QByteArray check("123456789");
    qintptr result = 0;
    const int before = caller.LookupCount();
    // The text travels as a bare address in an integer, so check has to stay alive until the call
    // returns.
    ASSERT_TRUE(caller.CallFunc("crc32", { 0, reinterpret_cast<qintptr>(check.constData()), 9 }, result));
    // crc32 yields 32 significant bits while qintptr may be wider, so only the low half is
    // compared.
    EXPECT_EQ(quint32(result), 0xCBF43926u);
    ASSERT_TRUE(caller.CallFunc("crc32", { 0, reinterpret_cast<qintptr>(check.constData()), 9 }, result));
    EXPECT_EQ(caller.LookupCount(), before + 1) << "same name, one lookup";
    // Loading even the same library again must discard remembered addresses, as they belong to the
    // earlier load.
    ASSERT_TRUE(caller.DllLoad(QStringLiteral("libz.so.1")));
    ASSERT_TRUE(caller.CallFunc("crc32", { 0, reinterpret_cast<qintptr>(check.constData()), 9 }, result));
    EXPECT_EQ(caller.LookupCount(), before + 2) << "a new load forces a new lookup";
}

} // namespace
