#include "panels/layer/InstallCardPlace.h"

#include <QRandomGenerator>

#include <algorithm>

namespace panels {

namespace {

// How far the card's answers keep from the places they avoid: a pointer resting or a rhythm of
// clicks a few pixels off still misses them.
constexpr int kClearance = 24;
// Draws before the place that comes closest is taken (an area too small for a clear place).
constexpr int kDraws = 64;

int Draw(QRandomGenerator& random, int from, int to)
{
    return to <= from ? from : from + int(random.bounded(quint32(to - from + 1)));
}

} // namespace

QPoint InstallCardPlace(const QRect& area, const QSize& card, const QList<QRect>& answers, const QList<QRect>& avoid,
    QRandomGenerator& random)
{
    QList<QRect> grown;
    for (const QRect& answer : answers)
        grown << answer.adjusted(-kClearance, -kClearance, kClearance, kClearance);
    const auto hits = [&](QPoint at) {
        int n = 0;
        for (const QRect& r : avoid)
            for (const QRect& answer : grown)
                n += answer.translated(at).intersects(r) ? 1 : 0;
        return n;
    };
    const int right = area.left() + area.width() - card.width();
    const int bottom = area.top() + area.height() - card.height();
    const QPoint centred(area.left() + (area.width() - card.width()) / 2, area.top() + (area.height() - card.height()) / 2);
    // No room to move in a direction: the card stays centred in it.
    const int left = right < area.left() ? centred.x() : area.left();
    const int top = bottom < area.top() ? centred.y() : area.top();
    QPoint best;
    int bestHits = -1;
    for (int i = 0; i < kDraws; ++i) {
        const QPoint at(Draw(random, left, std::max(left, right)), Draw(random, top, std::max(top, bottom)));
        const int n = hits(at);
        if (bestHits < 0 || n < bestHits) {
            best = at;
            bestHits = n;
        }
        if (n == 0)
            break;
    }
    return best;
}

} // namespace panels
