/*
 * Creates one object for each card of the layer and fixes the two orders in which the layer walks
 * through them. The unique_ptr members own the cards; both vectors hold plain pointers into them
 * and are valid only as long as this struct. A new card needs a member, an initialiser and a place
 * in each order that should reach it, since nothing here derives one list from the other.
 */
#include "panels/layer/LayerCards.h"

#include "panels/layer/AddressBoxCard.h"
#include "panels/layer/AppBoxPanel.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/FourWayMenu.h"
#include "panels/layer/HistoryCard.h"
#include "panels/layer/InstallCard.h"
#include "panels/layer/MessageBoxCard.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/NoticeBar.h"
#include "panels/layer/PagePropsCard.h"
#include "panels/layer/PrivacyBanner.h"
#include "panels/layer/QuickLinkEditor.h"
#include "panels/layer/SearchChooserCard.h"
#include "panels/layer/SettingsTip.h"
#include "panels/layer/ThemeHint.h"
#include "panels/layer/TileMenu.h"
#include "panels/layer/ToolBoxCard.h"

namespace panels {

LayerCards::LayerCards(nMenu& layer)
    : messageBox(std::make_unique<MessageBoxCard>(layer))
    , notice(std::make_unique<NoticeBar>(layer))
    , pageProps(std::make_unique<PagePropsCard>(layer))
    , privacy(std::make_unique<PrivacyBanner>(layer))
    , settingTip(std::make_unique<SettingsTip>(layer))
    , themeChange(std::make_unique<ThemeHint>(layer))
    , toolBox(std::make_unique<ToolBoxCard>(layer))
    , searchChooser(std::make_unique<SearchChooserCard>(layer))
    , downloads(std::make_unique<DownloadPanel>(layer))
    , newDownload(std::make_unique<NewDownloadCard>(layer))
    , addressBox(std::make_unique<AddressBoxCard>(layer))
    , history(std::make_unique<HistoryCard>(layer))
    , bookmark(std::make_unique<BookmarkCard>(layer))
    , qlEditor(std::make_unique<QuickLinkEditor>(layer))
    , tileMenu(std::make_unique<TileMenu>(layer))
    , fourWay(std::make_unique<FourWayMenu>(layer))
    , appPanel(std::make_unique<AppBoxPanel>(layer))
    , install(std::make_unique<InstallCard>(layer))
{
    // The install question comes first here and last in the stacking order: the card on top is
    // also the first one asked.
    protocolOrder = { install.get(), bookmark.get(), messageBox.get(), history.get(), toolBox.get(), addressBox.get(),
        downloads.get(), newDownload.get(), privacy.get(), fourWay.get(), appPanel.get(), searchChooser.get(),
        tileMenu.get(), qlEditor.get(), pageProps.get(), notice.get(), settingTip.get(), themeChange.get() };
    // The message box is absent on purpose of this list: its controls are made before the
    // placeholder carriers, so walking this order alone does not build it.
    stackingOrder = { notice.get(), pageProps.get(), privacy.get(), settingTip.get(), themeChange.get(), toolBox.get(),
        searchChooser.get(), downloads.get(), newDownload.get(), addressBox.get(), history.get(), bookmark.get(),
        qlEditor.get(), tileMenu.get(), fourWay.get(), appPanel.get(), install.get() };
}

// Defined here because the header only declares the card classes, and unique_ptr needs the
// complete types to delete them.
LayerCards::~LayerCards() = default;

} // namespace panels
