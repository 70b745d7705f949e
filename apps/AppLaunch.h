#pragma once

#include <QString>

namespace apps {

// What the page form does with a tile chosen in the app box (the name AppBoxClick reports).
struct AppLaunch
{
    enum Kind {
        Nothing, // no tile was chosen
        OpenStore, // the add tile: the app store page
        SendToManager, // a program app: `text` is its run message for the manager
        OpenAddress, // a URL or JS app: `text` is its filled address, opened as it is
        Refresh, // any other app: the panel closes and the page view is refreshed
    };
    Kind kind = Nothing;
    QString text;
};

// `addTile`: the box's add tile was chosen (the store). Otherwise reads the app's descriptor, whatever
// its name. For URL and JS apps every "[TITLE]" of the url= value becomes `title`, then every
// "[URL]" becomes `address`, both inserted as they are.
AppLaunch ChooseAppLaunch(const QString& name, const QString& title, const QString& address, bool addTile = false);

} // namespace apps
