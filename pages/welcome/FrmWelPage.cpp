/*
 * Runs the start window: a title bar, three sub-pages side by side (History, Home, Navigate),
 * marker bars below them and a tip at either edge. m_curPage names the current sub-page and stays
 * empty until the first activation or ShowNav. Clicks on markers, drags and tips set m_slideTarget
 * and m_movingPage, and the m_movePage timer then calls SlideTick until the page has arrived. A
 * second timer, m_movTip, moves the edge tips as the pointer enters or leaves the edge zones. The
 * window opens nothing itself; it emits signals such as OpenPage and CloseWindow for its owner.
 */
#include "pages/welcome/FrmWelPage.h"

#include "imaging/control/PngImage.h"
#include "pages/welcome/WelcomePictures.h"
#include "pages/welcome/mWelHistory.h"
#include "pages/welcome/mWelNavigate.h"
#include "pages/welcome/mWelpage.h"
#include "shell/OutsideAddresses.h"
#include "shell/Settings.h"
#include "shell/ThemeFiles.h"
#include "shell/UrlEncode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace welcome {

using imaging::PngImage;

namespace {

const QColor kDefaultTitle(0x29, 0x3C, 0x4B); // &H4B3C29
const QColor kDefaultForm(0x1A, 0x25, 0x2F); // &H2F251A
const QColor kDefaultCaption(0xE0, 0xE0, 0xE0);

// Theme colours keep red in the lowest byte: 0x4B3C29 gives red 0x29, green 0x3C and blue 0x4B,
// the same as kDefaultTitle.
QColor FromBgr(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// An empty name counts as built in, so no theme folder is consulted for it.
bool BuiltInTheme(const QString& theme)
{
    return theme.isEmpty() || theme == QStringLiteral("默认蓝雅") || theme == QLatin1String("default");
}

// The title bar: a band in the title colour that drags the window.
class TitleBand : public QWidget
{
public:
    using QWidget::QWidget;
    // Assigned from outside by BuildTitle and DoLoadTheme; a change becomes visible only after
    // update().
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour);
        // A hairline of light along the lower edge parts the bar from the page.
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 14));
    }
};

// A flat coloured background, used for both the window button holder and the marker strip.
class ColourStrip : public QWidget
{
public:
    using QWidget::QWidget;
    QColor colour;
    bool painted = true; // the marker strip lets the form's glow show through

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!painted)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), colour);
    }
};

} // namespace

// A null history or navigate argument makes the page create its own. Either way setParent hands
// the sub-page to this widget, which then deletes it, so a caller must not keep ownership of what
// it passes in.
FrmWelPage::FrmWelPage(shell::Settings& settings, const QString& appPath, QWidget* parent,
    WelcomeSubPage* history, WelcomeSubPage* navigate)
    : QWidget(parent)
    , m_settings(settings)
    , m_appPath(appPath)
    , m_titleColour(kDefaultTitle)
    , m_formColour(kDefaultForm)
    , m_captionColour(kDefaultCaption)
{
    // Qt will not clear the background before painting, so paintEvent must cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    PngImage::MarkAsContainer(this);
    PngImage::SetContainerScaleMode(this, 3);
    // The widget is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // uses the title, the sub-pages and the tips, none of which exist yet.
    resize(1006, 752);

    m_movePage.setInterval(15);
    m_movTip.setInterval(15);
    connect(&m_movePage, &QTimer::timeout, this, &FrmWelPage::SlideTick);
    connect(&m_movTip, &QTimer::timeout, this, &FrmWelPage::TipTick);

    // The sub-pages lie under the title bar, the markers and the tips.
    m_history = history ? history : new mWelHistory(appPath);
    m_history->setParent(this);
    m_home = new mWelpage(settings, appPath, this);
    m_home->SetWeatherAddress(WeatherWidgetAddress(shell::OutsideAddress("weather")));
    m_navigate = navigate ? navigate : new mWelNavigate();
    m_navigate->setParent(this);
    // Children without an explicit hide would appear together with the window; Activate chooses
    // which one to show.
    for (WelcomeSubPage* page : { m_history, static_cast<WelcomeSubPage*>(m_home), m_navigate })
        page->hide();
    ConnectSubPage(m_history, SubPage::History);
    ConnectSubPage(m_home, SubPage::Home);
    ConnectSubPage(m_navigate, SubPage::Navigate);
    connect(m_home, &mWelpage::UrlGo, this, &FrmWelPage::OnUrlGo);
    connect(m_home, &mWelpage::CmdGoHome, this,
        [this] { emit OpenPage(QStringLiteral("frmpage"), QStringLiteral("gohome")); });
    connect(m_home, &mWelpage::LoadFinish, this, &FrmWelPage::OnLoadFinish);
    // Null when the caller passed a history page of another type; its tile signals are then not
    // connected.
    if (mWelHistory* tiles = HistoryTiles()) {
        connect(tiles, &mWelHistory::tClick, this, [this](const QString& url) {
            if (!url.isEmpty())
                emit OpenPage(QStringLiteral("frmpage"), url);
        });
        connect(tiles, &mWelHistory::SendToManager, this, &FrmWelPage::SendToManager);
    }
    if (mWelNavigate* directory = NavigateDirectory()) {
        connect(directory, &mWelNavigate::ReOpenUrl, this,
            [this](const QString& url) { emit OpenPage(QStringLiteral("frmpage"), url); });
    }

    // Both builders come after the sub-pages, so their widgets start above them in the stacking
    // order.
    BuildTitle();
    BuildMarkersAndTips();

    // Load: the customised title.
    const QString title = shell::GetCustomTitleName();
    if (!title.isEmpty())
        m_caption->setText(title);
    m_unloadAsked = false;

    // Watches the whole application, because pointer moves over child widgets would not reach this
    // widget's own handlers.
    qApp->installEventFilter(this);
}

FrmWelPage::~FrmWelPage()
{
    // Removed while the members the filter reads still exist.
    qApp->removeEventFilter(this);
}

void FrmWelPage::BuildTitle()
{
    auto* band = new TitleBand(this);
    band->colour = m_titleColour;
    band->installEventFilter(this);
    m_title = band;

    m_caption = new QLabel(kDesignCaption, m_title);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(9);
    m_caption->setFont(font);
    m_caption->setGeometry(16, 9, 300, 20);
    // The caption covers part of the band, so it is watched too; otherwise a press on the text
    // would not drag the window.
    m_caption->installEventFilter(this);

    auto* holder = new ColourStrip(m_title);
    holder->colour = m_titleColour;
    // Three buttons 27 apart and 30 wide end at 2 * 27 + 30 = 84, which fits into 85.
    holder->resize(85, kTitleHeight);
    m_buttonHolder = holder;
    PngImage::MarkAsContainer(m_buttonHolder);
    PngImage::SetContainerScaleMode(m_buttonHolder, 3);

    // Created before the buttons so that it lies beneath them. One plate serves all three and
    // moves under whichever is pressed.
    m_pressPlate = new PngImage(m_buttonHolder);
    m_pressPlate->setGeometry(0, 0, 30, 60);
    m_pressPlate->SetAutoSize(false);
    m_pressPlate->SetScaleMethod(1);
    m_pressPlate->LoadImage_FromStdPicture(pictures::PressPlate());
    m_pressPlate->SetOpacity(0);
    // Without this the plate could take the presses meant for the window buttons.
    m_pressPlate->setAttribute(Qt::WA_TransparentForMouseEvents);

    static const char* const kTips[] = { "最小化窗口", "最大化窗口", "关闭程序" };
    for (int i = 0; i < 3; ++i) {
        auto* button = new PngImage(m_buttonHolder);
        button->setGeometry(i * 27, 4, 30, 30);
        if (i == 1)
            button->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("MAXSIZE"));
        else
            button->LoadImage_FromStdPicture(pictures::WindowGlyph(i));
        button->SetOpacity(30);
        button->SetShadowColor(0xFFFFFF);
        button->SetShadowDepth(4);
        button->SetShadowOffsetX(-4);
        button->SetShadowOffsetY(-4);
        button->SetShadowOpacity(100);
        button->SetShadowEnabled(true);
        button->setToolTip(QString::fromUtf8(kTips[i]));
        // The glyphs rest at opacity 30 and brighten to 70 under the pointer. Leaving also fades
        // the plate, which covers a press that is dragged off the button.
        connect(button, &PngImage::MouseEnter, this, [button] { button->FadeInOut(70); });
        connect(button, &PngImage::MouseExit, this, [this, button] {
            m_pressPlate->FadeInOut(0);
            button->FadeInOut(30);
        });
        connect(button, &PngImage::MouseDown, this, [this, button](qint16, qint16, float, float) {
            m_pressPlate->move(button->x(), m_pressPlate->y());
            m_pressPlate->SetOpacity(30);
        });
        connect(button, &PngImage::MouseUp, this,
            [this](qint16, qint16, float, float) { m_pressPlate->FadeInOut(0); });
        // Only mouse button number 1 acts. The index chooses the signal in the order of kTips:
        // minimise, maximise, close.
        connect(button, &PngImage::Click, this, [this, i](qint16 mouseButton) {
            if (mouseButton != 1)
                return;
            if (i == 0)
                emit MinimiseWindow();
            else if (i == 1)
                emit ToggleMaximise();
            else
                emit CloseWindow();
        });
        m_winCmd[i] = button;
    }
}

void FrmWelPage::BuildMarkersAndTips()
{
    auto* strip = new ColourStrip(this);
    strip->colour = m_formColour;
    strip->painted = false;
    strip->resize(201, 10);
    strip->hide(); // until the first activation
    m_markerStrip = strip;
    PngImage::MarkAsContainer(m_markerStrip);
    PngImage::SetContainerScaleMode(m_markerStrip, 3);
    for (int i = 0; i < 3; ++i) {
        auto* bar = new PngImage(m_markerStrip);
        // Bars start at 1, 68 and 135 and are 65 wide, so the last ends at 200 within the strip's
        // 201.
        bar->setGeometry(1 + i * 67, 0, 65, 10);
        bar->LoadImage_FromStdPicture(pictures::MarkerBar());
        bar->SetOpacity(i == 1 ? 100 : 30);
        bar->setCursor(Qt::PointingHandCursor);
        // Relies on SubPage's numeric order matching the bars from left to right. The opacity
        // above and Activate likewise treat index 1 as Home and 2 as Navigate.
        const SubPage target = static_cast<SubPage>(i);
        // Pressing already switches. The Click that follows asks for the same target again, and
        // PlanSwitch decides whether anything is left to do.
        connect(bar, &PngImage::MouseDown, this,
            [this, target](qint16, qint16, float, float) { SwitchTo(target); });
        connect(bar, &PngImage::Click, this, [this, target](qint16) { SwitchTo(target); });
        m_marker[i] = bar;
    }

    m_lTip = new PngImage(this);
    // Both tips start just outside the page: this one ends at x = 0, the right one begins at
    // width().
    m_lTip->setGeometry(-55, 0, 55, 110);
    m_lTip->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("LHISTORY"));
    m_lTip->hide();
    m_rTip = new PngImage(this);
    m_rTip->setGeometry(width(), 0, 55, 110);
    m_rTip->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("RNAVIGATE"));
    m_rTip->hide();
    for (bool left : { true, false }) {
        PngImage* tip = left ? m_lTip : m_rTip;
        connect(
            tip, &PngImage::MouseDown, this, [this, left](qint16, qint16, float, float) { TipDown(left); });
        connect(tip, &PngImage::MouseUp, this, [this, left](qint16, qint16, float, float) { TipUp(left); });
    }
}

// Passes a sub-page's mouse signals to the shared drag handlers. Only x is used, since pages move
// sideways, and it is relative to the sub-page.
void FrmWelPage::ConnectSubPage(WelcomeSubPage* page, SubPage)
{
    connect(page, &WelcomeSubPage::MouseDown, this,
        [this, page](qint16, qint16, float x, float) { PageMouseDown(page, x); });
    connect(page, &WelcomeSubPage::MouseMove, this,
        [this, page](qint16, qint16, float x, float) { PageMouseMove(page, x); });
    connect(page, &WelcomeSubPage::MouseUp, this,
        [this, page](qint16, qint16, float, float) { PageMouseUp(page); });
}

mWelHistory* FrmWelPage::HistoryTiles() const
{
    return qobject_cast<mWelHistory*>(m_history);
}

mWelNavigate* FrmWelPage::NavigateDirectory() const
{
    return qobject_cast<mWelNavigate*>(m_navigate);
}

// The tiles receive the source before it is moved into the home page; in the other order they
// would get an emptied function.
void FrmWelPage::SetHistorySource(std::function<std::vector<HistoryTable>()> source)
{
    if (mWelHistory* tiles = HistoryTiles())
        tiles->SetHistorySource(source);
    m_home->SetHistorySource(std::move(source));
}

// The message is dropped when the history page is not an mWelHistory.
void FrmWelPage::HistoryTileMessage(const QString& message)
{
    if (mWelHistory* tiles = HistoryTiles())
        tiles->getMessage(message);
}

WelcomeSubPage* FrmWelPage::SubPageWidget(SubPage page) const
{
    switch (page) {
    case SubPage::History:
        return m_history;
    case SubPage::Home:
        return m_home;
    case SubPage::Navigate:
        return m_navigate;
    }
    return nullptr;
}

// The inverse of SubPageWidget; a widget that is none of the three gives no value.
std::optional<SubPage> FrmWelPage::Which(const WelcomeSubPage* page) const
{
    if (page == m_history)
        return SubPage::History;
    if (page == m_home)
        return SubPage::Home;
    if (page == m_navigate)
        return SubPage::Navigate;
    return std::nullopt;
}

// ---- lifecycle ---------------------------------------------------------------------------------

void FrmWelPage::showEvent(QShowEvent* event)
{
    // Activate runs at every show, not only the first; m_activated guards the part that may happen
    // once.
    QWidget::showEvent(event);
    Activate();
}

// The first close is normally refused while the window fades out; QueryUnload lets the second one
// through.
void FrmWelPage::closeEvent(QCloseEvent* event)
{
    if (QueryUnload())
        event->accept();
    else
        event->ignore();
}

void FrmWelPage::Activate()
{
    update();
    // QueryUnload compares this name, so the fade-out applies only while this page is the current
    // one.
    m_settings.CurrentPageName = QStringLiteral("frmwelpage");
    // Brought back after a fade-out that kept the program running: the next close fades again.
    m_unloadAsked = false;
    DoLoadTheme();
    if (!m_activated) {
        m_activated = true;
        // The start panel's navigation button may have made Navigation current before the page
        // was ever shown: it opens on that sub-page then.
        const bool navigate
            = m_curPage == SubPage::Navigate || m_settings.StartPage == QStringLiteral("导航界面");
        m_curPage = navigate ? SubPage::Navigate : SubPage::Home;
        WelcomeSubPage* first = SubPageWidget(*m_curPage);
        first->show();
        // With a moving page set, DoWelResize below starts the slide timer, which settles the page
        // and sets up the tips.
        m_movingPage = first;
        if (navigate) {
            // The start page is placed at once, with the markers and tips of its own.
            first->move(width() / 2 - first->width() / 2, first->y());
            // The markers and the left tip were built for Home in the middle. Starting on Navigate
            // moves the highlight to the third bar, and the left tip now leads to Home.
            m_marker[1]->SetOpacity(30);
            m_marker[2]->SetOpacity(100);
            m_lTip->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("LHOME"));
        }
        m_home->DoLoadAnmi();
        m_markerStrip->show();
    }
    // Returning to an open history page reloads it, since pages may have been visited meanwhile.
    if (m_curPage == SubPage::History)
        m_history->LoadHistory();
    m_home->RefreshDateIfStale();
    m_home->move(width() / 2 - m_home->width() / 2, m_home->y());
    DoWelResize();
    // Taking the focus lets keyPressEvent start an entry by typing. An entry box that is already
    // open keeps its focus.
    if (!m_home->InputType())
        setFocus(Qt::OtherFocusReason);
}

void FrmWelPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title gets its new width first, because PlaceTitleButtons measures from it.
    m_title->setGeometry(0, 0, width(), kTitleHeight);
    PlaceTitleButtons();
    DoWelResize();
}

void FrmWelPage::PlaceTitleButtons()
{
    // At a width of 1006 the 85 wide holder goes to 1006 - 85 + 1 - 6 = 916, which leaves 5 pixels
    // at the right.
    m_buttonHolder->move(m_title->width() - m_buttonHolder->width() + 1 - 6, 0);
}

void FrmWelPage::DoWelResize()
{
    const int w = width();
    const int h = height();
    const int W = w;
    // The tips' positions belong to the old size, so they are hidden, their timer is stopped and
    // the right one is parked beyond the new edge.
    m_lTip->hide();
    m_rTip->hide();
    m_movTip.stop();
    m_rTip->move(w, m_rTip->y());

    m_slideTarget = W / 2.0 - m_home->width() / 2.0;
    // Centres the page in the area below the title, then takes nine tenths of that, so it sits a
    // little high: a centred top of 100 becomes 90.
    const int top = RoundHalfEven(((h - kTitleHeight) / 2.0 + kTitleHeight - m_home->height() / 2.0) * 0.9);
    for (WelcomeSubPage* page : { static_cast<WelcomeSubPage*>(m_home), m_navigate, m_history })
        page->move(page->x(), top);
    // Puts the strip around the middle of the gap between the home page and the lower edge, 2
    // pixels higher than exact centring.
    const int stripTop = RoundHalfEven(
        (h - m_home->height() - top) / 2.0 + top + m_home->height() - m_markerStrip->height() / 2.0 - 2);
    m_markerStrip->move(RoundHalfEven(W / 2.0 - m_markerStrip->width() / 2.0), stripTop);
    // The order of the raise calls sets the stacking: the title ends on top, then the right tip,
    // the left tip and the markers, with the sub-pages beneath.
    m_markerStrip->raise();
    m_lTip->raise();
    m_rTip->raise();
    m_title->raise();
    // The new centre was only stored in m_slideTarget; the timer carries the page there.
    if (m_movingPage)
        m_movePage.start();
    update();
}

void FrmWelPage::DoLoadTheme()
{
    // A named theme without a style.ini matches neither branch below, so the colours in use stay
    // as they are.
    const QString& theme = m_settings.Theme;
    if (BuiltInTheme(theme)) {
        m_titleColour = kDefaultTitle;
        m_formColour = kDefaultForm;
        m_captionColour = kDefaultCaption;
    } else if (QFile::exists(shell::ThemeFolderPath(theme) + QStringLiteral("style.ini"))) {
        m_titleColour = FromBgr(shell::GetWelPageBackColor(theme));
        m_formColour = FromBgr(shell::GetWelPageBackColor2(theme));
        m_captionColour = FromBgr(shell::GetWelTitleColor(theme));
    }
    // The casts are unchecked and rely on BuildTitle and BuildMarkersAndTips having created
    // exactly these types.
    static_cast<TitleBand*>(m_title)->colour = m_titleColour;
    static_cast<ColourStrip*>(m_buttonHolder)->colour = m_titleColour;
    static_cast<ColourStrip*>(m_markerStrip)->colour = m_formColour;
    for (WelcomeSubPage* page : { m_history, m_navigate, static_cast<WelcomeSubPage*>(m_home) })
        page->tSetBackColor(m_titleColour);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, m_captionColour);
    m_caption->setPalette(palette);
    m_title->update();
    m_buttonHolder->update();
    m_markerStrip->update();
    update();
    m_home->DoLoadTheme();
}

// Marks Navigate as current without starting a slide. Called before the first show, it makes
// Activate open on that sub-page.
void FrmWelPage::ShowNav()
{
    m_curPage = SubPage::Navigate;
    m_navigate->show();
    m_movingPage = m_navigate;
}

void FrmWelPage::ShowWelcomePage()
{
    emit OpenPage(QStringLiteral("frmwelpage"), QString());
}

// Answers whether the window may close now. The first request on this page returns false and asks
// for a fade-out; a repeated one returns true, as does a request while another page is current.
// Activate clears the flag, so a window that was brought back fades again.
bool FrmWelPage::QueryUnload()
{
    if (m_settings.CurrentPageName != QLatin1String("frmwelpage") || m_unloadAsked)
        return true;
    // Both flags are set before the signal goes out, so a receiver that closes the window at once
    // is already let through.
    m_unloadAsked = true;
    m_settings.MainWindowClosed = true;
    emit FadeOutRequested();
    return false;
}

// ---- painting ------------------------------------------------------------------------------------

void FrmWelPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_formColour);
    // A faint glow behind the middle keeps the dark field from looking empty.
    QRadialGradient glow(QPointF(width() / 2.0, height() * 0.45), qMax(width(), height()) * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 16));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(rect(), glow);

    // Soft shadows under the sub-pages on view.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (WelcomeSubPage* page : { m_history, static_cast<WelcomeSubPage*>(m_home), m_navigate }) {
        if (!page->isVisible())
            continue;
        const QRectF body = QRectF(page->geometry());
        // Fourteen nested rounded rectangles, each almost transparent, add up to a soft edge:
        // close to the page many overlap, at the rim only the largest remains. The shift of 5
        // pushes the shadow down, so the largest reaches 9 above the page and 19 below it.
        for (int i = 14; i >= 1; --i) {
            QPainterPath path;
            path.addRoundedRect(body.adjusted(-i, -i + 5, i, i + 5), i, i);
            painter.setBrush(QColor(0, 0, 0, 7));
            painter.drawPath(path);
        }
    }
}

// ---- keys ----------------------------------------------------------------------------------------

void FrmWelPage::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only keys that type something (and Enter) start an entry; shortcuts belong to the frame.
    const bool typesCharacter = !text.isEmpty() && text.at(0).isPrint();
    // An ignored event travels on to the parent, which keeps shortcuts working. Sub-pages other
    // than Home have no entry to start.
    if (m_curPage != SubPage::Home || (!enter && !typesCharacter)) {
        event->ignore();
        return;
    }
    // With the box already open, typed text is passed on to it, while Enter is left to others.
    if (m_home->InputType()) {
        if (enter) {
            event->ignore();
            return;
        }
        m_home->TypeIntoBox(text);
        event->accept();
        return;
    }
    m_home->ChangeInputType(true);
    event->accept();
    // Enter only opens the box. A typed character becomes its first text, unless the box did not
    // open.
    if (enter || !m_home->InputType())
        return;
    m_home->setInputStr(text);
}

// ---- opening pages -------------------------------------------------------------------------------

void FrmWelPage::OnUrlGo(const QString& text, bool isSearch)
{
    // The template is read from the settings at this moment, so a changed search engine applies to
    // the next search. Other text is passed on untouched.
    if (isSearch)
        emit OpenPage(QStringLiteral("frmpage"), shell::FillSearchTemplate(m_settings.SearchUrl, text));
    else
        emit OpenPage(QStringLiteral("frmpage"), text);
}

void FrmWelPage::OnLoadFinish()
{
    emit OpeningFinished();
    // The update check may end before or after the opening. If it ended earlier, the call below
    // finds its caption; if later, UpdateCheckFinished sees this flag and gives the notice.
    m_dateShown = true;
    NoticeIfNewerVersion();
}

void FrmWelPage::UpdateCheckFinished()
{
    if (m_dateShown && !m_noticeGiven)
        NoticeIfNewerVersion();
}

void FrmWelPage::NoticeIfNewerVersion()
{
    // Without a caption provider the text is empty and no notice follows.
    const QString caption = m_updateCaption ? m_updateCaption() : QString();
    // The prefix is exactly seven characters long, counting the full-width colon, so left(7) has
    // to change together with it.
    if (caption.left(7) != QStringLiteral("发现最新版本："))
        return;
    m_noticeGiven = true;
    emit DebugLine(QStringLiteral(">>>检查到新版本"));
    emit SendToManager(QStringLiteral("veltranaupdate"));
}

// ---- switching -----------------------------------------------------------------------------------

void FrmWelPage::SwitchTo(SubPage to)
{
    // Before the first activation there is no page to leave, so the request is dropped.
    if (!m_curPage)
        return;
    WelcomeSubPage* incoming = SubPageWidget(to);
    const SwitchPlan plan = PlanSwitch(*m_curPage, to, width(), incoming->width());
    if (!plan.valid)
        return;
    WelcomeSubPage* leaving = SubPageWidget(*m_curPage);
    // Set before the slide starts, because SlideTick chooses the tips and the pages to hide by the
    // current sub-page.
    m_curPage = to;
    if (to != SubPage::Home)
        incoming->mComicStart();
    const int top
        = RoundHalfEven(((height() - kTitleHeight) / 2.0 + kTitleHeight - incoming->height() / 2.0) * 0.9);
    // The incoming page begins at the plan's starting place and is shown only after being moved
    // there, so it does not flash at its old position.
    incoming->move(plan.startLeft, top);
    m_slideTarget = width() / 2.0 - incoming->width() / 2.0;
    incoming->show();
    m_movingPage = incoming;
    // SlideTick moves this page by the same steps, so the two travel as a pair.
    m_leavingPage = leaving;
    for (int i = 0; i < 3; ++i)
        m_marker[i]->FadeInOut(plan.markers[i]);
    if (to == SubPage::History)
        m_history->LoadHistory();
    m_lTip->raise();
    m_rTip->raise();
    m_movePage.start();
}

// One step of the slide. It moves the incoming and leaving pages together, lets the tips follow
// the uncovered edge and, once the step is zero, hides the other pages, loads the tip pictures for
// the new neighbours and stops its timer. A drag uses the same path with a target that keeps
// changing.
void FrmWelPage::SlideTick()
{
    // TipTick moves the same two tips, so it must not run during a slide.
    m_movTip.stop();
    if (!m_movingPage || !m_curPage) {
        m_movePage.stop();
        return;
    }
    const int W = width();
    const int H = height();
    const int step = SlideStep(m_slideTarget, m_movingPage->x());
    m_movingPage->move(m_movingPage->x() + step, m_movingPage->y());
    // Without the comparison, a page that is both moving and leaving would be moved twice in one
    // tick.
    if (m_leavingPage && m_leavingPage != m_movingPage)
        m_leavingPage->move(m_leavingPage->x() + step, m_leavingPage->y());

    // The tips follow the current sub-page out of the edge it uncovers.
    WelcomeSubPage* current = SubPageWidget(*m_curPage);
    const int L = current->x();
    const int P = current->width();
    // Applies when the page has slipped left and uncovered the right edge. With window and page
    // 1000 wide and a tip of 55, a page at -30 lets the tip travel with it by the same step; at
    // -60 the tip stands fully out at 945. The return value tells whether the rule applied.
    const auto rightRule = [&]() {
        if (!(L < 0 && W > L + P))
            return false;
        m_rTip->move(m_rTip->x(), H / 2 - m_rTip->height() / 2);
        if (L > -m_rTip->width()) {
            m_rTip->show();
            m_rTip->move(m_rTip->x() + step, m_rTip->y());
        } else if (L < -m_rTip->width()) {
            m_rTip->show();
            m_rTip->move(W - m_rTip->width(), m_rTip->y());
        } else {
            m_rTip->move(W, m_rTip->y());
            m_rTip->hide();
        }
        return true;
    };
    // The mirror image for the left edge: in the same example a page at 30 carries the tip along,
    // and at 60 the tip rests at 0.
    const auto leftRule = [&]() {
        if (!(W < L + P))
            return false;
        m_lTip->move(m_lTip->x(), H / 2 - m_lTip->height() / 2);
        if (L + P < W + m_lTip->width()) {
            m_lTip->show();
            m_lTip->move(m_lTip->x() + step, m_lTip->y());
        } else if (L + P > W + m_lTip->width()) {
            m_lTip->show();
            m_lTip->move(0, m_lTip->y());
        } else {
            m_lTip->move(-m_lTip->width(), m_lTip->y());
            m_lTip->hide();
        }
        return true;
    };
    switch (*m_curPage) {
    case SubPage::Home:
        // The left rule is tried only when the right one did not apply. Home has a neighbour on
        // both sides, while History has one only on the right and Navigate only on the left.
        if (!rightRule() && !leftRule()) {
            m_lTip->hide();
            m_rTip->hide();
        }
        break;
    case SubPage::History:
        if (!rightRule())
            m_rTip->hide();
        break;
    case SubPage::Navigate:
        if (!leftRule())
            m_lTip->hide();
        break;
    }
    // Large steps could carry a tip past its resting place, so both are held at their own edge.
    if (m_lTip->isVisible() && m_lTip->x() > 0)
        m_lTip->move(0, m_lTip->y());
    if (m_rTip->isVisible() && m_rTip->x() < W - m_rTip->width())
        m_rTip->move(W - m_rTip->width(), m_rTip->y());

    update();
    // The rest is the arrival and must run only once the page has stopped moving.
    if (step != 0)
        return;
    const QString section = QStringLiteral("WELPAGE");
    switch (*m_curPage) {
    case SubPage::Home:
        // The tips show where they lead, so their pictures change with the current page. At either
        // end only the tip that can be used is reloaded.
        m_lTip->LoadImage_FromResource(section, QStringLiteral("LHISTORY"));
        m_rTip->LoadImage_FromResource(section, QStringLiteral("RNAVIGATE"));
        m_navigate->hide();
        m_history->hide();
        break;
    case SubPage::History:
        m_rTip->LoadImage_FromResource(section, QStringLiteral("RHOME"));
        m_home->hide();
        m_navigate->hide();
        break;
    case SubPage::Navigate:
        m_lTip->LoadImage_FromResource(section, QStringLiteral("LHOME"));
        m_home->hide();
        m_history->hide();
        break;
    }
    // The target can end in a half when the window and page widths differ by an odd number, so the
    // page is put on the rounded value.
    m_movingPage->move(RoundHalfEven(m_slideTarget), m_movingPage->y());
    m_movePage.stop();
    update();
}

void FrmWelPage::PageMouseDown(WelcomeSubPage*, float x)
{
    m_dragStartX = RoundHalfEven(x);
    m_dragging = true;
}

void FrmWelPage::PageMouseMove(WelcomeSubPage* page, float x)
{
    if (!m_dragging)
        return;
    // The page follows at a fifteenth of the pointer's distance: with the page at 0 and the
    // pointer 300 right of where it went down, the target is 20. The timer does the moving, which
    // smooths the drag.
    m_slideTarget = page->x() + (x - m_dragStartX) / 15.0;
    m_movingPage = page;
    m_movePage.start();
}

void FrmWelPage::PageMouseUp(WelcomeSubPage* page)
{
    m_dragging = false;
    m_lTip->hide();
    m_rTip->hide();
    // Stops the drag's slide, so DecideRelease judges a position that no longer changes.
    m_movePage.stop();
    const std::optional<SubPage> which = Which(page);
    if (!which)
        return;
    const ReleaseDecision decision = DecideRelease(*which, page->x(), page->width(), width());
    if (decision.switches) {
        SwitchTo(decision.to);
        return;
    }
    // The drag was too short to switch, so the page slides back to its centre: 53 for a 900 wide
    // page in a 1006 wide window.
    m_slideTarget = width() / 2.0 - page->width() / 2.0;
    m_movingPage = page;
    m_movePage.start();
}

// ---- edge tips -----------------------------------------------------------------------------------

void FrmWelPage::EdgeEnter(int side)
{
    // Side 0 is the left edge and 1 the right. History has no page to its left and Navigate none
    // to its right, so no tip comes out there.
    if (side == 0 && m_curPage != SubPage::History) {
        m_tipCtl = m_lTip;
        m_tipTarget = 0;
        m_movTip.start();
    } else if (side == 1 && m_curPage != SubPage::Navigate) {
        m_tipCtl = m_rTip;
        m_tipTarget = width() - m_rTip->width();
        m_movTip.start();
    }
}

// Sends the tip back outside the page with the same timer. It comes to rest beyond the edge and is
// not hidden explicitly.
void FrmWelPage::EdgeExit(int side)
{
    if (side == 0 && m_curPage != SubPage::History) {
        m_tipCtl = m_lTip;
        m_tipTarget = -m_lTip->width();
        m_movTip.start();
    } else if (side == 1 && m_curPage != SubPage::Navigate) {
        m_tipCtl = m_rTip;
        m_tipTarget = width();
        m_movTip.start();
    }
}

void FrmWelPage::TipTick()
{
    if (!m_tipCtl) {
        m_movTip.stop();
        return;
    }
    m_tipCtl->show();
    m_tipCtl->raise();
    const int top = height() / 2 - m_tipCtl->height() / 2;
    // Covers two fifths of the remaining way per tick, so the tip slows down as it arrives: from
    // -55 to 0 it passes -33, -20, -12, -7, -4, -2 and -1.
    const double s = (m_tipTarget - m_tipCtl->x()) / 2.5;
    // Near the end the step rounds to zero and the tip would stop short, so it is placed exactly
    // on the target.
    if (RoundHalfEven(s) == 0) {
        m_tipCtl->move(m_tipTarget, top);
        m_movTip.stop();
        return;
    }
    m_tipCtl->move(m_tipCtl->x() + RoundHalfEven(s), top);
}

void FrmWelPage::TipDown(bool left)
{
    if (m_curPage) {
        const SubPage current = *m_curPage;
        const bool acts = left ? current != SubPage::History : current != SubPage::Navigate;
        if (acts) {
            WelcomeSubPage* page = SubPageWidget(current);
            // Pressing a tip imitates a drag of six window widths. At a fifteenth of the distance
            // that pulls the page about 0.4 widths aside, enough to show some of the field behind
            // it.
            PageMouseDown(page, 1);
            PageMouseMove(page, float((left ? 6 : -6) * width()));
        }
    }
    m_tipPressed = true;
}

void FrmWelPage::TipUp(bool left)
{
    if (m_curPage) {
        const SubPage current = *m_curPage;
        const bool acts = left ? current != SubPage::History : current != SubPage::Navigate;
        if (acts) {
            // Ends the imitated drag, so the usual release decision chooses between switching and
            // sliding back.
            PageMouseUp(SubPageWidget(current));
            // The tip is put out of sight after the release. The acts test uses the sub-page from
            // before it, since PageMouseUp may already have changed m_curPage.
            if (left)
                m_lTip->move(-10000, m_lTip->y());
            else
                m_rTip->move(width(), m_rTip->y());
        }
    }
    m_tipPressed = false;
}

void FrmWelPage::TipLeftWhilePressed(bool left)
{
    if (!m_tipPressed || !m_curPage)
        return;
    const SubPage current = *m_curPage;
    const bool acts = left ? current != SubPage::History : current != SubPage::Navigate;
    if (!acts)
        return;
    WelcomeSubPage* page = SubPageWidget(current);
    // The page is set flush with the window's edge before the release, so DecideRelease sees this
    // position and not the one the press had pulled it to. For the left tip, a 900 wide page in a
    // 1006 wide window goes to 106.
    page->move(left ? width() - page->width() : 0, page->y());
    PageMouseUp(page);
    DoWelResize();
}

// Turns pointer positions into enter and leave events for the edge zones and the tips. The
// remembered states make repeated calls with the same position harmless.
void FrmWelPage::TrackPointer(const QPoint& globalPos)
{
    const QPoint at = mapFromGlobal(globalPos);
    const bool inside = rect().contains(at);
    // A tenth of the width: at 1006 the left zone covers x from 0 to 100 and the right one starts
    // at 905.
    const int zone = RoundHalfEven(width() * 0.1);
    const bool over[2] = { inside && at.x() < zone, inside && at.x() >= width() - zone };
    for (int side = 0; side < 2; ++side) {
        // Only a change of state acts; otherwise every pointer move within a zone would restart
        // the tip.
        if (over[side] == m_overEdge[side])
            continue;
        m_overEdge[side] = over[side];
        if (over[side])
            EdgeEnter(side);
        else
            EdgeExit(side);
    }
    // Leaving a tip while its button is held brings the page back.
    for (int side = 0; side < 2; ++side) {
        PngImage* tip = side == 0 ? m_lTip : m_rTip;
        // Tips are children of this page, so their geometry and the mapped point share the same
        // coordinates.
        const bool onTip = tip->isVisible() && tip->geometry().contains(at);
        if (m_overTip[side] && !onTip)
            TipLeftWhilePressed(side == 0);
        m_overTip[side] = onTip;
    }
}

// Receives events for the whole application and again for the title band and the caption. A press
// handled for the application is consumed there and does not arrive a second time, so DragWindow
// is emitted once per press. Moves are only observed and go on to their widgets.
bool FrmWelPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_title || watched == m_caption) && type == QEvent::MouseButtonPress) {
        emit DragWindow();
        return true;
    }
    if (watched == m_title && type == QEvent::MouseButtonDblClick) {
        emit ToggleMaximise();
        return true;
    }
    if (type == QEvent::MouseMove && isVisible()) {
        // The window's own input carries every pointer move over the page, whatever lies under
        // it (input sent to one of the page's widgets directly is seen there).
        auto* window = qobject_cast<QWindow*>(watched);
        // The same move can arrive for the native window or for a widget, so both kinds are
        // recognised. Moves in other windows of the program are left out.
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool ours = (window && window == this->window()->windowHandle())
            || (widget && (widget == this || isAncestorOf(widget)));
        if (ours)
            TrackPointer(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    } else if (type == QEvent::Leave && watched == this->window()->windowHandle()) {
        // No further moves come once the pointer has left the window, so a point far outside
        // clears both edge zones and both tips.
        TrackPointer(QPoint(-100000, -100000));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace welcome
