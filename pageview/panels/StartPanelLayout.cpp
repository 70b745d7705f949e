/*
 * Computes the positions from the panel's size and the alignment word alone, keeping no state.
 */
#include "pageview/panels/StartPanelLayout.h"

namespace pageview {

double BackgroundLeft(int panelWidth, const QString& align, int pictureWidth)
{
    if (align == QLatin1String("left"))
        return 0;
    if (align == QLatin1String("center"))
        return panelWidth / 2.0 - pictureWidth / 2.0;
    // Negative when the picture is wider than the panel: 500 - 640 gives -140, which cuts off the
    // left side and keeps the right edges together.
    return panelWidth - pictureWidth;
}

StartPanelLayout ComputeStartPanelLayout(int width, int height, const QString& align)
{
    StartPanelLayout layout;
    layout.backLeft = BackgroundLeft(width, align);
    // The tile block sits a little above the middle.
    layout.tiles = QPointF(width / 2.0 - kTileBlockWidth / 2.0, (height / 2.0 - kTileBlockHeight / 2.0) * 0.7);
    // At 1000 by 700 search goes to (470, 610), history to x 350 and navigation to x 590.
    layout.search = QPointF(width / 2.0 - kNavButtonSize / 2.0, height - kNavButtonSize * 1.5);
    layout.history = QPointF(layout.search.x() - 2 * kNavButtonSize, layout.search.y());
    layout.navigation = QPointF(layout.search.x() + 2 * kNavButtonSize, layout.search.y());
    return layout;
}

} // namespace pageview
