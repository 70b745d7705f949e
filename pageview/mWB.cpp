#include "pageview/mWB.h"

#include "controls/common/RepeatingTimer.h"
#include "imaging/control/ScreenPaint.h"
#include "pageview/PageEngine.h"
#include "pageview/mWN.h"
#include "platform/Trace.h"
#include "shell/OpenedBy.h"
#include "shell/Settings.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pageview {
namespace {

// One trailing "/" is cut from addresses and titles on their way to the host.
QString CutSlash(const QString& text)
{
    return text.endsWith(QLatin1Char('/')) ? text.left(text.size() - 1) : text;
}

// After a slide: long enough for a page that came on view to draw, short enough to be ready for
// the next tab a person opens.
constexpr int kSpareAfterMs = 100;

bool OpensAddress(const QString& url)
{
    return !url.isEmpty() && url != QLatin1String("about:startpage");
}

// A slide picture as the debug trace names it: "none", its size, and whether it is of one colour,
// and which (a page that had let its drawing go gives a blank picture; a new tab's empty page).
QString Described(const QPixmap& picture)
{
    if (picture.isNull())
        return QStringLiteral("none");
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb first = image.pixel(0, 0);
    bool plain = true;
    for (int y = 0; y < image.height() && plain; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        plain = std::all_of(row, row + image.width(), [first](QRgb p) { return p == first; });
    }
    return QStringLiteral("%1x%2%3")
        .arg(image.width())
        .arg(image.height())
        .arg(plain ? QStringLiteral(" of one colour ") + QColor(first).name() : QString());
}

} // namespace

mWB::mWB(shell::Settings& settings, PageServices services, PageEngineFactory& factory, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_services(std::move(services))
    , m_factory(factory)
{
    m_nPicWeb = new QWidget(this);
    m_nPicWeb->setObjectName(QStringLiteral("nPicWeb"));
    m_nPicWeb->setAutoFillBackground(true);
    QPalette pal = m_nPicWeb->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_nPicWeb->setPalette(pal);
    for (QLabel*& img : m_imgSC) {
        img = new QLabel(m_nPicWeb);
        img->setScaledContents(true);
    }
    m_nPicWeb->hide();

    m_slideTimer = std::make_unique<controls::RepeatingTimer>([this] { SlideStep(); });
    // Each place of the strip as it is drawn, for the debug trace (see eventFilter).
    if (platform::PaintTraceOn())
        m_nPicWeb->installEventFilter(this);

    EnsurePage(0);
    m_pages[0]->show();
}

mWB::~mWB()
{
    // Page views go before the engines' profile, which the factory's owner destroys later.
    for (mWN* page : m_pages)
        delete page;
    m_pages.clear();
    delete m_spare;
    m_spare = nullptr;
}

mWN* mWB::Page(int index) const
{
    return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

mWN* mWB::EnsurePage(int index)
{
    if (index < 0 || index > 32767)
        return nullptr;
    if (index < PageCount() && !m_pages[static_cast<size_t>(index)] && m_waiting.contains(index)) {
        m_pages[static_cast<size_t>(index)] = MakePage(index);
        return Page(index);
    }
    while (PageCount() <= index)
        m_pages.push_back(MakePage(PageCount()));
    return Page(index);
}

mWN* mWB::MakePage(int index)
{
    mWN* page = m_spare;
    m_spare = nullptr;
    if (page)
        page->StartPage();
    else
        page = new mWN(m_settings, m_services, m_factory.CreateEngine(), this);
    page->hide();
    page->ReadProperties({{QStringLiteral("PageIndex"), index}, {QStringLiteral("aFocus"), index == 0}});
    page->setGeometry(0, 0, width(), height());
    Relay(page);
    m_nPicWeb->raise();
    return page;
}

qint16 mWB::AddWaitingPage(const QString& url, const QString& title)
{
    const int index = PageCount();
    if (index > 32767)
        return -1;
    m_pages.push_back(nullptr);
    m_waiting.insert(index, { url, title });
    return static_cast<qint16>(index);
}

void mWB::SetWaiting(qint16 index, const QString& url, const QString& title)
{
    if (Page(index))
        m_waiting.insert(index, { url, title });
}

QString mWB::TakeWaiting(int index)
{
    const auto waiting = m_waiting.constFind(index);
    if (waiting == m_waiting.cend())
        return QString();
    // A waiting start page opens as the start page: its page view shows it once made.
    const QString url = waiting->url.isEmpty() ? QStringLiteral("about:startpage") : waiting->url;
    m_waiting.erase(waiting);
    return url;
}

void mWB::PrepareSparePage()
{
    // Not while a slide runs (its ticks come first), and one page view ahead at most.
    if (m_spare || m_nPicWeb->isVisible() || PageCount() == 0)
        return;
    m_spare = new mWN(m_settings, m_services, m_factory.CreateEngine(), this, false);
    m_spare->hide();
    m_spare->setGeometry(0, 0, width(), height());
    m_nPicWeb->raise();
}

void mWB::Relay(mWN* page)
{
    const qint16 i = page->PageIndex();
    connect(page, &mWN::RePageUrlAndTitle, this, [this, i](const QString& url, const QString& title) {
        emit UrlATitleChange(i, CutSlash(url), CutSlash(title));
    });
    connect(page, &mWN::BeforeNav, this, [this, i](const QString& url, const QString& title) {
        if (i == m_currentPageIndex)
            emit BeforeNavigate(CutSlash(url), CutSlash(title));
    });
    connect(page, &mWN::RePageNavProgress, this, [this, i](const QString& type, float progress) {
        if (i == m_currentPageIndex)
            emit PageNavProgress(type, progress, m_currentPageIndex);
    });
    connect(page, &mWN::LoadedPictureShown, this, [this, i] {
        if (i == m_currentPageIndex)
            emit PageLoadedPictureShown();
    });
    connect(page, &mWN::AddFavorite, this, [this](const QString&, const QString&) { emit AddFav(); });
    connect(page, &mWN::PageProperty, this, &mWB::PageProperty);
    connect(page, &mWN::NewPage, this, [this](const QString& url, const QString& type, qint16 zoom) {
        emit NewPage(static_cast<qint16>(PageCount()), url, type, zoom);
    });
    connect(page, &mWN::QuickPageTitleChange, this, [this, i](const QString& title) { emit QuickTitleChange(i, title); });
    connect(page, &mWN::ReFileDownload, this, [this, page](const QString& url) {
        emit PageDownloadAsked(page, url);
        emit DownloadnFiles(url);
    });
    connect(page, &mWN::ShowQMenu, this, &mWB::ShowQMMenu);
    connect(page, &mWN::QLClick, this,
            [this](qint16 button, const QString& url, const QString& title, qint16 index) {
                emit QuickLink(button, index, url, title);
            });
    connect(page, &mWN::AppInstallError, this, &mWB::InstallAppError);
    connect(page, &mWN::StoreLinkRefused, this, &mWB::InstallLinkRefused);
    connect(page, &mWN::StoreInstallAsked, this,
            [this, page](quint64 ticket, bool theme, const QString& name, const QString& asker) {
                emit StoreInstallAsked(page, ticket, theme, name, asker);
            });
    connect(page, &mWN::StoreQuestionWithdrawn, this, [this, page](quint64 ticket) { emit StoreQuestionWithdrawn(page, ticket); });
    connect(page, &mWN::NewPage2, this, &mWB::OpenNewPage2);
    connect(page, &mWN::NavButton, this, &mWB::BlankPageNavButton);
    // A page's ThemeChange is not passed on: a theme link brings the "更换主题" box once the
    // theme is in place, and nothing before.
}

void mWB::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DoWebResize();
}

bool mWB::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nPicWeb && event->type() == QEvent::Paint && platform::PaintTraceOn())
        imaging::TracePaint(imaging::PaintReachesScreen(m_nPicWeb), QStringLiteral("page slide at %1").arg(m_nPicWeb->x()));
    return QWidget::eventFilter(watched, event);
}

bool mWB::Sliding() const
{
    return m_slideTimer->IsActive();
}

void mWB::DoWebResize()
{
    if (mWN* page = CurrentPage())
        page->resize(width(), height());
}

void mWB::ChangePage(qint16 Index, qint16 AnimationDirection, const QString& pageUrl)
{
    if (Index == m_currentPageIndex)
        return;
    m_targetPageIndex = Index;
    m_oldPageIndex = m_currentPageIndex;
    m_nPicWeb->hide();
    m_slideTimer->Stop();

    mWN* next = EnsurePage(Index);
    if (!next)
        return;
    // A page not loaded yet asks for its address as it comes on view.
    const QString waitingUrl = TakeWaiting(Index);
    const QString sPageUrl = pageUrl.isEmpty() ? waitingUrl : pageUrl;
    if (pageUrl.isEmpty() && !waitingUrl.isEmpty())
        next->Engine().HeldFromBeforePrivacy(waitingUrl);
    mWN* old = Page(m_oldPageIndex);
    if (OpensAddress(sPageUrl))
        next->setNoNav();

    const int w = width();
    const int h = height();
    if (old)
        old->setGeometry(0, 0, w, h);
    next->setGeometry(0, 0, w, h);
    next->DoWebZephResize();
    for (QLabel* img : m_imgSC)
        img->setGeometry(0, 0, w, h);
    for (int i = 0; i < PageCount(); ++i) {
        if (mWN* page = m_pages[static_cast<size_t>(i)])
            page->setVisible(i == Index || i == m_currentPageIndex);
    }
    next->lower();

    // Two pictures side by side on a strip twice as wide; only the strip moves. A switch
    // without a slide never shows the strip, and a picture of a live page costs a full
    // render of it, so none is taken then.
    if (AnimationDirection != 0) {
        m_imgSC[0]->setPixmap(old ? old->zGetPageScreenshot() : QPixmap());
        if (next->zNoAnimation())
            m_imgSC[1]->clear(); // the strip's own background slides in
        else
            m_imgSC[1]->setPixmap(next->zGetPageScreenshot());
    }
    m_nPicWeb->setGeometry(0, 0, 2 * w, h);

    if (OpensAddress(sPageUrl))
        next->OpenUrl(sPageUrl);
    m_currentPageIndex = Index;

    if (AnimationDirection < 0) {
        m_stripLeft = 0.0f;
        m_nPicWeb->move(0, 0);
        m_imgSC[1]->move(w, 0);
        m_imgSC[0]->move(0, 0);
        m_slideTargetLeft = -w;
        m_nPicWeb->show();
        m_nPicWeb->raise();
        m_slideTimer->Start(kSlideTickMs);
    } else if (AnimationDirection > 0) {
        m_stripLeft = static_cast<float>(-w);
        m_nPicWeb->move(-w, 0);
        m_imgSC[1]->move(0, 0);
        m_imgSC[0]->move(w, 0);
        m_slideTargetLeft = 0;
        m_nPicWeb->show();
        m_nPicWeb->raise();
        m_slideTimer->Start(kSlideTickMs);
    } else {
        m_slideTargetLeft = 0;
        if (old)
            old->hide();
        next->show();
        FocusFlagsToCurrent();
        if (!m_settings.PendingOpenUrl.isEmpty())
            next->OpenUrl(m_settings.PendingOpenUrl);
        m_settings.PendingOpenUrl.clear();
    }
    // The debug trace follows every slide: where the strip starts and is to end and what its two
    // pictures hold, then each place it is drawn at (see eventFilter), and its end.
    if (AnimationDirection != 0 && platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("page slide from %1 to %2, pictures %3 and %4")
                                 .arg(m_nPicWeb->x())
                                 .arg(m_slideTargetLeft)
                                 .arg(Described(m_imgSC[0]->pixmap()), Described(m_imgSC[1]->pixmap())));

    if (!sPageUrl.isEmpty()) {
        std::optional<shell::OpenedBy> kept;
        if (pageUrl.isEmpty())
            kept.emplace(shell::OpenedBy::KeptTab());
        next->OpenUrl(sPageUrl);
    }
}

void mWB::SlideStep()
{
    if (!shell::Settings::IsOn(m_settings.ComicPage)) {
        FinishSlide();
        return;
    }
    const float step = (static_cast<float>(m_slideTargetLeft) - m_stripLeft) / 6.5f;
    m_stripLeft += step;
    m_nPicWeb->move(static_cast<int>(std::nearbyint(m_stripLeft)), 0);
    // Halves go to the even neighbour: the slide ends once a step is at most half a pixel.
    if (std::nearbyint(step) != 0.0f)
        return;
    FinishSlide();
}

void mWB::FinishSlide()
{
    m_stripLeft = static_cast<float>(m_slideTargetLeft);
    m_nPicWeb->move(m_slideTargetLeft, 0);
    if (platform::PaintTraceOn())
        platform::PaintTrace(QStringLiteral("page slide ended at %1").arg(m_nPicWeb->x()));
    if (mWN* target = Page(m_targetPageIndex))
        target->show();
    if (mWN* old = Page(m_oldPageIndex); old && m_oldPageIndex != m_targetPageIndex)
        old->hide();
    m_oldPageIndex = -1;
    m_currentPageIndex = m_targetPageIndex;
    m_nPicWeb->hide();
    update();
    // Stopped before the host hears of it, so a switch the host starts from its handler
    // keeps its own slide running.
    m_slideTimer->Stop();
    emit ChangeUIFinish();
    if (m_nPicWeb->isVisible())
        return; // the host started another switch
    FocusFlagsToCurrent();
    if (mWN* current = CurrentPage())
        current->setGeometry(0, 0, width(), height());
    // A tab was just opened or switched to: the next one may come soon, and the page view it
    // needs is made now, out of the way of the pages and the slides.
    if (!m_spare)
        QTimer::singleShot(kSpareAfterMs, this, [this] { PrepareSparePage(); });
}

void mWB::FocusFlagsToCurrent()
{
    for (int i = 0; i < PageCount(); ++i) {
        if (mWN* page = m_pages[static_cast<size_t>(i)])
            page->setaFocus(i == m_currentPageIndex);
    }
}

void mWB::OpenUrl(const QString& URL, qint16 sPageIndex)
{
    // A page not loaded yet that is closed needs no page view; one given an address opens that.
    if (sPageIndex != -1 && m_waiting.contains(sPageIndex)) {
        const bool closed = URL == QLatin1String("about:vtclose") && !Page(sPageIndex);
        if (!closed)
            EnsurePage(sPageIndex);
        m_waiting.remove(sPageIndex);
        if (closed)
            return;
    }
    if (sPageIndex == -1) {
        m_waiting.remove(m_currentPageIndex);
        if (mWN* page = EnsurePage(m_currentPageIndex))
            page->OpenUrl(URL);
        return;
    }
    mWN* page = EnsurePage(sPageIndex);
    if (!page)
        return;
    if (URL == QLatin1String("about:vtclose"))
        page->ClosePage();
    else
        page->OpenUrl(URL);
}

void mWB::zGoBack()
{
    if (mWN* page = CurrentPage())
        page->PageGoBack();
}

void mWB::zGoFoward()
{
    if (mWN* page = CurrentPage())
        page->PageGoForward();
}

void mWB::zRefresh()
{
    if (mWN* page = CurrentPage())
        page->PageRefresh();
}

void mWB::zStop()
{
    if (mWN* page = CurrentPage())
        page->PageStop();
}

void mWB::zSelectRefresh(const QString& TitleName)
{
    for (int i = 0; i < PageCount(); ++i) {
        mWN* page = m_pages[static_cast<size_t>(i)];
        if (const auto waiting = m_waiting.constFind(i); waiting != m_waiting.cend()) {
            // A page not loaded yet answers to the title its tab shows; refreshed, it loads.
            if (waiting->title != TitleName)
                continue;
            mWN* made = EnsurePage(i);
            const QString url = TakeWaiting(i);
            if (made) {
                made->Engine().HeldFromBeforePrivacy(url);
                const shell::OpenedBy kept(shell::OpenedBy::KeptTab());
                made->OpenUrl(url);
            }
            m_services.Trace(QStringLiteral("<<<index=%1;title=%2").arg(i).arg(TitleName));
            return;
        }
        if (page && page->GetTitle() == TitleName) {
            page->PageRefresh();
            m_services.Trace(QStringLiteral("<<<index=%1;title=%2").arg(i).arg(TitleName));
            return;
        }
    }
    m_services.Trace(QStringLiteral("<<<refresherror;"));
}

qint16 mWB::LoadNewPage() const
{
    return static_cast<qint16>(PageCount());
}

void mWB::OpenNewPage(const QString& cUrl)
{
    // A store link opens no tab: the page on view asks the person about it and stays as it is.
    if (mWN* page = CurrentPage(); page && page->AskForOpenedStoreLink(cUrl))
        return;
    emit NewPage(static_cast<qint16>(PageCount()), QStringLiteral("veltrananewtabpage://") + cUrl,
                 QStringLiteral("tab"), 100);
}

void mWB::LoadNewIndex(qint16 jIndex)
{
    EnsurePage(jIndex);
}

void mWB::ReleasePage(qint16 index)
{
    m_waiting.remove(index);
    mWN* page = Page(index);
    if (!page || index == m_currentPageIndex || index == m_targetPageIndex)
        return;
    // A slide that takes its picture out of view already holds that picture.
    m_pages[static_cast<size_t>(index)] = nullptr;
    page->hide();
    // Not at once: the close may come from one of the page's own events.
    page->deleteLater();
    emit PageReleased();
}

void mWB::zWebZoom(qint16 iZoom, qint16 SetIndex)
{
    if (mWN* page = Page(SetIndex == -1 ? m_currentPageIndex : SetIndex))
        page->mPageZoom(iZoom);
}

qint16 mWB::RePageZoom() const
{
    mWN* page = CurrentPage();
    return page ? page->ReZoom() : 0;
}

QPixmap mWB::zRePageSc()
{
    mWN* page = CurrentPage();
    return page ? page->zGetPageScreenshot() : QPixmap();
}

QPixmap mWB::zGetPageScreenshot()
{
    return zRePageSc();
}

bool mWB::rNoAnimation() const
{
    mWN* page = CurrentPage();
    return page && page->zNoAnimation();
}

void mWB::SetNowpageFocus()
{
    FocusFlagsToCurrent();
    // The current page's web view, focused just now by its focus flag, keeps the keys: taking
    // them back to the page view would only hand them to the web view again.
    if (mWN* page = CurrentPage()) {
        QWidget* focused = page->window()->focusWidget();
        if (!focused || !page->isAncestorOf(focused))
            page->setFocus(Qt::OtherFocusReason);
    }
}

void mWB::RefreshQL()
{
    for (mWN* page : m_pages) {
        if (page)
            page->LoadQl();
    }
    if (m_spare)
        m_spare->LoadQl();
}

void mWB::RefreshMe()
{
    if (mWN* page = CurrentPage())
        page->RefreshMe();
}

QString mWB::RePageTitle()
{
    mWN* page = CurrentPage();
    return page ? page->GetTitle() : QString();
}

void mWB::DoWebZephLoadTheme()
{
    for (mWN* page : m_pages) {
        if (page)
            page->DoZephLoadTheme();
    }
    if (m_spare)
        m_spare->DoZephLoadTheme();
}

void mWB::zSaveAs()
{
    if (mWN* page = CurrentPage())
        page->mSavePage();
}

void mWB::zPrint()
{
    if (mWN* page = CurrentPage())
        page->mPrintPage();
}

void mWB::zCode()
{
    if (mWN* page = CurrentPage())
        page->mShowPagecode();
}

void mWB::sFindText(const QString& sfText)
{
    if (mWN* page = CurrentPage())
        page->mFindText(sfText);
}

void mWB::zScrollUpMini()
{
    if (mWN* page = CurrentPage())
        page->scUm();
}

void mWB::zScrollDownMini()
{
    if (mWN* page = CurrentPage())
        page->scDm();
}

void mWB::zScrollUpPage()
{
    if (mWN* page = CurrentPage())
        page->scUP();
}

void mWB::zScrollDownPage()
{
    if (mWN* page = CurrentPage())
        page->scDP();
}

} // namespace pageview
