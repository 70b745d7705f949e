// The address bar, the toolbar buttons, and what the form does with the events of its page
// container, its panel layer and its favourites bar.
#include "mainwindow/form/frmPage.h"

#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "lists/favorites/mFavorite.h"
#include "mainwindow/form/FavouriteStar.h"
#include "mainwindow/form/SearchRule.h"
#include "pageview/PageDialogGate.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "panels/layer/ToolBoxCard.h"
#include "panels/address/FavoriteEdits.h"
#include "panels/layer/InstallCard.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/nMenu.h"
#include "shell/OpenedBy.h"
#include "shell/OutsideAddresses.h"
#include "shell/Settings.h"
#include "shell/ShownAddress.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace mainwindow {

using imaging::PngImage;

namespace {

const QString Placeholder = QStringLiteral("输入网址或搜索");

QString ClipboardText()
{
    const QClipboard* clip = QGuiApplication::clipboard();
    return clip ? clip->text() : QString();
}

// The text after the first "]" of a folder entry; entries without one have no bare form.
bool MatchesEntry(const QString& entry, const QString& text)
{
    if (entry == text)
        return true;
    const int bracket = entry.indexOf(QLatin1Char(']'));
    return bracket >= 0 && entry.mid(bracket + 1) == text;
}

int Button(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

} // namespace

void frmPage::BuildRouting()
{
    m_lbUrl->installEventFilter(this);
    m_lbUrl->setCursor(Qt::IBeamCursor);
    for (PngImage* field : { m_urlBj, m_imgPix }) {
        connect(field, &PngImage::MouseDown, this, [this](qint16 b, qint16, float, float) { UrlBarPress(b); });
        connect(field, &PngImage::MouseEnter, this, [this] { m_urlBj->FadeInOut(75, 4); });
        connect(field, &PngImage::MouseExit, this, [this] { m_urlBj->FadeInOut(50, 4); });
    }
    BuildAddressMenu();

    // Back (left: back, right: history box; pressed and moved by less than 3 pixels either
    // way, the window follows the pointer until the button is up).
    m_cmdBack->SetOpacity(0);
    connect(m_cmdBack, &PngImage::Click, this, [this](qint16 b) {
        // The release that ends a window drag is no click.
        if (m_backDragged && b == 1)
            return;
        BackClick(b);
    });
    connect(m_cmdBack, &PngImage::MouseEnter, this, [this] {
        m_cmdBack->FadeInOut(100);
        m_backPressed = false;
    });
    connect(m_cmdBack, &PngImage::MouseExit, this, [this] {
        m_cmdBack->FadeInOut(0);
        m_cmdBack->SetShadowEnabled(false);
        m_backPressed = false;
    });
    connect(m_cmdBack, &PngImage::MouseDown, this, [this](qint16, qint16, float x, float y) {
        m_backPressPoint = QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        m_backDragged = false;
        m_cmdBack->SetShadowEnabled(true);
        m_cmdBack->FadeInOut(50);
        m_backPressed = true;
    });
    connect(m_cmdBack, &PngImage::MouseMove, this, [this](qint16, qint16, float x, float y) {
        if (!m_backPressed)
            return;
        if (std::abs(x - m_backPressPoint.x()) >= 3 || std::abs(y - m_backPressPoint.y()) >= 3)
            return;
        m_backPressed = false;
        m_backDragged = true;
        Q_EMIT DragRequested();
        // The drag has returned with the button up: the hover look while the pointer is on the
        // button. A window snapped to an edge or a half of the screen has left it elsewhere, and
        // the hover may have ended while the window was catching up with the pointer: the button
        // asks where the pointer is now, which takes the hover again or lets it go.
        m_backPressed = false;
        imaging::PngImageClock* clock = m_cmdBack->Clock();
        const QPoint cursor = clock->CursorPos();
        QWidget* under = clock->WidgetAt(cursor);
        const bool onForm = under && (under == this || isAncestorOf(under));
        const bool over = m_cmdBack->HitQuery(onForm ? QPointF(m_cmdBack->mapFromGlobal(cursor)) : QPointF(-1, -1));
        m_cmdBack->FadeInOut(over ? 100 : 0);
        if (!over)
            m_cmdBack->SetShadowEnabled(false);
    });
    connect(m_cmdBack, &PngImage::MouseUp, this, [this](qint16, qint16, float, float) {
        if (m_backPressed) {
            m_backPressed = false;
            m_cmdBack->FadeInOut(100);
        }
        m_cmdBack->SetShadowEnabled(false);
    });

    for (int i = 0; i < 6; ++i) {
        m_cmdTool[i]->SetOpacity(i == 5 ? 50 : 30);
        // Any button: the buttons act on their click whichever button made it.
        connect(m_cmdTool[i], &PngImage::Click, this, [this, i](qint16) { ToolClick(i); });
        connect(m_cmdTool[i], &PngImage::MouseEnter, this, [this, i] { ToolLook(i, true); });
        connect(m_cmdTool[i], &PngImage::MouseExit, this, [this, i] { ToolLook(i, false); });
        connect(m_cmdTool[i], &PngImage::MouseDown, this, [this, i](qint16, qint16, float, float) {
            ToolLook(i, true);
            if (i != 2)
                m_cmdToolBj->SetShadowEnabled(true);
        });
        connect(m_cmdTool[i], &PngImage::MouseUp, this, [this, i](qint16, qint16, float, float) {
            m_cmdToolBj->SetShadowEnabled(false);
            ToolLook(i, false);
        });
    }
    m_cmdTool[0]->setToolTip(QStringLiteral("前进"));
    m_cmdTool[1]->setToolTip(QStringLiteral("主页"));
    m_cmdTool[3]->setToolTip(QStringLiteral("工具箱"));
    m_cmdTool[4]->setToolTip(QStringLiteral("刷新"));
    m_cmdTool[5]->setToolTip(QStringLiteral("隐私模式"));
    m_cmdBack->setToolTip(QStringLiteral("后退（右键：历史记录）"));

    m_cmdAdd->SetOpacity(30);
    connect(m_cmdAdd, &PngImage::MouseDown, this, [this](qint16 b, qint16, float, float) { NewTabPress(b); });
    connect(m_cmdAdd, &PngImage::MouseEnter, this, [this] { m_cmdAdd->FadeInOut(50); });
    connect(m_cmdAdd, &PngImage::MouseExit, this, [this] { m_cmdAdd->FadeInOut(30); });

    m_lbAppMsgNum->hide();
    m_lbAppMsgNum->setAlignment(Qt::AlignCenter);
    // The unread count as a small red badge beside the apps button.
    m_lbAppMsgNum->setStyleSheet(QStringLiteral(
        "QLabel { background: #F0564A; color: white; border-radius: 8px; font-weight: bold; font-size: 8pt; }"));
    m_lbAppMsgNum->installEventFilter(this);

    RouteContainer();
    RouteLayer();
    RoutePageDownloads();

    // What the tool box reads of the form: where the page starts, its zoom, the slide setting,
    // the privacy badge.
    panels::ToolBoxHost host;
    host.pageTop = [this] { return m_fWeb->y(); };
    host.pageZoom = [this] { return m_fWeb->RePageZoom(); };
    host.noAnimation = [this]() -> std::optional<bool> { return m_fWeb->rNoAnimation(); };
    host.privacyOn = [this] { return PrivacyMode(); };
    // The strip offers to leave the browse mode that is on.
    host.browserMode = [this]() -> qint16 { return m_settings ? m_settings->BrowserModeState : 0; };
    m_mMenu->SetToolBoxHost(std::move(host));

    connect(m_mFav, &lists::mFavorite::FavOpenUrl, this, [this](const QString& url) {
        const shell::OpenedBy favourite(shell::OpenedBy::Favourite());
        if (CurrentTabShowsNothing())
            m_fWeb->OpenUrl(url);
        else
            m_fWeb->OpenNewPage(url);
    });
    connect(m_mFav, &lists::mFavorite::FavDelete, this, [this](const QString& caption) {
        if (!m_data)
            return;
        shell::PairedList& fav = m_data->Fav();
        for (int i = 0; i < fav.Count(); ++i) {
            if (MatchesEntry(fav.Names().at(i), caption)) {
                // Any position goes, the first too: an emptied record would match blank pages.
                fav.RemoveAt(i);
                FavouritesChanged();
                return;
            }
        }
    });
    connect(m_mFav, &lists::mFavorite::FavEdit, this, [this](const QString& url, int x) {
        if (!m_data)
            return;
        const shell::PairedList& fav = m_data->Fav();
        for (int i = 0; i < fav.Count(); ++i) {
            if (MatchesEntry(fav.Urls().at(i), url)) {
                m_mMenu->aShowAddFav(Snapshot(), fav.Names().at(i), fav.Urls().at(i), true, static_cast<qint16>(x - 125));
                return;
            }
        }
    });
}

void frmPage::BuildAddressMenu()
{
    m_mnTextMenu = new QMenu(QStringLiteral("地址栏菜单"), this);
    m_mnTextMenu->addAction(QStringLiteral("粘贴并打开(&O)      "), this, [this] { PasteAndOpen(false); });
    m_mnTextMenu->addAction(QStringLiteral("粘贴并在新标签页打开(&N)"), this, [this] { PasteAndOpen(true); });
    m_mnTextMenu->addSeparator();
    m_mnTextMenu->addAction(QStringLiteral("剪贴(&T)"), this, [this] {
        QGuiApplication::clipboard()->setText(m_lbUrl->text());
        SetAddressText(QString());
        UrlBarPress(1);
    });
    m_mnTextMenu->addAction(QStringLiteral("复制(&C)"), this, [this] {
        QGuiApplication::clipboard()->setText(m_lbUrl->text());
        UrlBarPress(1);
    });
    m_mnTextMenu->addAction(QStringLiteral("粘贴(&P)"), this, [this] {
        SetAddressText(ClipboardText());
        UrlBarPress(1);
    });
    m_mnTextMenu->addSeparator();
    m_mnTextMenu->addAction(QStringLiteral("清除(&D)"), this, [this] {
        SetAddressText(QString());
        UrlBarPress(1);
    });
}

bool frmPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const int b = Button(static_cast<QMouseEvent*>(event)->button());
        if (watched == m_lbUrl) {
            UrlBarPress(b);
            return true;
        }
        if (watched == m_lbAppMsgNum)
            return true;
    }
    if (watched == m_lbAppMsgNum) {
        // The badge is part of the apps button: a drag from it far enough to the left opens the
        // download panel; the release opens the app box (left) or the download panel (right),
        // unless a panel is shown by then.
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() != Qt::NoButton && move->position().x() + 48 < -3 && !m_mMenu->isVisible())
                OpenDwmBox();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const int b = Button(static_cast<QMouseEvent*>(event)->button());
            if (!m_mMenu->isVisible()) {
                if (b == 1)
                    OpenAppBox();
                else if (b == 2)
                    OpenDwmBox();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPage::SetAddressText(const QString& text)
{
    m_lbUrl->setText(shell::WithoutPassword(text));
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
}

QString frmPage::SearchOrAddress(const QString& text) const
{
    return IsSearchWords(text) ? SearchAddress(text, m_settings->SearchUrl) : text;
}

bool frmPage::CurrentTabShowsNothing() const
{
    // Blanks only (the bar before any page came) are the empty text too.
    const QString shown = m_lbUrl->text();
    return shown.trimmed().isEmpty() || shown == Placeholder;
}

void frmPage::UrlBarPress(int button)
{
    if (button == 2) {
        m_mnTextMenu->popup(QCursor::pos());
        return;
    }
    const QString text = m_lbUrl->text() == Placeholder ? QString() : m_lbUrl->text();
    m_mMenu->aShowUrlBox(Snapshot(), static_cast<qint16>(m_urlBj->width()), text);
}

void frmPage::PasteAndOpen(bool newTab)
{
    const shell::OpenedBy bar(shell::OpenedBy::AddressBar());
    const QString text = ClipboardText();
    SetAddressText(text);
    // No emptiness test here: an empty clipboard searches for nothing.
    const bool words = !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('.'))
        && !text.contains(QLatin1Char('\\'));
    const QString address = words ? SearchAddress(text, m_settings->SearchUrl) : text;
    if (newTab)
        m_fWeb->OpenNewPage(address);
    else
        m_fWeb->OpenUrl(address);
}

void frmPage::OpenInCurrentTab(const QString& text)
{
    const shell::OpenedBy bar(shell::OpenedBy::AddressBar());
    // The address box has its answer: it goes first, so that what the address opens (a download's
    // box, a store link's question) takes the layer.
    if (m_mMenu->Shown(QStringLiteral("Url_Pic")))
        m_mMenu->HideControl();
    if (AskedAsStoreLink(SearchOrAddress(text)))
        return;
    const int i = m_tabs.CurrentTabIndex();
    m_typed = TypedAddress { m_tabs.Record(i).PageIndex, text, m_tabs.Record(i).URL, m_tabs.Record(i).Caption };
    const int handedOn = m_downloadsHandedOn;
    // The tab shows and keeps the address without a password written into it; the page is asked
    // for as typed.
    m_tabs.SetUrl(i, shell::WithoutPassword(text));
    m_tabs.SetCaption(i, shell::WithoutPassword(text));
    SetAddressText(text);
    // A tab that is still sliding in must not open its start page over this address.
    m_tabs.TakePendingUrl(m_tabs.Record(i).PageIndex);
    // The page is asked for first: the engine's next step waits for nothing the tab strip and
    // the toolbar still have to draw.
    m_fWeb->OpenUrl(SearchOrAddress(text));
    SyncStrip();
    // The page may have taken the address as a download while it was asked for: the tab has
    // its page back.
    DecidePageType(m_downloadsHandedOn != handedOn ? m_tabs.Record(i).URL : text);
}

void frmPage::OpenInNewTab(const QString& text)
{
    const shell::OpenedBy bar(shell::OpenedBy::AddressBar());
    m_mMenu->HideControl(); // answered: what the address opens takes the layer
    m_fWeb->OpenNewPage(SearchOrAddress(text));
}

void frmPage::ChangeUrlText(const QString& text)
{
    m_urlBj->SetOpacity(100);
    const bool empty = text.isEmpty() || text.toLower() == QLatin1String("about:startpage");
    m_lbUrl->setText(empty ? Placeholder : text);
    m_urlBj->FadeInOut(60, 6);
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
}

void frmPage::BackClick(int button)
{
    if (button == 1) {
        m_fWeb->zGoBack();
    } else if (button == 2) {
        m_cmdBack->SetOpacity(100);
        m_cmdBack->SetShadowEnabled(false);
        m_backPressed = false;
        OpenHisBox();
    }
}

void frmPage::ToolLook(int i, bool enter)
{
    PngImage* b = m_cmdTool[i];
    if (enter) {
        const int left = i == 0 ? b->x() - 50 : b->x();
        const int width = i == 0 ? b->width() + 52 : b->width() + 2;
        m_cmdToolBj->setGeometry(left, b->y() + 1, width, b->height());
        m_cmdToolBj->stackUnder(b);
        if (i != 5)
            b->FadeInOut(85);
        if (i == 0 || i == 1)
            m_cmdToolBj->FadeInOut(50, 5);
        else if (i == 3)
            m_cmdToolBj->FadeInOut(30, 5);
        return;
    }
    m_cmdToolBj->FadeInOut(0, 5);
    if (i != 5)
        b->FadeInOut(30);
}

void frmPage::ToolClick(int index)
{
    switch (index) {
    case 0:
        m_fWeb->zGoFoward();
        break;
    case 1:
        m_fWeb->OpenUrl(m_settings->HomePage);
        break;
    case 2:
        if (m_pageTypeTag == QLatin1String("search"))
            m_mMenu->aShowSearchMenu(Snapshot(), m_searchEngineKey);
        else if (m_pageTypeTag.isEmpty())
            AddFavReaction();
        break;
    case 3: {
        const QString caption = m_tabs.Record(m_tabs.CurrentTabIndex()).Caption.toLower();
        m_mMenu->aShowToolBox(Snapshot(), caption == TabModel::NewTabCaption ? 0 : 1);
        break;
    }
    case 4:
        if (m_pageLoading)
            m_fWeb->zStop();
        else
            m_fWeb->zRefresh();
        break;
    case 5:
        m_mMenu->aShowYSM(Snapshot());
        break;
    default:
        break;
    }
}

void frmPage::NewTabPress(int button)
{
    if (button == 2) {
        const QString text = ClipboardText();
        const bool words = !text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('.'))
            && !text.contains(QLatin1Char('/'));
        m_fWeb->OpenNewPage(words ? SearchAddress(text, m_settings->SearchUrl) : text);
    } else {
        const QString& add = m_settings->AddCmd;
        m_fWeb->OpenNewPage(add == QStringLiteral("访问主页") ? QStringLiteral("gohome")
                : add == QStringLiteral("快速链接")          ? QStringLiteral("about:startpage")
                                                             : QStringLiteral("about:blank"));
    }
    m_cmdAdd->FadeInOut(30);
}

int frmPage::FavouriteIndexOf(const QString& url) const
{
    const QStringList urls = FavouriteUrls();
    for (int i = 0; i < urls.size(); ++i) {
        if (IsFavouriteUrl(url, { urls.at(i) }))
            return i;
    }
    return -1;
}

void frmPage::FavouritesChanged()
{
    m_mFav->AddFavorites();
    ShowFavCmd();
    if (m_data)
        m_data->ASaveFavFile();
}

void frmPage::AddFavReaction()
{
    // Whether the page is a favourite decides, not the icon's look: an https or search page can
    // be added like any other.
    const TabRecord& r = m_tabs.Record(m_tabs.CurrentTabIndex());
    if (r.URL.isEmpty() || r.URL == Placeholder)
        return;
    const int k = FavouriteIndexOf(r.URL);
    if (k < 0) {
        if (!m_data)
            return;
        m_data->AddFavorites(r.Caption, r.URL);
        m_mFav->AddFavorites();
        m_data->ASaveFavFile();
        ShowFavCmd();
        return;
    }
    if (m_data)
        m_mMenu->aShowAddFav(Snapshot(), m_data->Fav().Names().value(k), m_data->Fav().Urls().value(k));
}

void frmPage::OnBeforeNavigate(const QString& url)
{
    QString shown = url.isEmpty() || url == QLatin1String("about:startpage") ? Placeholder : url;
    shown.remove(QLatin1String("about:"));
    shown.remove(QLatin1String("http://"));
    SetAddressText(shown);
}

void frmPage::ShowPageAfterDownload(const QString& url)
{
    // Only a download the page on view handed on: a link, or the address typed into its tab.
    pageview::mWN* page = m_fWeb->CurrentPage();
    const int i = m_tabs.CurrentTabIndex();
    if (!page || page->PageIndex() != m_tabs.Record(i).PageIndex)
        return;
    ++m_downloadsHandedOn;
    if (page->DownloadLink() != url)
        return;
    if (m_typed.pageIndex == page->PageIndex() && m_tabs.Record(i).URL == m_typed.text) {
        m_tabs.SetUrl(i, m_typed.url);
        m_tabs.SetCaption(i, m_typed.caption);
        SyncStrip();
    }
    m_typed = TypedAddress();
    const QString shown = m_tabs.Record(i).URL;
    SetAddressText(shown.isEmpty() ? Placeholder : shown);
    DecidePageType(shown);
}

void frmPage::OnNavProgress(const QString& type, float progress, int pageIndex)
{
    const bool settled = progress == 1.0f || progress == 0.0f;
    m_imgPix->FadeInOut(settled ? 0 : 55);
    m_cmdTool[4]->LoadImage_FromResource(QStringLiteral("PAGE"), settled ? QStringLiteral("REFRESH") : QStringLiteral("STOP"));
    m_cmdTool[4]->setToolTip(settled ? QStringLiteral("刷新") : QStringLiteral("停止"));
    m_pageLoading = !settled;
    if (type == QLatin1String("loading")) {
        m_progressTarget = static_cast<int>(std::lround(m_urlBj->width() * progress));
    } else if (type == QLatin1String("finish")) {
        m_progressTarget = m_urlBj->width();
        m_imgPix->FadeInOut(0);
        m_cmdTool[4]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("REFRESH"));
        m_cmdTool[4]->setToolTip(QStringLiteral("刷新"));
        m_pageLoading = false;
    }
    m_timPagePixUI->setEnabled(false);
    if (m_tabs.Record(m_tabs.CurrentTabIndex()).PageIndex == pageIndex)
        m_timPagePixUI->setEnabled(true);
}

void frmPage::RouteContainer()
{
    using pageview::mWB;
    connect(m_fWeb, &mWB::BeforeNavigate, this, [this](const QString& url, const QString&) { OnBeforeNavigate(url); });
    connect(m_fWeb, &mWB::PageNavProgress, this,
        [this](const QString& type, float progress, qint16 index) { OnNavProgress(type, progress, index); });
    connect(m_fWeb, &mWB::PageProperty, this,
        [this](const QString& url, const QString& title) { ShowProperty(title, url); });
    connect(m_fWeb, &mWB::AddFav, this, [this] { AddFavReaction(); });
    connect(m_fWeb, &mWB::ShowQMMenu, this, [this](bool begins) {
        if (begins)
            m_mMenu->aShowQMenu(Snapshot());
        else
            m_mMenu->aMD();
    });
    connect(m_fWeb, &mWB::QuickLink, this, [this](qint16 action, qint16 tile, const QString& url, const QString& cap) {
        if (action == 1 && url.isEmpty())
            m_mMenu->aShowQLEdit(Snapshot(), tile, cap, url);
        else if (action == 1) {
            const shell::OpenedBy tile(shell::OpenedBy::QuickLink());
            m_fWeb->OpenUrl(url);
        }
        else if (action == 2)
            m_mMenu->aShowQMMenu(Snapshot(), tile, url, cap);
    });
    connect(m_fWeb, &mWB::InstallAppError, this, [this](const QString& name) {
        m_mMenu->ShowWhenFree([this, name] {
            m_mMenu->aShowMsgBox(Snapshot(), QStringLiteral("应用扩展已经安装"),
                QStringLiteral("应用扩展\"") + name
                    + QStringLiteral("\"可能已经存在，如果需要重新安装，请进入用用扩展管理器卸载后才能重新安装。"));
        }, panels::KeyOf(m_fWeb->CurrentPage()), panels::Opening::Message);
    });
    // A store link whose name is refused names nothing that could be installed.
    connect(m_fWeb, &mWB::InstallLinkRefused, this, [this] {
        m_mMenu->ShowWhenFree([this] {
            m_mMenu->aShowMsgBox(Snapshot(), QStringLiteral("无效的安装链接"),
                QStringLiteral("这个安装链接无效，没有安装任何内容。"));
        }, panels::KeyOf(m_fWeb->CurrentPage()), panels::Opening::Message);
    });
    connect(m_fWeb, &mWB::StoreInstallAsked, this, &frmPage::AskStoreQuestion);
    connect(m_fWeb, &mWB::StoreQuestionWithdrawn, this, [this](pageview::mWN* page, quint64 ticket) {
        if (m_storeQuestion.page == page && m_storeQuestion.ticket == ticket)
            WithdrawStoreQuestion();
    });
    // A page that asks for its window while its tab still slides in (a timer started as it
    // loaded) gets its bar once the slide is over, over the page itself.
    connect(m_fWeb, &mWB::OpenNewPage2, this, [this](const QString& url) {
        const panels::PageKey page = panels::KeyOf(m_fWeb->CurrentPage());
        AfterSlide([this, url, page] {
            m_mMenu->ShowWhenFree([this, url] {
                m_mMenu->aShowNwd(Snapshot(), url,
                    QStringLiteral("您浏览的网页请求弹出新的网页窗口：{URL}，您允许显示这个网页么？"), QString());
            }, page, panels::Opening::NewWindow);
        });
    });
    connect(m_fWeb, &mWB::BlankPageNavButton, this, [this](qint16 n) {
        if (n == 0)
            BackClick(2);
        else if (n == 1)
            aOpenURL(shell::OutsideAddress("navsearch"));
        else if (n == 2)
            Q_EMIT NavigationPageRequested();
    });
}

bool frmPage::AskedAsStoreLink(const QString& address)
{
    pageview::mWN* page = m_fWeb->CurrentPage();
    return page && page->AskForOpenedStoreLink(address);
}

void frmPage::AskStoreQuestion(pageview::mWN* page, quint64 ticket, bool theme, const QString& name, const QString& asker)
{
    // One question at a time: another store link neither opens a second nor changes the first.
    if (m_storeQuestion.ticket != 0 || (m_mMenu->CardsBuilt() && m_mMenu->Install().InstallQuestionOpen())) {
        page->AnswerStoreQuestion(ticket, false);
        return;
    }
    m_storeQuestion = { page, ticket };
    // A page that goes away meanwhile takes its question with it.
    connect(page, &QObject::destroyed, m_mMenu, [this, ticket] {
        if (m_storeQuestion.ticket == ticket)
            WithdrawStoreQuestion();
    });
    // Asked over a box the person is answering (an app's message, a link from another program),
    // the question comes once that box is answered.
    m_mMenu->ShowWhenFree([this, ticket, theme, name, asker] {
        if (m_storeQuestion.ticket != ticket)
            return; // withdrawn while it waited
        m_mMenu->aShowInstallQuestion(Snapshot(), theme, name, asker);
        // The pages take no key or click while the question stands, whatever has the focus, and
        // their own dialogs wait until it is answered.
        m_fWeb->setEnabled(false);
        pageview::PageDialogGate::Hold(true);
    }, panels::KeyOf(page), panels::Opening::Install);
}

void frmPage::WithdrawStoreQuestion()
{
    if (m_mMenu->CardsBuilt() && m_mMenu->Install().InstallQuestionOpen())
        m_mMenu->WithdrawInstallQuestion(); // answers no, through the card
    else
        StoreQuestionAnswered(false); // still waiting for its turn
}

void frmPage::StoreQuestionAnswered(bool install)
{
    const StoreQuestion question = std::exchange(m_storeQuestion, StoreQuestion());
    m_fWeb->setEnabled(true);
    pageview::PageDialogGate::Hold(false);
    if (question.page)
        question.page->AnswerStoreQuestion(question.ticket, install);
}

void frmPage::RouteLayer()
{
    using panels::nMenu;
    connect(m_mMenu, &nMenu::InstallQuestionAnswered, this, &frmPage::StoreQuestionAnswered);
    connect(m_mMenu, &nMenu::zOpenUrl, this, [this](const QString& t) { OpenInCurrentTab(t); });
    connect(m_mMenu, &nMenu::zOpenNewUrl, this, [this](const QString& t) { OpenInNewTab(t); });
    connect(m_mMenu, &nMenu::zChangeUrl, this, [this](const QString& t) { ChangeUrlText(t); });
    connect(m_mMenu, &nMenu::zToolCmdClick, this, [this](qint16 i) { ToolCommand(i); });
    connect(m_mMenu, &nMenu::zToolFindText, this, [this](const QString& t) { m_fWeb->sFindText(t); });
    connect(m_mMenu, &nMenu::zToolPageZoom, this, [this](qint16 zoom) { m_fWeb->zWebZoom(zoom); });
    connect(m_mMenu, &nMenu::zToolChangeBrsMode, this, [this](qint16 type) {
        Q_EMIT BrowseModeChosen(type == 0 ? 1 : type == 1 ? -1 : 0);
        Q_EMIT ManagerMessage(QStringLiteral("veltranasendtoapp://NAME=自动夜间模式\\\\\\MSG=end\\\\\\"));
    });
    connect(m_mMenu, &nMenu::OpenHistoryURL, this, [this](const QString& url) {
        const shell::OpenedBy history(shell::OpenedBy::History());
        m_fWeb->OpenNewPage(url);
    });
    connect(m_mMenu, &nMenu::HisHide, this, [this] {
        m_cmdBack->SetOpacity(100);
        m_cmdBack->FadeInOut(0);
    });
    connect(m_mMenu, &nMenu::DwnFinish, this, [this](const QString& file, const QString& path) {
        // A finished download never takes away a box the person is answering (the next
        // download's box, say): its notice comes once that box is answered.
        m_mMenu->ShowWhenFree([this, file, path] {
            m_mMenu->aShowNwd(Snapshot(), file, QStringLiteral("文件{URL}已经下载完毕，现在打开它么？"),
                QStringLiteral("download"), path);
        });
    });
    connect(m_mMenu, &nMenu::MsgBoxChoose, this, [this](bool, const QString& flag) {
        if (flag == QLatin1String("safe"))
            SetPrivacyMode(!PrivacyMode());
    });
    connect(m_mMenu, &nMenu::YSMCancel, this, [this] { SetPrivacyMode(false); });
    connect(m_mMenu, &nMenu::REQMenuIndex, this, [this](const QString& code) { GestureChosen(code); });
    connect(m_mMenu, &nMenu::ReSchMenu, this, [this](const QString& key) { SwitchSearchEngine(key); });
    connect(m_mMenu, &nMenu::aReAppAllMsgNum, this, [this](qint16 n) {
        if (n != 0) {
            m_lbAppMsgNum->setText(QString::number(n));
            m_lbAppMsgNum->show();
            // Over the toolbar, under an open card of the layer.
            m_lbAppMsgNum->raise();
            m_lbAppMsgNum->stackUnder(m_mMenu);
        } else {
            m_lbAppMsgNum->hide();
        }
    });
    connect(m_mMenu, &nMenu::NewQlError, this, [this](const QPixmap& picture) {
        m_mMenu->aShowMsgBox(picture, QStringLiteral("编辑快速链接失败"),
            QStringLiteral("您输入的网址可能存在错误，请检查网址正确性后再进行添加！"));
    });
    connect(m_mMenu, &nMenu::NwdOpenNewPage, this, [this](const QString& flag, const QString& url, const QString& extra) {
        // "打开" on the download-finished notice opens the file (its name and its folder).
        if (flag == QLatin1String("download")) {
            m_mMenu->Downloads().DwnOpenFinished(url, extra);
        } else {
            const shell::OpenedBy popup(shell::OpenedBy::PopupWindow());
            m_fWeb->OpenNewPage(url);
        }
    });
    // The card changes exactly the favourite it was opened on (none for a new one).
    connect(m_mMenu, &nMenu::FavEdit, this, [this](const QString& name, const QString& url, const QString& folder) {
        if (!m_data)
            return;
        panels::ApplyFavoriteEdit(*m_data, m_mMenu->Bookmark().FavOpenedOn(), name, url, folder);
        m_mFav->AddFavorites();
        ShowFavCmd();
    });
    connect(m_mMenu, &nMenu::FavDelete, this, [this](const QString& title) {
        if (!m_data)
            return;
        if (panels::ApplyFavoriteDelete(*m_data, m_mMenu->Bookmark().FavOpenedOn(), title)) {
            m_mFav->AddFavorites();
            ShowFavCmd();
        }
    });
}

void frmPage::ToolCommand(int index)
{
    switch (index) {
    case 1:
        m_fWeb->zSaveAs();
        break;
    case 3:
        OpenDwmBox();
        break;
    case 4:
        SlideFavBar(!FavBarShown());
        break;
    case 7:
        m_fWeb->zPrint();
        break;
    case 8:
        Q_EMIT SettingsPageRequested();
        break;
    case 9:
        Q_EMIT AboutRequested();
        break;
    default:
        break;
    }
}

void frmPage::GestureChosen(const QString& code)
{
    const int current = m_tabs.CurrentTabIndex();
    if (code == QLatin1String("u"))
        m_fWeb->zScrollUpPage();
    else if (code == QLatin1String("l"))
        BackClick(1);
    else if (code == QLatin1String("r"))
        ToolClick(0);
    else if (code == QLatin1String("d"))
        m_fWeb->zScrollDownPage();
    else if (code == QLatin1String("u1"))
        WinCmdClick(1, 1);
    else if (code == QLatin1String("u2"))
        ToolClick(4);
    else if (code == QLatin1String("u3"))
        m_fWeb->zSaveAs();
    else if (code == QLatin1String("l1")) {
        if (current - 1 >= 0)
            SelectTab(current - 1);
    } else if (code == QLatin1String("l2"))
        CloseTab(current);
    else if (code == QLatin1String("l3"))
        TabBackClick(1);
    else if (code == QLatin1String("r1")) {
        if (current + 1 <= m_tabs.Count() - 1)
            SelectTab(current + 1);
    } else if (code == QLatin1String("r2"))
        NewTabPress(1);
    else if (code == QLatin1String("r3"))
        m_fWeb->OpenUrl(ClipboardText());
    else if (code == QLatin1String("d1"))
        WinCmdClick(0, 1);
    else if (code == QLatin1String("d2"))
        WinCmdClick(2, 1);
}

void frmPage::SwitchSearchEngine(const QString& key)
{
    struct Engine
    {
        const char* key;
        const char* host;
        const char* name;
        const char* pattern;
    };
    static const Engine engines[] = {
        { "google", "searchgoogle", "谷歌搜索", "%1/search?&ie=GB2312&q=[URL]" },
        { "yahoo", "searchyahoo", "雅虎搜索", "http://%1/s?q=[URL]" },
        { "bing", "searchbing", "必应搜索", "%1/search?setmkt=zh-CN&q=[URL]" },
        { "so", "search360", "360搜索", "%1/s?src=Veltrana&q=[URL]" },
        { "baidu", "search", "百度搜索", "%1/baidu?ie=GB2312&wd=[URL]" },
    };
    for (const Engine& e : engines) {
        if (key == QLatin1String(e.key)) {
            m_settings->SearchName = QString::fromUtf8(e.name);
            m_settings->SearchUrl = QString::fromUtf8(e.pattern).arg(shell::OutsideAddress(e.host));
            break;
        }
    }
    m_fWeb->OpenUrl(SearchAddress(m_lbUrl->text(), m_settings->SearchUrl));
}

} // namespace mainwindow
