#pragma once

#include <QPointF>
#include <QString>

namespace pageview {

// Where the start panel's parts go for a panel of `width` x `height` (fractions kept; they
// are rounded when a part is placed).
struct StartPanelLayout {
    double backLeft = 0; // background picture (its top never changes)
    QPointF tiles;       // the tile block
    QPointF history;     // the three buttons
    QPointF search;
    QPointF navigation;
};

constexpr int kBackWidth = 640;
constexpr int kBackHeight = 181;
constexpr int kTileBlockWidth = 805;
constexpr int kTileBlockHeight = 283;
constexpr int kNavButtonSize = 60;

// The background's left for an alignment word: exactly "left" or "center", anything else
// aligns it right.
double BackgroundLeft(int panelWidth, const QString& align, int pictureWidth = kBackWidth);
StartPanelLayout ComputeStartPanelLayout(int width, int height, const QString& align);

} // namespace pageview
