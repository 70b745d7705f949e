#pragma once

#include <QTest>

namespace pageview::test {

// Runs the event loop until `condition` holds or `timeoutMs` has passed; true when it holds.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 15000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace pageview::test
