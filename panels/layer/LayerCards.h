#pragma once

// The cards of the panel layer, each a class of its own, as the layer (nMenu) owns them: made
// with the layer, their controls built on the layer's first need.

#include <memory>
#include <vector>

namespace panels {

class nMenu;
class LayerCard;
class MessageBoxCard;
class NoticeBar;
class PagePropsCard;
class PrivacyBanner;
class SettingsTip;
class ThemeHint;
class ToolBoxCard;
struct ToolBoxHost;
class SearchChooserCard;
class DownloadPanel;
class NewDownloadCard;
class AddressBoxCard;
class HistoryCard;
class BookmarkCard;
class QuickLinkEditor;
class TileMenu;
class FourWayMenu;
class AppBoxPanel;
class InstallCard;

struct LayerCards
{
    explicit LayerCards(nMenu& layer);
    ~LayerCards();

    std::unique_ptr<MessageBoxCard> messageBox;
    std::unique_ptr<NoticeBar> notice;
    std::unique_ptr<PagePropsCard> pageProps;
    std::unique_ptr<PrivacyBanner> privacy;
    std::unique_ptr<SettingsTip> settingTip;
    std::unique_ptr<ThemeHint> themeChange;
    std::unique_ptr<ToolBoxCard> toolBox;
    std::unique_ptr<SearchChooserCard> searchChooser;
    std::unique_ptr<DownloadPanel> downloads;
    std::unique_ptr<NewDownloadCard> newDownload;
    std::unique_ptr<AddressBoxCard> addressBox;
    std::unique_ptr<HistoryCard> history;
    std::unique_ptr<BookmarkCard> bookmark;
    std::unique_ptr<QuickLinkEditor> qlEditor;
    std::unique_ptr<TileMenu> tileMenu;
    std::unique_ptr<FourWayMenu> fourWay;
    std::unique_ptr<AppBoxPanel> appPanel;
    std::unique_ptr<InstallCard> install;

    // The order the outside click closes them in, and Enter, the wheel and the way out look for
    // them in.
    std::vector<LayerCard*> protocolOrder;
    // The order their controls are made in, which is their stacking order: the message box (and
    // its veil) first, then the layer's placeholder carriers, then these; the install question
    // above every other card.
    std::vector<LayerCard*> stackingOrder;
};

} // namespace panels
