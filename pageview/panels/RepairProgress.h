#pragma once

#include <QString>
#include <QtGlobal>

namespace pageview {

// What the error panel's repair face shows while the network repair runs. The repair worker
// reports its steps in a fixed order, the last one ("repairdnsfinish") being the result, and a
// whole repair takes well under a second: the reports come faster than anyone can read, and the
// last two arrive together. So the face walks through the steps in their order, each held long
// enough to be read (a later report means the steps before it are done too), shows the result
// for a while, and only then is the repair over.
class RepairProgress
{
public:
    static constexpr qint64 kStepMs = 800;    // each line, at least
    static constexpr qint64 kResultMs = 1500; // the result, before the page is loaded again

    static const QString kChecking; // "正在检查网络设置...", until the first step is shown

    // A repair starts at `nowMs`.
    void Start(qint64 nowMs);
    // One poll: `word` is the last report received (anything else than a step is ignored).
    // True when the line to show has changed.
    bool Poll(const QString& word, qint64 nowMs);
    QString Text() const;
    // The result has been shown for its while: the repair face may end.
    bool Finished() const { return m_finished; }

    // The step a report word stands for, in the order of a whole repair; -1 for any other word.
    static int StepOf(const QString& word);

private:
    int m_reached = -1; // the furthest step reported in this repair
    int m_shown = -1;   // the step on show (-1: still checking)
    qint64 m_since = 0; // when it came on show
    bool m_finished = false;
};

} // namespace pageview
