#include "pageview/panels/RepairProgress.h"

#include <gtest/gtest.h>

#include <vector>

using pageview::RepairProgress;

namespace {

struct Report {
    qint64 at;
    const char* word;
};
struct Shown {
    qint64 at;
    QString text;
};

struct Timeline {
    const char* name;
    std::vector<Report> reports; // in the order they reach the status word
    std::vector<Shown> expected; // every change of the line after the start
    qint64 finishedAt;           // -1: never within the run
};

void PrintTo(const Timeline& t, std::ostream* os) { *os << t.name; }

class RepairProgressTimeline : public ::testing::TestWithParam<Timeline> {};

// The panel's 25-ms poll over 12 seconds of a repair started at 0.
TEST_P(RepairProgressTimeline, EachLineIsHeldInOrderAndTheResultLast)
{
    const Timeline& t = GetParam();
    RepairProgress progress;
    progress.Start(0);
    EXPECT_EQ(progress.Text(), RepairProgress::kChecking);
    QString word;
    std::vector<Shown> seen;
    qint64 finishedAt = -1;
    size_t next = 0;
    for (qint64 now = 25; now <= 12000 && finishedAt < 0; now += 25) {
        while (next < t.reports.size() && t.reports[next].at <= now)
            word = QString::fromLatin1(t.reports[next++].word);
        if (progress.Poll(word, now))
            seen.push_back({now, progress.Text()});
        if (progress.Finished())
            finishedAt = now;
    }
    ASSERT_EQ(seen.size(), t.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].at, t.expected[i].at) << i;
        EXPECT_EQ(seen[i].text, t.expected[i].text) << i;
    }
    EXPECT_EQ(finishedAt, t.finishedAt);
}

const QString kCache = QStringLiteral("清理缓存数据完成...");
const QString kTemp = QStringLiteral("清理临时文件完成...");
const QString kDns = QStringLiteral("清理DNS缓存数据完成...");
const QString kResult = QStringLiteral("修复DNS设置完成...");

INSTANTIATE_TEST_SUITE_P(
    Repairs, RepairProgressTimeline,
    ::testing::Values(
        // The worker's own pace: steps 200 ms apart, the last two together (only the last word
        // is ever seen of them). Every line still shows, one after another.
        Timeline{"WorkerPace",
                 {{300, "repaircachefinish"}, {500, "cheantempfinish"}, {700, "cleandnscachefinish"}, {700, "repairdnsfinish"}},
                 {{800, kCache}, {1600, kTemp}, {2400, kDns}, {3200, kResult}},
                 4700},
        // Slow steps show as they come; the result is held after the step before it.
        Timeline{"SlowSteps",
                 {{2000, "repaircachefinish"}, {4000, "cheantempfinish"}, {6000, "cleandnscachefinish"}, {6000, "repairdnsfinish"}},
                 {{2000, kCache}, {4000, kTemp}, {6000, kDns}, {6800, kResult}},
                 8300},
        // A lone single-step word and words of no step change nothing; the repair never ends.
        Timeline{"NoWholeRepair", {{100, "cleancookies"}, {200, ""}, {300, "repairdns"}}, {}, -1},
        // A word older than the line on show does not take the line back.
        Timeline{"StaleWordAfterward",
                 {{100, "cheantempfinish"}, {2000, "repaircachefinish"}, {3000, "repairdnsfinish"}},
                 {{800, kCache}, {1600, kTemp}, {3000, kDns}, {3800, kResult}},
                 5300}),
    [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

TEST(RepairProgress, StartingAgainForgetsTheRepairBefore)
{
    RepairProgress progress;
    progress.Start(0);
    progress.Poll(QStringLiteral("repairdnsfinish"), 800);
    EXPECT_EQ(progress.Text(), kCache);
    progress.Start(1000);
    EXPECT_EQ(progress.Text(), RepairProgress::kChecking);
    EXPECT_FALSE(progress.Poll(QString(), 5000));
    EXPECT_FALSE(progress.Finished());
}

} // namespace
