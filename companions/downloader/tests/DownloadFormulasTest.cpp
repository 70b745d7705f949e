/*
 * Pins down the small calculations and texts behind a download's progress display and its reports.
 * Tables of cases feed the speed, percent, bar and reply scheme checks, with one parameterised
 * test body per table. The throttle tests instead replay a sequence of clock and byte values
 * through one object, so each step depends on those before it. Times are passed in as plain
 * milliseconds, so nothing here waits on a real clock.
 */
#include "companions/downloader/DownloadFormulas.h"
#include "companions/common/DownloadReports.h"
#include "companions/downloader/ProgressThrottle.h"

#include <gtest/gtest.h>

namespace {

using namespace companions;

struct SpeedCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the table and
    // hold only letters and digits.
    const char* name;
    qint64 bytes;
    qint64 ms;
    // Units of 1024 bytes per second, rounded to the nearest whole with ties going to the even
    // number: 1048576 bytes in 2000 ms is 1024 KB over 2 s, so 512.
    qint64 kbps;
};

class SpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTest, KilobytesPerSecond)
{
    EXPECT_EQ(SpeedKBps(GetParam().bytes, GetParam().ms), GetParam().kbps);
}

// The six gibibyte row exceeds 32 bits in its byte count: 6291456 KB over 6 s must still give
// 1048576. Zero and negative times must yield 0 rather than a division or a negative speed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedTest,
    ::testing::Values(SpeedCase{"OneMegabyteInTwoSeconds", 1048576, 2000, 512},
                      SpeedCase{"NoTimeElapsedIsZero", 5000, 0, 0}, SpeedCase{"NoBytes", 0, 100, 0},
                      SpeedCase{"HalfRoundsToEvenDown", 512, 1000, 0},    // 0.50 → 0
                      SpeedCase{"HalfRoundsToEvenUp", 1536, 1000, 2},     // 1.50 → 2
                      SpeedCase{"JustOverHalf", 1546, 1000, 2},           // 1.51 → 2
                      SpeedCase{"BeyondFourGibibytes", 6LL * 1024 * 1024 * 1024, 6000, 1048576},
                      SpeedCase{"NegativeClockIsZero", 1000, -5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PercentCase {
    const char* name;
    double fraction;
    int percent;
    // Blocks out of a full width of 30, rounded separately from the percent: 0.994 gives 99
    // percent, yet 29.82 blocks already round to 30.
    int bars;
};

class PercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentTest, PercentAndBar)
{
    EXPECT_EQ(PercentOf(GetParam().fraction), GetParam().percent);
    EXPECT_EQ(BarText(GetParam().fraction).size(), GetParam().bars);
}

// Ties decide most of these rows. 99.5 goes up to 100 but 12.5 goes down to 12, as both land on
// the even neighbour; 1/12 is 2.5 blocks and becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentTest,
    ::testing::Values(PercentCase{"Zero", 0.0, 0, 0}, PercentCase{"JustBelowHalfPercentStep", 0.994, 99, 30},
                      PercentCase{"NinetyNinePointFiveIsHundred", 0.995, 100, 30},
                      PercentCase{"TwelvePointFiveRoundsToEven", 0.125, 12, 4},  // 3.75 bars → 4
                      PercentCase{"HalfBarRoundsToEven", 0.05, 5, 2},           // 1.5 bars → 2
                      PercentCase{"TwoPointFiveBarsToTwo", 1.0 / 12, 8, 2},
                      PercentCase{"Whole", 1.0, 100, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadTextTest, CaptionAndBarCharacters)
{
    EXPECT_EQ(CaptionText(0.1234, 56), QStringLiteral("(12.34%,speed = 56KB/S)"));
    EXPECT_EQ(BarText(0.1), QString(3, QChar(0x25A0)));
}

TEST(EnsureSuffixTest, AddsOnlyWhenMissingIgnoringCase)
{
    EXPECT_EQ(EnsureSuffix("/tmp/a", "/"), "/tmp/a/");
    EXPECT_EQ(EnsureSuffix("/tmp/a/", "/"), "/tmp/a/");
    // The existing ending is kept in its own letter case, not rewritten to match the suffix.
    EXPECT_EQ(EnsureSuffix("x.EXE", ".exe"), "x.EXE");
    EXPECT_EQ(EnsureSuffix("", "/"), "/");
}

TEST(ProgressThrottleTest, RaisesAtMostEveryHundredMillisecondsOnceDataArrived)
{
    ProgressThrottle t;
    struct Step {
        qint64 now;
        qint64 progress;
        bool raise;
        qint64 speed;
    } steps[] = {
        {1000, 0, false, 0},          // connecting: sets the start time, raises nothing
        {1010, 0, false, 0},
        {1500, 1024, true, 2},        // first data always raises: 1024 B in 500 ms
        {1550, 2048, false, 0},       // within 100 ms of the last event
        {1600, 4096, false, 0},       // exactly 100 ms is not more than 100
        {1601, 5120, true, 8},        // 5120 B in 601 ms = 8.32 KB/s
        {3000, 1048576 * 2, true, 1024},
    };
    // One throttle serves the whole table, so reordering or removing a row changes what later rows
    // should expect.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        const ProgressThrottle::Decision d = t.Notify(s.now, s.progress);
        EXPECT_EQ(d.raise, s.raise);
        // Speed is compared only for raised events; the zeros in the other rows are not checked.
        if (d.raise) {
            EXPECT_EQ(d.speed, s.speed);
            // The caller confirms each event it raises, and the next 100 ms are counted from
            // there: after 1500, the call at 1600 is refused and 1601 passes.
            t.Raised(s.now);
        }
    }
    // Start time is optional; -1 makes an unset one fail the comparison. It stays at the first
    // call, though no data had arrived then.
    EXPECT_EQ(t.StartTime().value_or(-1), 1000);
}

TEST(ProgressThrottleTest, ARestartedTransferMeasuresItsSpeedFromItsOwnStart)
{
    ProgressThrottle t;
    ProgressThrottle::Decision d = t.Notify(500, 4096);
    EXPECT_TRUE(d.raise);
    EXPECT_EQ(d.speed, 0); // data at the start tick has no time to divide by
    t.Raised(500);
    // 200 KB over the 2000 ms since the first call at 500 gives 100.
    d = t.Notify(2500, 1024 * 200);
    EXPECT_EQ(d.speed, 100);
    t.Raised(2500);
    // Paused, and started again 10 s later from byte 0: 100 KB/s is 100 KB/s again, not the
    // bytes of the new transfer over the time since the first one began (about 8 KB/s).
    t.Restart();
    // A call without data still starts the new timing, so the next one divides 100 KB by 1000 ms.
    d = t.Notify(12500, 0);
    EXPECT_FALSE(d.raise);
    d = t.Notify(13500, 1024 * 100);
    EXPECT_TRUE(d.raise);
    EXPECT_EQ(d.speed, 100);
}

struct SchemeCase {
    const char* name;
    QString message;
    QString reply;
};

class ReplySchemeTest : public ::testing::TestWithParam<SchemeCase> {};

// An unknown or differently cased scheme gives an empty reply. The download and theme schemes
// share their beginning, so a match must tell them apart.
TEST_P(ReplySchemeTest, ComparedWithLetterCase)
{
    EXPECT_EQ(DownloadReports::ReplySchemeFor(GetParam().message), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplySchemeTest,
    ::testing::Values(SchemeCase{"Download", "veltranadownload://ID=1", "veltranadownloaderback://"},
                      SchemeCase{"InstallApp", "veltranainstallapp://ID=app", "veltranainstallappback://"},
                      SchemeCase{"Theme", "veltranadownloadtheme://ID=theme", "veltranadownloadthemeback://"},
                      SchemeCase{"Capitals", "VELTRANADOWNLOAD://ID=1", ""},
                      SchemeCase{"Other", "veltranascreenshot://ID=1", ""}, SchemeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadReportsTest, TextsFieldByField)
{
    const QString s = "veltranadownloaderback://";
    // Each escaped group is three backslashes, which close every field, the last included. The
    // size lies beyond 32 bits and must come out whole.
    EXPECT_EQ(DownloadReports::Progress(s, "3", 42, 512, 5000000000LL),
              "veltranadownloaderback://ID=3\\\\\\PGS=42\\\\\\SPD=512\\\\\\SIZE=5000000000\\\\\\TP=Downloading\\\\\\");
    EXPECT_EQ(DownloadReports::Success(s, "3", 1048576, "/home/u/桌面/a.zip"),
              "veltranadownloaderback://ID=3\\\\\\PGS=100\\\\\\SPD=0\\\\\\SIZE=1048576\\\\\\TP=success\\\\\\"
              "PATH=/home/u/桌面/a.zip\\\\\\");
    // A failure keeps the percent it was given, while its speed is reported as 0.
    EXPECT_EQ(DownloadReports::Failure(s, "3", 17, 0),
              "veltranadownloaderback://ID=3\\\\\\PGS=17\\\\\\SPD=0\\\\\\SIZE=0\\\\\\TP=failed\\\\\\");
}

} // namespace
