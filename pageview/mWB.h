#pragma once

#include "pageview/PageServices.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;

namespace controls {
class RepeatingTimer;
}
namespace shell {
class Settings;
}

namespace pageview {

class PageEngineFactory;
class mWN;

// The page container: one page view per page instance (indices dense from 0, never given twice;
// a closed tab's page view goes with its engine page), of which the current one is shown. It
// switches pages with a slide of two page pictures or at once, routes the page form's
// commands to the current page (or a given one) and passes the page views' events on with
// the page's index. Tabs belong to the host; the container only knows indices.
class mWB : public QWidget
{
    Q_OBJECT
public:
    // `settings` and `factory` must outlive the container.
    mWB(shell::Settings& settings, PageServices services, PageEngineFactory& factory, QWidget* parent = nullptr);
    ~mWB() override;

    void DoWebResize();
    // Switches to page `Index` (created when missing): direction -1 slides the new page in
    // from the right, 1 from the left, 0 switches at once. A `sPageUrl` other than "" and
    // "about:startpage" is opened in the new page.
    void ChangePage(qint16 Index, qint16 AnimationDirection, const QString& sPageUrl = QString());
    // -1: the current page; otherwise page `sPageIndex` (created when missing), for which
    // "about:vtclose" becomes "about:blank".
    void OpenUrl(const QString& URL, qint16 sPageIndex = -1);
    void zGoBack();
    void zGoFoward();
    void zRefresh();
    // Refreshes the first page whose title is exactly `TitleName`.
    void zSelectRefresh(const QString& TitleName);
    void zStop();
    // The number of page views: the index the next new page gets.
    qint16 LoadNewPage() const;
    void OpenNewPage(const QString& cUrl);
    void LoadNewIndex(qint16 jIndex);
    // A page whose view is made only when it is first shown (or refreshed by its title) and
    // then opens `url` (nothing: the start page): its index is taken from now on, and Page()
    // gives null until then. `title` is what the tab shows meanwhile.
    qint16 AddWaitingPage(const QString& url, const QString& title);
    // Page view `index`, made already, opens `url` only when it is next shown.
    void SetWaiting(qint16 index, const QString& url, const QString& title);
    // The page's address is not asked for yet.
    bool IsWaiting(int index) const { return m_waiting.contains(index); }
    // Page view `index` belongs to no tab any more: it goes, and with its engine page whatever
    // only that page used (its renderer process, when no other page shares it). Its index stays
    // taken and finds no page from then on. The current page view never goes.
    void ReleasePage(qint16 index);
    void zWebZoom(qint16 iZoom, qint16 SetIndex = -1);
    // The queries give 0, an empty picture or false when the current page cannot be reached.
    qint16 RePageZoom() const;
    QPixmap zRePageSc();
    QPixmap zGetPageScreenshot();
    bool rNoAnimation() const;
    void SetNowpageFocus();
    void RefreshQL();
    void RefreshMe();
    QString RePageTitle();
    void DoWebZephLoadTheme();
    // Page commands of the current page.
    void zSaveAs();
    void zPrint();
    void zCode();
    void sFindText(const QString& sfText);
    // One wheel notch (the manager's scroll messages) and a page step, smoothly.
    void zScrollUpMini();
    void zScrollDownMini();
    void zScrollUpPage();
    void zScrollDownPage();

    qint16 CurrentPageIndex() const { return m_currentPageIndex; }
    qint16 OldPageIndex() const { return m_oldPageIndex; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Page view `index`, or null (none made yet, or released).
    mWN* Page(int index) const;
    mWN* CurrentPage() const { return Page(m_currentPageIndex); }
    // The slide strip (for the host's tests and looks), and whether its slide runs. The slide
    // steps on the image controls' clock, which tests step by hand.
    QWidget* SlideStrip() const { return m_nPicWeb; }
    bool Sliding() const;
    static constexpr int kSlideTickMs = 15;
    const PageServices& Services() const { return m_services; }

Q_SIGNALS:
    void BeforeNavigate(const QString& rPgeUrl, const QString& rPgeTitle);
    void NewPage(qint16 NewPageIndex, const QString& NewPageUrl, const QString& NewPageType, qint16 iPageZoom);
    void PageNavProgress(const QString& WebNavType, float WebNavProgress, qint16 NowvIndex);
    // The current page's first picture after a finished load reached the window on screen.
    void PageLoadedPictureShown();
    void UrlATitleChange(qint16 iPageIndex, const QString& NewUrl, const QString& NewTitle);
    void QuickTitleChange(qint16 iPageIndex, const QString& iTitle);
    void PageProperty(const QString& mUrl, const QString& mTitle);
    void AddFav();
    void ChangeUIFinish();
    // A closed tab's page view was let go (it is deleted right after).
    void PageReleased();
    void DownloadnFiles(const QString& mUrl);
    // The same request with the page that made it, just before DownloadnFiles.
    void PageDownloadAsked(pageview::mWN* page, const QString& url);
    void ShowQMMenu(bool iqValue);
    void QuickLink(qint16 Button, qint16 Index, const QString& QLUrl, const QString& QLCap);
    void InstallAppError(const QString& eAppName);
    // A page refused a store link whose name is no install name (mWN::StoreLinkRefused).
    void InstallLinkRefused();
    // A page asks the person about a store link it followed (see mWN::StoreInstallAsked); the
    // answer goes back to that page with mWN::AnswerStoreQuestion.
    void StoreInstallAsked(pageview::mWN* page, quint64 ticket, bool theme, const QString& name, const QString& asker);
    void StoreQuestionWithdrawn(pageview::mWN* page, quint64 ticket);
    void OpenNewPage2(const QString& nURL);
    void BlankPageNavButton(qint16 ClickNumber);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting
    {
        QString url;
        QString title;
    };
    mWN* EnsurePage(int index);
    // A new page view for index `index`, joined to the container.
    mWN* MakePage(int index);
    // The address a waiting page asks for now that it is needed (it waits no more); empty when
    // it was not waiting.
    QString TakeWaiting(int index);
    // The next new tab's page view, made while nothing else happens, so that opening a tab
    // does not wait for the many widgets of a page view.
    void PrepareSparePage();
    void Relay(mWN* page);
    void SlideStep();
    void FinishSlide();
    void FocusFlagsToCurrent();

    shell::Settings& m_settings;
    PageServices m_services;
    PageEngineFactory& m_factory;
    std::vector<mWN*> m_pages; // children of this widget; null where released or not made yet
    QHash<int, Waiting> m_waiting;
    mWN* m_spare = nullptr; // made ahead, hidden, not yet a page of the container
    QWidget* m_nPicWeb = nullptr;
    QLabel* m_imgSC[2] = {nullptr, nullptr};
    std::unique_ptr<controls::RepeatingTimer> m_slideTimer;

    qint16 m_currentPageIndex = 0;
    qint16 m_oldPageIndex = -1;
    qint16 m_targetPageIndex = 0;
    int m_slideTargetLeft = 0;
    float m_stripLeft = 0.0f;
};

} // namespace pageview
