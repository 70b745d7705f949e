#pragma once

#include <QString>

namespace shell {

// What the message hub asks of the overlay panel layer; the panel layer implements it.
class PanelLayerServices
{
public:
    virtual ~PanelLayerServices() = default;

    // True while a panel of the layer is shown.
    virtual bool IsVisible() const = 0;
    // Hands a download report to the first download list item whose ID equals its ID field.
    virtual void GetDwnMessage(const QString& message) = 0;
    // One wheel step for the open list panel (history panel or quick-link pick list).
    virtual void SetScroll(bool up) = 0;
    // Rebuilds the app box from the folders under Apps/.
    virtual void LoadAppData() = 0;
    // Badge number of an app's tile.
    virtual void SetAppMsgNum(const QString& appName, int number) = 0;
};

} // namespace shell
