// The page form's tab strip and tab life cycle: the strip's widgets and looks, the gestures,
// selecting, closing and reopening, the page reports, the address-bar icon and the entry that
// opens an address or a search.
#include "mainwindow/form/frmPage.h"

#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "mainwindow/form/FavouriteStar.h"
#include "mainwindow/form/FormLooks.h"
#include "mainwindow/form/SearchRule.h"
#include "mainwindow/tabs/TabStripLayout.h"
#include "pageview/DownloadLinks.h"
#include "pageview/PageDialogGate.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "panels/layer/nMenu.h"
#include "shell/OpenedBy.h"
#include "shell/Settings.h"
#include "shell/ShownAddress.h"
#include "shell/data/BrowsingData.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace mainwindow {

using imaging::PngImage;

namespace {

const QString AddressPlaceholder = QStringLiteral("输入网址或搜索");

bool MiddleCloses(const QString& type)
{
    return type == QStringLiteral("滚轮中键关闭") || type == QStringLiteral("滚轮中键和双击关闭");
}

bool DoubleClickCloses(const QString& type)
{
    return type == QStringLiteral("双击关闭") || type == QStringLiteral("滚轮中键和双击关闭");
}

// A tab's caption: centred while it fits; a caption too long for its tab keeps its start and
// ends in "…" at the right, rather than losing letters at both ends. The label keeps the whole
// caption as its text (and the tab's tool tip names it too).
class TabCaption : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        const QFontMetrics metrics(font());
        const QString caption = text();
        if (metrics.horizontalAdvance(caption) <= area.width())
            painter.drawText(area, Qt::AlignCenter, caption);
        else
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(caption, Qt::ElideRight, area.width()));
    }
};

} // namespace

void frmPage::ReopenButtonLook(bool hover)
{
    const bool any = !m_tabs.ClosedUrls().isEmpty();
    if (hover) {
        m_tabBack->FadeInOut(any ? 50 : 20);
        m_tabBackBj->FadeInOut(10);
    } else {
        m_tabBack->FadeInOut(any ? 20 : 10);
        m_tabBackBj->FadeInOut(0, 5);
    }
}

void frmPage::AddTabControls()
{
    const int n = m_strip.size();
    TabControls t;
    t.bj = Image(130, 0, 206, 35);
    t.bj->SetScaleMethod(1);
    t.bj->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("BJ"));
    t.bj->SetOpacity(0);
    // The caption lets the mouse through to the tab background under it, so its presses,
    // clicks, double clicks and hovering are the tab's own.
    t.cap = new TabCaption(this);
    t.cap->setAlignment(Qt::AlignCenter);
    t.cap->setGeometry(152, 9, 156, 17);
    t.cap->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextColour(t.cap, m_captionColour);
    t.close = Image(312, 2, 22, 30);
    t.close->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("CLOSE"));
    t.close->SetOpacity(n == 0 ? 10 : 20);
    t.ico = Image(136, 10, 16, 16);
    t.ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
    t.ico->SetOpacity(70);
    t.line = new QWidget(this);
    Fill(t.line, m_tabLineColour);
    t.line->setAttribute(Qt::WA_TransparentForMouseEvents);
    t.line->setGeometry(336, 0, 1, 35);
    m_strip.push_back(t);

    connect(t.bj, &PngImage::MouseDown, this, [this, n](qint16 button, qint16, float, float) { TabPress(n, button); });
    connect(t.bj, &PngImage::MouseUp, this, [this, n](qint16, qint16, float, float) { TabExitLook(n); });
    connect(t.bj, &PngImage::DblClick, this, [this](qint16) { TabDoubleClick(); });
    connect(t.bj, &PngImage::MouseEnter, this, [this, n] { TabEnterLook(n); });
    connect(t.bj, &PngImage::MouseExit, this, [this, n] { TabExitLook(n); });
    // A closed tab's controls go away later: their last events find no position any more.
    const auto fadeClose = [this, n](int opacity) {
        if (n < m_strip.size())
            m_strip[n].close->FadeInOut(opacity);
    };
    connect(t.close, &PngImage::MouseEnter, this, [this, n, fadeClose] {
        TabEnterLook(n);
        fadeClose(30);
    });
    connect(t.close, &PngImage::MouseExit, this, [this, n, fadeClose] {
        TabExitLook(n);
        fadeClose(20);
    });
    connect(t.close, &PngImage::MouseDown, this, [fadeClose](qint16, qint16, float, float) { fadeClose(50); });
    connect(t.close, &PngImage::MouseUp, this, [fadeClose](qint16, qint16, float, float) { fadeClose(10); });
    connect(t.close, &PngImage::Click, this, [this, n](qint16) { CloseTab(n); });
    connect(t.ico, &PngImage::Click, this, [this, n](qint16) {
        Q_EMIT ManagerMessage(QStringLiteral("成功"));
        TabPress(n, 1);
    });
}

void frmPage::RemoveLastTabControls()
{
    const TabControls t = m_strip.takeLast();
    for (QWidget* w : { static_cast<QWidget*>(t.bj), static_cast<QWidget*>(t.cap),
             static_cast<QWidget*>(t.close), static_cast<QWidget*>(t.ico), t.line })
        w->deleteLater();
}

void frmPage::FadeTab(int position, int opacity, int step)
{
    if (position < 0 || position >= m_strip.size())
        return;
    m_strip[position].fadeTarget = opacity;
    m_strip[position].bj->FadeInOut(opacity, step);
}

void frmPage::TabEnterLook(int position)
{
    FadeTab(position, position == m_tabs.CurrentTabIndex() ? 40 : 15, 1);
}

void frmPage::TabExitLook(int position)
{
    FadeTab(position, position == m_tabs.CurrentTabIndex() ? 30 : 0, 1);
}

void frmPage::TabPress(int position, int button)
{
    if (position >= m_tabs.Count())
        return;
    if (button == 1)
        SelectTab(position);
    else if (button == 4 && MiddleCloses(m_settings->ClosePageType))
        CloseTab(position);
    if (position < m_strip.size())
        TabEnterLook(position);
}

void frmPage::TabDoubleClick()
{
    // The first press of the double click has already selected the tab.
    if (DoubleClickCloses(m_settings->ClosePageType))
        CloseTab(m_tabs.CurrentTabIndex());
}

void frmPage::SyncStrip()
{
    while (m_strip.size() > m_tabs.Count())
        RemoveLastTabControls();
    for (int i = 0; i < m_strip.size(); ++i) {
        m_strip[i].cap->setText(m_tabs.Record(i).Caption);
        m_strip[i].bj->setToolTip(m_tabs.Record(i).Caption);  // icon-only tabs still name their page
        m_strip[i].bj->show();
        m_strip[i].line->show();
    }
    for (int i = 0; i < m_strip.size(); ++i) {
        // Compared with the last fade asked for, not the opacity: a tab deselected while it
        // still fades in must turn back.
        // The tab on view may rest at 30 (selected) or 20 (its slide has ended), or show the
        // pointer over it at 40.
        const int target = i == m_tabs.CurrentTabIndex() ? 30 : 0;
        if (m_strip[i].fadeTarget != target
            && !(target == 30 && (m_strip[i].fadeTarget == 40 || m_strip[i].fadeTarget == 20))
            && !(target == 0 && m_strip[i].fadeTarget == 15 && m_strip[i].bj->isMouseOver()))
            FadeTab(i, target);
    }
    DofTabResize();
    Q_EMIT TabsChanged();
}

// What a selection shows besides the strip: the address, the icons, the page type.
void frmPage::ShowSelection()
{
    const int i = m_tabs.CurrentTabIndex();
    const TabRecord& r = m_tabs.Record(i);
    m_cmdTool[4]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("REFRESH"));
    m_pageLoading = false;
    const QString lower = r.URL.toLower();
    m_lbUrl->setText(lower == QLatin1String("about:startpage") || lower.isEmpty() ? AddressPlaceholder : r.URL);
    if (i < m_strip.size())
        m_strip[i].ico->setVisible(r.Caption != TabModel::NewTabCaption);
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
    m_mMenu->ToolSetSearchType();
    DecidePageType(r.URL);
    mDecideSearchType(i, r.Caption);
    m_timPagePixUI->setEnabled(false);
    m_imgPix->FadeInOut(0);
}

void frmPage::OnPageReport(int pageIndex, const QString& url, const QString& title)
{
    // Internal addresses read as the address bar shows them.
    QString address = url == QLatin1String("about:startpage") ? AddressPlaceholder
        : url == QLatin1String("about:blank")                 ? QString()
                                                               : url;
    address.remove(QLatin1String("about:"));
    QString caption = title == QLatin1String("about:startpage") ? TabModel::NewTabCaption
        : title == QLatin1String("about:blank")                 ? QStringLiteral("空白页")
                                                                 : title;
    if (caption != QLatin1String("about:vtclose"))
        caption.remove(QLatin1String("about:"));
    // Today's history, for every page that finished, https ones too; the history refuses
    // private, error, blank and repeated pages itself.
    if (m_data)
        m_data->AddHistory(caption, address);
    const int current = m_tabs.CurrentTabIndex();
    // A page came for the typed address: it is no download.
    if (m_typed.pageIndex == pageIndex)
        m_typed = TypedAddress();
    for (int i = 0; i < m_tabs.Count(); ++i) {
        // A tab whose page is not loaded yet keeps its caption and address over the start page
        // its page view shows meanwhile.
        if (m_tabs.Record(i).PageIndex != pageIndex || m_fWeb->IsWaiting(pageIndex))
            continue;
        m_tabs.SetCaption(i, caption);
        m_tabs.SetUrl(i, address);
        if (i == current)
            DecidePageType(address);
    }
    SyncStrip();
    if (m_tabs.Record(current).PageIndex == pageIndex) {
        const QString shown = m_tabs.Record(current).URL;
        m_lbUrl->setText(shown.isEmpty() ? AddressPlaceholder : shown);
        DecidePageType(shown);
        mDecideSearchType(current, m_tabs.Record(current).Caption);
    }
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
}

void frmPage::OnQuickTitle(int pageIndex, const QString& title)
{
    QString caption = title == QLatin1String("about:startpage") ? TabModel::NewTabCaption : title;
    if (caption != QLatin1String("about:vtclose"))
        caption.remove(QLatin1String("about:"));
    for (int i = 0; i < m_tabs.Count(); ++i) {
        if (m_tabs.Record(i).PageIndex != pageIndex || m_fWeb->IsWaiting(pageIndex))
            continue;
        m_tabs.SetCaption(i, caption);
        mDecideSearchType(i, caption);
    }
    SyncStrip();
}

void frmPage::OpenPendingUrl()
{
    // The page that has slid in opens its address; a page whose slide was cut short by the
    // next new tab opens its own too, where it stands.
    const int current = m_fWeb->CurrentPageIndex();
    const QString url = m_tabs.TakePendingUrl(current);
    if (!url.isEmpty())
        m_fWeb->OpenUrl(url);
    for (int index : m_tabs.PendingPages()) {
        if (m_fWeb->Page(index))
            m_fWeb->OpenUrl(m_tabs.TakePendingUrl(index), static_cast<qint16>(index));
    }
}

void frmPage::DofTabResize()
{
    const int twips = m_frameWidthTwips > 0 ? m_frameWidthTwips : width() * 15;
    const TabStripPlaces places = TabStripLayout::Lay(twips, m_tabs.Captions());
    for (int i = 0; i < places.tabs.size() && i < m_strip.size(); ++i) {
        const TabPlace& p = places.tabs[i];
        TabControls& t = m_strip[i];
        const int left = RoundHalfEven(p.left);
        const int right = RoundHalfEven(p.left + p.width);
        t.bj->setGeometry(left, 0, right - left, 35);
        t.cap->setGeometry(RoundHalfEven(p.captionLeft), 9, std::max(0, RoundHalfEven(p.captionWidth)), 17);
        t.ico->move(RoundHalfEven(p.iconLeft), 10);
        t.close->move(right - t.close->width() - 2, 2);
        t.line->move(right - 1, 0);
        t.cap->setVisible(p.captionVisible);
        t.close->setVisible(p.closeVisible);
        t.ico->setVisible(p.iconVisible);
        t.cap->raise();
    }
    m_lineBj[2]->setGeometry(0, 34, places.underlineEnd, 1);
    m_cmdAdd->move(RoundHalfEven(places.addLeft), m_cmdAdd->y());
}

void frmPage::SelectTab(int position)
{
    if (position < 0 || position >= m_tabs.Count())
        return;
    m_tabs.Select(position);
    SyncStrip();
    ShowSelection();
}

void frmPage::AddWaitingTab(const QString& url, const QString& caption, bool intoFirstTab)
{
    if (intoFirstTab) {
        const int pageIndex = m_tabs.Record(0).PageIndex;
        m_fWeb->SetWaiting(static_cast<qint16>(pageIndex), url, caption);
        m_tabs.SetCaption(0, caption);
        m_tabs.SetUrl(0, url);
    } else {
        const qint16 pageIndex = m_fWeb->AddWaitingPage(url, caption);
        if (pageIndex < 0)
            return;
        m_tabs.AddTab(pageIndex, caption, url);
        while (m_strip.size() < m_tabs.Count())
            AddTabControls();
    }
    SyncStrip();
    if (intoFirstTab && m_tabs.CurrentTabIndex() == 0)
        ShowSelection();
}

void frmPage::DecidePageType(const QString& url)
{
    if (url.startsWith(QLatin1String("https://"))) {
        m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), QStringLiteral("HTTPS"));
        m_cmdTool[2]->setToolTip(QStringLiteral("您与该网站建立的是加密连接"));
        m_pageTypeTag = QStringLiteral("https");
        return;
    }
    m_cmdTool[2]->setToolTip(QStringLiteral("添加新的收藏"));
    ShowFavCmd();
    m_pageTypeTag.clear();
}

void frmPage::mDecideSearchType(int position, const QString& title)
{
    if (position < 0 || position >= m_tabs.Count())
        return;
    PngImage* ico = m_strip.value(position).ico;
    if (m_settings->SearchPage != shell::Settings::On) {
        if (ico)
            ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
        return;
    }
    const SearchEngineMatch match = MatchSearchTitle(title);
    const bool current = position == m_tabs.CurrentTabIndex();
    if (match.suffix.isEmpty()) {
        if (ico)
            ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
        if (current) {
            ShowFavCmd();
            m_pageTypeTag.clear();
        }
        return;
    }
    QString words = title;
    words.remove(match.suffix);
    // A tab whose page is not loaded yet keeps the address it will load.
    if (!m_fWeb->IsWaiting(m_tabs.Record(position).PageIndex))
        m_tabs.SetUrl(position, words);
    if (ico)
        ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("QICO"));
    if (current) {
        m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("SEARCHICON"), match.logo);
        m_cmdTool[2]->setToolTip(QStringLiteral("切换搜索引擎"));
        m_pageTypeTag = QStringLiteral("search");
        m_searchEngineKey = match.key;
        if (!words.isEmpty())
            m_lbUrl->setText(words);
    }
}

void frmPage::SetFavouriteUrls(const QStringList& favUrls)
{
    m_favUrls = favUrls;
}

QStringList frmPage::FavouriteUrls() const
{
    return m_data ? m_data->Fav().Urls() : m_favUrls;
}

void frmPage::ShowFavCmd()
{
    const bool favourite = IsFavouriteUrl(m_tabs.Record(m_tabs.CurrentTabIndex()).URL, FavouriteUrls());
    m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), favourite ? QStringLiteral("ADDFAV") : QStringLiteral("ADDFAV2"));
    m_cmdTool[2]->setToolTip(favourite ? QStringLiteral("编辑这个收藏") : QStringLiteral("添加新的收藏"));
}

void frmPage::aOpenURL(const QString& url)
{
    // The one rule for opening an address or words from anywhere in the browser. The address
    // bar decides whether the current tab is empty: its prompt or no text at all. A tab whose
    // text was cleared therefore takes the next address, and since the bar shows the new text
    // at once, a second address that follows before the first page has answered gets a tab of
    // its own.
    const QString address = SearchOrAddress(url);
    if (AskedAsStoreLink(address))
        return;
    // A file to download opens no tab (one would stay empty): the download dialog takes it over
    // the page on view, as it does a download link of that page.
    QString link;
    if (pageview::MatchDownloadType(address, &link)) {
        m_mMenu->ShowWhenFree([this, link] {
            ForgetPageDownloadBox();
            m_mMenu->aShowNewDw(Snapshot(), link, m_settings->DownloadPath);
        });
        return;
    }
    if (!CurrentTabShowsNothing()) {
        m_fWeb->OpenNewPage(address);
        return;
    }
    const int i = m_tabs.CurrentTabIndex();
    const int pageIndex = m_tabs.Record(i).PageIndex;
    m_tabs.SetUrl(i, shell::WithoutPassword(url));
    SetAddressText(url);
    // The tab shows what was asked for until the page reports its title.
    if (!url.isEmpty())
        m_tabs.SetCaption(i, shell::WithoutPassword(url));
    DecidePageType(url);
    // A tab still sliding in with its start page waiting: this address takes its place.
    m_tabs.TakePendingUrl(pageIndex);
    SyncStrip();
    m_fWeb->OpenUrl(address, static_cast<qint16>(pageIndex));
}

// A page reports its title before its load has finished and its address with it: the closed
// list takes the address the page is at.
void frmPage::TakePageAddress(int position)
{
    pageview::mWN* page = m_fWeb->Page(m_tabs.Record(position).PageIndex);
    if (!page)
        return;
    const QString at = page->Engine().Location();
    if (!at.isEmpty() && !at.startsWith(QLatin1String("about:")))
        m_tabs.SetUrl(position, at);
}

pageview::mWN* frmPage::TabPage(int position) const
{
    if (position < 0 || position >= m_tabs.Count())
        return nullptr;
    return m_fWeb->Page(m_tabs.Record(position).PageIndex);
}

int frmPage::PositionOfPage(const QWidget* page) const
{
    for (int i = 0; page && i < m_tabs.Count(); ++i)
        if (TabPage(i) == page)
            return i;
    return -1;
}

void frmPage::CloseTab(int position)
{
    if (position < 0 || position >= m_tabs.Count())
        return;
    if (pageview::mWN* page = TabPage(position)) {
        m_mMenu->PageGone(panels::KeyOf(page));
        // A dialog of the page is still on the page's own call: it answers no, and the tab closes
        // once that call has returned, so nothing of the page goes from under it.
        if (pageview::PageDialogGate::Busy(page)) {
            pageview::PageDialogGate::Dismiss(page, [this, gone = QPointer<pageview::mWN>(page)] {
                if (const int at = PositionOfPage(gone); at >= 0)
                    CloseTab(at);
            });
            return;
        }
    }
    TakePageAddress(position);
    m_tabs.Close(position);
    m_tabBack->FadeInOut(m_tabs.ClosedUrls().isEmpty() ? 10 : 20);
    SyncStrip();
    // The tabs right of the closed one moved left: their icons follow their pages.
    for (int j = position; j < m_tabs.Count(); ++j)
        mDecideSearchType(j, m_tabs.Record(j).Caption);
    ShowSelection();
}

void frmPage::CloseAllPage()
{
    // As for one tab: the pages' dialogs answer no and their calls return before any page goes.
    if (pageview::PageDialogGate::Busy()) {
        pageview::PageDialogGate::DismissAll();
        pageview::PageDialogGate::AfterEndedCalls([form = QPointer<frmPage>(this)] {
            if (form)
                form->CloseAllPage();
        });
        return;
    }
    for (int i = 0; i < m_tabs.Count(); ++i) {
        m_mMenu->PageGone(panels::KeyOf(TabPage(i)));
        TakePageAddress(i);
    }
    m_tabs.CloseAll();
    SyncStrip();
    ShowSelection();
}

QMenu* frmPage::ClosedPagesMenu()
{
    delete m_closedMenu;
    if (m_tabs.ClosedCaptions().isEmpty())
        return nullptr;
    m_closedMenu = new QMenu(QStringLiteral("最近关闭"), this);
    const QStringList captions = m_tabs.ClosedCaptions();
    for (int k = 0; k < captions.size(); ++k) {
        connect(m_closedMenu->addAction(captions.at(k)), &QAction::triggered, this, [this, k] {
            if (k >= m_tabs.ClosedUrls().size())
                return;
            const QString url = m_tabs.TakeClosed(k);
            if (m_tabs.ClosedUrls().isEmpty())
                m_tabBack->FadeInOut(10);
            Reopen(url);
        });
    }
    return m_closedMenu;
}

void frmPage::TabBackClick(int button)
{
    QMenu* menu = ClosedPagesMenu();
    if (button == 2) {
        if (menu)
            menu->popup(mapToGlobal(QPoint(m_tabBack->x(), m_tabBack->y() + m_tabBack->height())));
        return;
    }
    if (button != 1)
        return;
    if (m_tabs.ClosedUrls().isEmpty())
        return;
    const QString url = m_tabs.TakeClosed();
    if (m_tabs.ClosedUrls().isEmpty())
        m_tabBack->FadeInOut(10);
    Reopen(url);
}

void frmPage::Reopen(const QString& url)
{
    const shell::OpenedBy closed(shell::OpenedBy::ClosedPage());
    // A tab closed while it showed no page comes back empty: the prompt it held is no address
    // and no words to search for.
    if (TabModel::IsEmptyTabAddress(url))
        m_fWeb->OpenNewPage(QStringLiteral("about:startpage"));
    else
        aOpenURL(url);
}

void frmPage::ChangePage(int pageIndex, int direction, const QString& url)
{
    m_fWeb->ChangePage(static_cast<qint16>(pageIndex), static_cast<qint16>(direction), url);
}

void frmPage::OpenUrl(const QString& url, int pageIndex)
{
    m_fWeb->OpenUrl(url, static_cast<qint16>(pageIndex));
}

void frmPage::LoadNewIndex(int pageIndex)
{
    m_fWeb->LoadNewIndex(static_cast<qint16>(pageIndex));
}

void frmPage::Zoom(int percent, int pageIndex)
{
    m_fWeb->zWebZoom(static_cast<qint16>(percent), static_cast<qint16>(pageIndex));
}

void frmPage::ReleasePage(int pageIndex)
{
    m_fWeb->ReleasePage(static_cast<qint16>(pageIndex));
}

void frmPage::ShowWelcomePage()
{
    Q_EMIT WelcomePageRequested();
}

} // namespace mainwindow
