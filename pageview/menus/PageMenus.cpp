/*
 * Builds the page view's five context menus once, picks the one that fits a right click and
 * adjusts its items to that click. ChooseMenu turns the engine's ContextRequest into a MenuChoice,
 * Menu maps the choice to its QMenu, and Prepare shows or hides the items that depend on the link,
 * the selection or the copied texts. The menus are reused from click to click, so Prepare has to
 * run before a menu is shown, or it would still carry the state of the last click. Items are found
 * by object name, which ties the names given in the constructor to the lookups in Prepare.
 */
#include "pageview/menus/PageMenus.h"

#include "controls/common/SkinCommon.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace pageview {

// The order of the tests decides when several apply: a picture inside a link gets the picture
// menu, and selected text on a link gets the link menu. Prepare makes up for this by adding link
// or copy items to those menus.
MenuChoice ChooseMenu(const ContextRequest& request, bool gestureActive)
{
    // A right button that is drawing a gesture must not open a menu as well.
    if (gestureActive)
        return MenuChoice::None;
    if (request.image)
        return MenuChoice::Picture;
    const QString tag = request.activeTag.toLower();
    // The tag is compared in lower case, so "INPUT" matches too. The editable flag catches
    // editable content that is neither an input nor a textarea.
    if (tag == QLatin1String("input") || tag == QLatin1String("textarea") || request.editable) {
        const QString type = request.activeType.toLower();
        // None here ends the choice: a password field or submit button gets no menu at all, rather
        // than falling through to the page menu.
        if (type == QLatin1String("password") || type == QLatin1String("submit"))
            return MenuChoice::None;
        return MenuChoice::TextBox;
    }
    if (!request.linkUrl.isEmpty())
        return MenuChoice::Link;
    if (!request.selectedText.isEmpty())
        return MenuChoice::Selection;
    return MenuChoice::Page;
}

bool SelectionLooksLikeAddress(const QString& text)
{
    const QString lower = text.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("www."));
}

PageMenus::PageMenus(QWidget* owner)
    : QObject(owner)
{
    // The order is fixed: these positions are the indexes used by the local names below and by
    // Menu, so a change here must be made in all three places.
    const char* titles[5] = {"图片右键", "文本框", "链接", "选择文字", "右键菜单"};
    for (int i = 0; i < 5; ++i) {
        m_menus[i] = new QMenu(QString::fromUtf8(titles[i]), owner);
        m_menus[i]->setObjectName(QString::fromUtf8(titles[i]));
        // The browser's menu look: white with a hairline frame, the row under the pointer in
        // the theme's pale blue.
        m_menus[i]->setFont(controls::InterfaceFont(9));
        m_menus[i]->setStyleSheet(QStringLiteral(
            "QMenu { background: white; border: 1px solid #E0E0E0; padding: 4px 0px; }"
            "QMenu::item { padding: 6px 28px 6px 20px; color: #2B4A6B; }"
            "QMenu::item:selected { background: #E8F1FB; }"
            "QMenu::item:disabled { color: #A8B4C0; }"
            "QMenu::separator { height: 1px; background: #E3E8EF; margin: 4px 10px; }"));
    }
    QMenu* picture = m_menus[0];
    QMenu* textBox = m_menus[1];
    QMenu* link = m_menus[2];
    QMenu* selection = m_menus[3];
    QMenu* page = m_menus[4];

    Add(page, QStringLiteral("MnBack"), QStringLiteral("后退(&B)"));
    Add(page, QStringLiteral("MnForward"), QStringLiteral("前进(&F)"));
    Add(page, QStringLiteral("MnRefresh"), QStringLiteral("刷新(&L)"));
    page->addSeparator()->setObjectName(QStringLiteral("MnLine"));
    Add(page, QStringLiteral("MnSaveAs"), QStringLiteral("保存网页(&A)..."));
    Add(page, QStringLiteral("MnAddFav"), QStringLiteral("添加到收藏夹(&I)"));
    Add(page, QStringLiteral("MnPrintPage"), QStringLiteral("打印(&R)"));
    Add(page, QStringLiteral("MnTranslate"), QStringLiteral("翻译网页为默认语言(&T)"));
    Add(page, QStringLiteral("MnViewCode"), QStringLiteral("查看网页源代码(&V)"));
    page->addSeparator()->setObjectName(QStringLiteral("MnLine1"));
    Add(page, QStringLiteral("MnProperty"), QStringLiteral("查看网页属性"));

    Add(selection, QStringLiteral("MnCopy"), QStringLiteral("复制"));
    Add(selection, QStringLiteral("MnUseNormalSearch"), QStringLiteral("用 <SEARCHTYPE> 搜索"));
    Add(selection, QStringLiteral("MnOpenUrl"), QStringLiteral("在新页面打开"))->setVisible(false);
    Add(selection, QStringLiteral("MnUseOtherSearch"), QStringLiteral("使用其他搜索引擎搜索..."));

    Add(textBox, QStringLiteral("MnPageCut"), QStringLiteral("剪贴(&T)"));
    Add(textBox, QStringLiteral("MnPageCopy"), QStringLiteral("复制(&C)"));
    Add(textBox, QStringLiteral("MnPagePrint"), QStringLiteral("粘贴(&P)"));
    // The submenu takes the place of the plain paste item above it once two or more texts are
    // held; Prepare shows one of the two.
    m_pasteList = textBox->addMenu(QStringLiteral("粘贴(&P)"));
    m_pasteList->setObjectName(QStringLiteral("MnPagePrintList"));
    // Item compares the names of actions, not of menus, so the submenu's action needs the name as
    // well.
    m_pasteList->menuAction()->setObjectName(QStringLiteral("MnPagePrintList"));
    textBox->addSeparator()->setObjectName(QStringLiteral("Line2"));
    Add(textBox, QStringLiteral("MnSearchSelectText"), QStringLiteral("用 <SEARCHTYPE> 搜索选择文字"));

    Add(link, QStringLiteral("MnNewWin"), QStringLiteral("在后台打开链接(&B)"));
    Add(link, QStringLiteral("MnNewTab"), QStringLiteral("在新标签页打开链接(&T)"));
    Add(link, QStringLiteral("MnLinkSave"), QStringLiteral("下载目标链接(&K)..."));
    Add(link, QStringLiteral("MnLinkAddFav"), QStringLiteral("添加目标链接到收藏夹(&F)"));
    Add(link, QStringLiteral("MnLinkCopy"), QStringLiteral("复制目标链接(&E)"));
    QAction* line3 = link->addSeparator();
    line3->setObjectName(QStringLiteral("Line3"));
    line3->setVisible(false);
    Add(link, QStringLiteral("MnCopySelectLink"), QStringLiteral("复制选中文字(&C)"))->setVisible(false);

    Add(picture, QStringLiteral("MnOpenPictureLinkWin"), QStringLiteral("在后台打开链接(&B)"))->setVisible(false);
    Add(picture, QStringLiteral("MnOpenPictureLinkTab"), QStringLiteral("在新标签页打开链接(&T)"))->setVisible(false);
    QAction* line5 = picture->addSeparator();
    line5->setObjectName(QStringLiteral("Line5"));
    line5->setVisible(false);
    Add(picture, QStringLiteral("mnCopyPicture"), QStringLiteral("复制图片到剪贴板(&C)   "));
    Add(picture, QStringLiteral("MnSavePicture"), QStringLiteral("下载图片..."));
    QAction* line6 = picture->addSeparator();
    line6->setObjectName(QStringLiteral("Line6"));
    line6->setVisible(false);
    Add(picture, QStringLiteral("MnCopyPicSelectText"), QStringLiteral("复制选中文字(&E)"))->setVisible(false);
}

// Nothing is deleted by hand: the menus are children of the owner widget, and the actions belong
// to their menus.
PageMenus::~PageMenus() = default;

QAction* PageMenus::Add(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QMenu* PageMenus::Menu(MenuChoice choice) const
{
    switch (choice) {
    case MenuChoice::Picture:
        return m_menus[0];
    case MenuChoice::TextBox:
        return m_menus[1];
    case MenuChoice::Link:
        return m_menus[2];
    case MenuChoice::Selection:
        return m_menus[3];
    case MenuChoice::Page:
        return m_menus[4];
    case MenuChoice::None:
        break;
    }
    return nullptr;
}

// Searches the top level of the five menus, separators included, but does not go down into the
// paste submenu. The match is exact, and an unknown name gives null; Prepare uses the result
// unchecked, so a renamed item must be renamed there too.
QAction* PageMenus::Item(const QString& name) const
{
    for (QMenu* menu : m_menus) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

QList<QAction*> PageMenus::PasteItems() const
{
    // Leaves out the last two actions, the separator and the clear command that Prepare appends.
    // With three copied texts the submenu holds five actions and the first three are returned.
    // This relies on Prepare having filled the submenu for a text box.
    return m_pasteList->actions().mid(0, m_pasteList->actions().size() - 2);
}

void PageMenus::Prepare(MenuChoice choice, const ContextRequest& request, bool hasHoverLink, const QStringList& history)
{
    const bool selected = !request.selectedText.isEmpty();
    switch (choice) {
    case MenuChoice::Picture:
        // These items follow hasHoverLink, which the caller passes in, and not the link address in
        // the request.
        for (const char* name : {"MnOpenPictureLinkWin", "MnOpenPictureLinkTab", "Line5"})
            Item(QLatin1String(name))->setVisible(hasHoverLink);
        for (const char* name : {"MnCopyPicSelectText", "Line6"})
            Item(QLatin1String(name))->setVisible(selected);
        break;
    case MenuChoice::TextBox: {
        const bool list = history.size() >= 2;
        Item(QStringLiteral("MnPagePrint"))->setVisible(!list);
        m_pasteList->menuAction()->setVisible(list);
        // Clearing deletes the old entries along with their connections, so each showing starts
        // from the present history.
        m_pasteList->clear();
        for (int i = 0; i < history.size(); ++i) {
            // The caption is cut to 20 characters, so the entry reports its position in the
            // history instead of its text. That position is only right while the history is the
            // one passed in here.
            QAction* entry = m_pasteList->addAction(history.at(i).left(20));
            entry->setObjectName(QStringLiteral("MnPagePrintListT"));
            connect(entry, &QAction::triggered, this, [this, i] { emit PasteEntry(i); });
        }
        m_pasteList->addSeparator()->setObjectName(QStringLiteral("Line7"));
        QAction* clean = m_pasteList->addAction(QStringLiteral("清空剪贴板"));
        clean->setObjectName(QStringLiteral("MnCleanCopy"));
        // -1 cannot be a position in the history, so it marks the clear command on the same
        // signal.
        connect(clean, &QAction::triggered, this, [this] { emit PasteEntry(-1); });
        break;
    }
    case MenuChoice::Link:
        for (const char* name : {"MnCopySelectLink", "Line3"})
            Item(QLatin1String(name))->setVisible(selected);
        break;
    case MenuChoice::Selection: {
        // Opening and searching exclude each other: an address can be opened in a new page, other
        // text can be searched for.
        const bool address = SelectionLooksLikeAddress(request.selectedText);
        Item(QStringLiteral("MnOpenUrl"))->setVisible(address);
        Item(QStringLiteral("MnUseNormalSearch"))->setVisible(!address);
        break;
    }
    case MenuChoice::Page:
    case MenuChoice::None:
        break;
    }
}

} // namespace pageview
