#pragma once

#include "pageview/PageEngine.h"

#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace pageview {

// Which of the page view's own context menus a right click gets.
enum class MenuChoice { None, Picture, TextBox, Link, Selection, Page };

// The decision: nothing during a gesture; a picture; a text field (none for password fields
// and submit buttons); a link; a selection; else the page menu.
MenuChoice ChooseMenu(const ContextRequest& request, bool gestureActive);

// The selection begins with "http://" or "www." (any case): it is offered as an address.
bool SelectionLooksLikeAddress(const QString& text);

// The five menus with their items. Items are found by their names (MnBack, MnNewTab, ...);
// the page view connects their commands and switches the items a menu shows.
class PageMenus : public QObject
{
    Q_OBJECT
public:
    explicit PageMenus(QWidget* owner);
    ~PageMenus() override;

    QMenu* Menu(MenuChoice choice) const;
    QMenu* PasteList() const { return m_pasteList; }
    // Item `name`; null when there is none.
    QAction* Item(const QString& name) const;

    // Sets what the menu for `request` shows: the picture menu's link and selection items,
    // the text box's paste list (filled from `history`), the link menu's copy of the
    // selection, the selection menu's open-address or search item.
    void Prepare(MenuChoice choice, const ContextRequest& request, bool hasHoverLink, const QStringList& history);
    // The paste list's items; item i pastes history entry i.
    QList<QAction*> PasteItems() const;

Q_SIGNALS:
    void PasteEntry(int index);

private:
    QAction* Add(QMenu* menu, const QString& name, const QString& caption);
    QMenu* m_menus[5] = {};
    QMenu* m_pasteList = nullptr;
};

} // namespace pageview
