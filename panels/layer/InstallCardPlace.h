#pragma once

// Where the install question's card stands: a place a page cannot know beforehand, so that
// clicks a page has paced to where 安装 would be land beside it.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QRandomGenerator;

namespace panels {

// The top-left of a card of `card`'s size, drawn at random so that the card lies whole inside
// `area`, with every control of it that answers (`answers`, in the card's own coordinates: 安装,
// 取消 and the close glyph) clear of every rect of `avoid` by a margin where the area leaves room
// for that. A card larger than the area is centred on it.
QPoint InstallCardPlace(const QRect& area, const QSize& card, const QList<QRect>& answers, const QList<QRect>& avoid,
    QRandomGenerator& random);

} // namespace panels
