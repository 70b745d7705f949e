/*
 * Turns the worker's burst of report words into a readable sequence: Start resets the state and
 * the clock, then each Poll notes the furthest step reported and moves the shown line on by one
 * step at most. The caller has to go on polling after the last report, since both the remaining
 * lines and the finished flag come only from later polls.
 */
#include "pageview/panels/RepairProgress.h"

#include <iterator>

namespace pageview {
namespace {

struct Step {
    const char* word;
    const char* text;
};

// A whole repair's reports, in the order the worker sends them; the last is the result.
const Step kSteps[] = {
    {"repaircachefinish", "清理缓存数据完成..."},
    {"cheantempfinish", "清理临时文件完成..."},
    {"cleandnscachefinish", "清理DNS缓存数据完成..."},
    {"repairdnsfinish", "修复DNS设置完成..."},
};
constexpr int kLast = static_cast<int>(std::size(kSteps)) - 1;

} // namespace

const QString RepairProgress::kChecking = QStringLiteral("正在检查网络设置...");

int RepairProgress::StepOf(const QString& word)
{
    for (int i = 0; i <= kLast; ++i) {
        if (word == QLatin1String(kSteps[i].word))
            return i;
    }
    return -1;
}

void RepairProgress::Start(qint64 nowMs)
{
    m_reached = -1;
    m_shown = -1;
    m_since = nowMs;
    m_finished = false;
}

bool RepairProgress::Poll(const QString& word, qint64 nowMs)
{
    // StepOf gives -1 for an unknown word, so qMax keeps the mark, and a late report of an earlier
    // step can't pull it back.
    m_reached = qMax(m_reached, StepOf(word));
    const qint64 held = nowMs - m_since;
    if (m_shown < m_reached && held >= kStepMs) {
        ++m_shown;
        m_since = nowMs;
        return true;
    }
    if (m_shown == kLast && held >= kResultMs)
        m_finished = true;
    return false;
}

QString RepairProgress::Text() const
{
    return m_shown < 0 ? kChecking : QString::fromUtf8(kSteps[m_shown].text);
}

} // namespace pageview
