/*
 * Shows a frameless about box in which a tall panel of logo, links and text slides up and down,
 * while a version check runs beside it. The constructor builds the labels first, because the
 * version text, the check and the customisation all work on them. Mouse events on the panel pass
 * through eventFilter to the drag methods, and after a release a timer eases the panel to its
 * resting place. The two fetch results share the update label, its address and m_failed; the
 * label's text itself records whether an update was found.
 */
#include "pages/about/FrmAbout.h"

#include "controls/common/SkinCommon.h"
#include "pages/about/AboutText.h"
#include "pages/about/UpdateCheck.h"
#include "platform/AppPath.h"
#include "shell/OutsideAddresses.h"
#include "shell/ThemeFiles.h"

#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

namespace pages {

namespace {

constexpr int kPanelWidth = 661;
constexpr int kLogoHeight = 350;
// The band ends at 304 + 46 = 350, the logo's height, so it covers the logo's bottom strip.
constexpr int kBandTop = 304;
constexpr int kBandHeight = 46;

// The built-in logo: a night-blue sky with a soft band of stars, the program icon and name.
QPixmap BuiltInLogo()
{
    QImage img(FrmAbout::kBoxWidth, kLogoHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient sky(0, 0, img.width(), img.height());
    sky.setColorAt(0, QColor(0x2A, 0x6F, 0xC4));
    sky.setColorAt(1, QColor(0x1A, 0x25, 0x2F));
    p.fillRect(img.rect(), sky);
    // Waves of light across the sky.
    for (int i = 0; i < 3; ++i) {
        // Each wave starts 28 px lower than the last and is filled down to the bottom edge, with
        // alpha 26, 36 and 46, so the overlap grows denser towards the bottom.
        QPainterPath wave;
        const double base = 200 + i * 28;
        wave.moveTo(0, base);
        wave.cubicTo(180, base - 70 + i * 10, 420, base + 60, img.width(), base - 40);
        wave.lineTo(img.width(), img.height());
        wave.lineTo(0, img.height());
        wave.closeSubpath();
        p.fillPath(wave, QColor(0x80, 0xB1, 0xE8, 26 + i * 10));
    }
    // A fixed seed gives the same sky at every drawing.
    QRandomGenerator stars(20261212);
    for (int i = 0; i < 90; ++i) {
        const QPointF at(stars.bounded(img.width()), stars.bounded(260));
        // Radii run from 0.6 to 1.9, as bounded(14) yields 0 to 13.
        const double r = 0.6 + stars.bounded(14) / 10.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70 + stars.bounded(150)));
        p.drawEllipse(at, r, r);
    }
    QIcon(QStringLiteral(":/res/ICO/ICO")).paint(&p, QRect(60, 92, 112, 112));
    p.setPen(Qt::white);
    p.setFont(controls::InterfaceFont(30));
    p.drawText(QRect(196, 96, 420, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("星澜浏览器"));
    p.setPen(QColor(0xDE, 0xE9, 0xF5));
    p.setFont(controls::InterfaceFont(13));
    p.drawText(QRect(200, 160, 420, 36), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("第四代 · 轻快 · 安全 · 流畅"));
    return QPixmap::fromImage(img);
}

QLabel* TextLabel(QWidget* parent, const QString& text, double points, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    // Some of these labels show a customised text or a version read from a fetched page; plain
    // format keeps markup in them from being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setFont(controls::InterfaceFont(points));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

// A customisation picture's name may only name a file inside the customisation folder.
bool IsPlainFileName(const QString& name)
{
    // Both separators are refused on every platform. The names "." and ".." contain neither, so
    // they need their own tests.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QStringLiteral(".") && name != QStringLiteral("..");
}

} // namespace

FrmAbout::FrmAbout(Actions actions, const QString& version, const QUrl& versionPage, QWidget* parent)
    // Skinned like the browser's other windows: its own close mark, no title bar of the window
    // manager's.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_actions(std::move(actions))
    , m_versionPage(versionPage.isEmpty() ? VersionPageAddress() : versionPage)
    , m_fetcher(new UpdateFetcher(this))
{
    setFixedSize(kBoxWidth, kBoxHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Must come first: the steps below write to the labels made here.
    BuildPanel();
    // The version label is also the stored version: LoadCustomisation and PageFetched read it
    // back, so it has to be set before the check starts and the text is composed.
    m_version->setText(version);
    m_version->adjustSize();

    // Connected before Start, so that no result can arrive unheard.
    connect(m_fetcher, &UpdateFetcher::Fetched, this, &FrmAbout::PageFetched);
    connect(m_fetcher, &UpdateFetcher::Failed, this, &FrmAbout::PageFailed);
    m_spring.setInterval(kSpringMilliseconds);
    connect(&m_spring, &QTimer::timeout, this, &FrmAbout::SpringTick);

    // The check runs from the start, whether or not the box is ever shown.
    m_failed = false;
    SetUnderline(m_update, true);
    m_fetcher->Start(m_versionPage);

    LoadCustomisation();
}

FrmAbout::~FrmAbout() = default;

// Everything but the close mark is a child of m_panel and slides with it. The close mark belongs
// to the box itself and stays in its corner.
void FrmAbout::BuildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, QColor(0xF7, 0xFA, 0xFD));
    m_panel->setPalette(pal);
    // The height is the long text's top, its height and a margin: 408 + 527 + 15 = 950.
    m_panel->setGeometry(0, 0, kPanelWidth, 408 + 527 + 15);
    m_panel->installEventFilter(this);

    m_logo = new QLabel(m_panel);
    m_logo->setGeometry(0, 0, kBoxWidth, kLogoHeight);
    // The built-in logo is drawn at the first show: the box is made at the start for its
    // update check and is seldom opened.
    m_logo->setScaledContents(true);

    m_band = new QLabel(m_panel);
    m_band->setGeometry(0, kBandTop, 633, kBandHeight);
    m_band->setAutoFillBackground(true);
    QPalette band = m_band->palette();
    band.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    m_band->setPalette(band);

    m_home = TextLabel(m_panel, QStringLiteral("访问官方主页"), 9.5, Qt::white);
    m_home->setGeometry(28, 316, 80, 17);
    m_home->adjustSize();
    SetUnderline(m_home, true);
    m_home->setCursor(Qt::PointingHandCursor);
    m_update = TextLabel(m_panel, kUpdateUnknownText, 9.5, Qt::white);
    m_update->move(112 + 14, 316);
    m_update->adjustSize();
    m_update->setCursor(Qt::PointingHandCursor);
    m_version = TextLabel(m_panel, QString(), 9.5, QColor(0xDE, 0xE9, 0xF5));
    m_version->move(560, 316);
    // Only the two links are filtered here, because they must tell a click from a drag; the other
    // labels let the mouse through to the panel.
    for (QLabel* label : {m_home, m_update}) {
        label->installEventFilter(this);
        label->setMinimumHeight(17);
    }

    m_log1 = TextLabel(m_panel, QStringLiteral("一路伴我成长，感谢您的支持！"), 11, QColor(0x2A, 0x6F, 0xC4));
    m_log1->setGeometry(28, 368, 266, 25);
    m_log0 = TextLabel(m_panel, QString(), 9, QColor(0x55, 0x61, 0x70));
    m_log0->setGeometry(40, 408, 552, 527);
    m_log0->setWordWrap(true);
    m_log0->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Presses on the pictures and the texts drag the panel as presses on the panel do.
    for (QWidget* w : {static_cast<QWidget*>(m_logo), static_cast<QWidget*>(m_band),
             static_cast<QWidget*>(m_log0), static_cast<QWidget*>(m_log1), static_cast<QWidget*>(m_version)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The box closes through its links, Esc, or this mark.
    m_close = TextLabel(this, QStringLiteral("✕"), 10, Qt::white);
    m_close->setGeometry(kBoxWidth - 34, 8, 24, 24);
    // A dark disc keeps the mark readable over the logo and over the light text alike.
    m_close->setStyleSheet(QStringLiteral("QLabel { background: rgba(26, 37, 47, 110); border-radius: 12px; }"));
    m_close->setAlignment(Qt::AlignCenter);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->installEventFilter(this);
}

void FrmAbout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A customised picture is already set by now and is kept; otherwise the logo is drawn once and
    // later shows find it in place.
    if (m_logo->pixmap().isNull())
        m_logo->setPixmap(BuiltInLogo());
}

void FrmAbout::LoadCustomisation()
{
    QString base = BuiltInAboutText();
    const QString custom = shell::GetAboutText();
    if (!custom.isEmpty())
        base = custom;
    const QString logo = shell::GetCustomAbout();
    // A refused name or a picture that does not load leaves the pixmap null, and showEvent then
    // falls back to the built-in logo.
    if (IsPlainFileName(logo)) {
        QPixmap picture;
        if (picture.load(platform::AppPath() + QStringLiteral("Customize/") + logo) && !picture.isNull())
            m_logo->setPixmap(picture);
    }
    QString name = shell::GetCustomBrowserName();
    if (name.isEmpty())
        name = QStringLiteral("星澜浏览器");
    setWindowTitle(name + QStringLiteral("的版本信息"));
    QString folder = platform::AppPath();
    m_aboutText = ComposeAboutText(base, m_version->text(), folder);
    // The label gets bare line feeds, while m_aboutText keeps its CR LF endings.
    QString shown = m_aboutText;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_log0->setText(shown);
}

bool FrmAbout::UpdateFound() const
{
    // The label's text is the only record of a found update, so the prefix written by PageFetched
    // and the one tested here must stay the same.
    return m_update->text().startsWith(kUpdateFoundPrefix);
}

void FrmAbout::RefreshCheck()
{
    // The constructor clears m_failed and PageFailed sets it, so after one failure later
    // activations start no new request here.
    if (!m_failed)
        m_fetcher->Start(m_versionPage);
}

void FrmAbout::PageFetched(const QString& html)
{
    // A page that arrives after a failure is dropped, so the error text stays.
    if (m_failed)
        return;
    const VersionPage page = ParseVersionPage(html);
    if (!page.valid) {
        // A page without a version is no answer: an error page or a portal in between.
        PageFailed();
        // PageFailed has already emitted CheckFinished; going on would emit it twice and overwrite
        // the error text.
        return;
    }
    m_update->show();
    // Only a newer published version counts as an update; an equal or older one reads as up to
    // date, without underline or address.
    if (CompareVersions(page.version, m_version->text()) > 0) {
        m_updateAddress = page.url;
        SetUnderline(m_update, true);
        m_update->setText(kUpdateFoundPrefix + page.version);
    } else {
        m_updateAddress.clear();
        SetUnderline(m_update, false);
        m_update->setText(kUpToDateText);
    }
    // SetUnderline sized the label for its old text, so it must be sized again for the new one.
    m_update->adjustSize();
    emit CheckFinished();
}

// Reached from the fetcher's Failed signal and from PageFetched for a page without a version. The
// signal goes out last, when text, address and flag are all settled.
void FrmAbout::PageFailed()
{
    m_update->show();
    m_update->setText(kUpdateErrorText);
    m_update->adjustSize();
    SetUnderline(m_update, false);
    m_updateAddress.clear();
    m_failed = true;
    emit CheckFinished();
}

void FrmAbout::SetUnderline(QLabel* label, bool on)
{
    QFont f = label->font();
    f.setUnderline(on);
    label->setFont(f);
    label->adjustSize();
}

void FrmAbout::UpdateClick()
{
    // Only a found version with a known address leads anywhere.
    if (!UpdateFound() || m_updateAddress.isEmpty())
        return;
    // The callback may be unset; the box closes either way.
    if (m_actions.openNewPage)
        m_actions.openNewPage(m_updateAddress);
    close();
}

void FrmAbout::HomeClick()
{
    // A customised address takes precedence over the built-in product home.
    QString home = shell::GetCustomUpdateUrl();
    if (home.isEmpty())
        home = shell::OutsideAddress("producthome");
    if (m_actions.openNewPage)
        m_actions.openNewPage(home);
    close();
}

void FrmAbout::MovePanel(double top)
{
    // The exact top is kept beside the rounded widget position, so that fractions are not lost
    // from one drag or spring step to the next.
    m_panelTop = top;
    m_panel->move(0, int(std::lround(top)));
}

void FrmAbout::DragPress(double y)
{
    // A press catches the panel even while it is still gliding to rest.
    m_spring.stop();
    m_dragging = true;
    m_dragStart = std::nearbyint(y);
}

void FrmAbout::DragMove(double y)
{
    if (!m_dragging)
        return;
    // y is measured within the panel, which moves along, so m_dragStart stays fixed and each
    // difference is added to the current top. Pressed at 100 with top 0, a pointer 10 px lower
    // reads 110 and gives top 10; 5 px further it reads 105 and gives 15.
    MovePanel(m_panelTop + (y - m_dragStart));
}

void FrmAbout::DragRelease()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_spring.stop();
    // No value means the panel stays where it was dropped, and the spring is not started.
    const auto rest = PanelRestingTop(m_panelTop, height(), m_panel->height());
    if (!rest)
        return;
    m_restingTop = *rest;
    m_spring.start();
}

void FrmAbout::SpringTick()
{
    // Each tick covers half the remaining way. From −100 to rest at 0 the panel goes to −50, −25,
    // −12.5 and so on to about −0.78; there the half step rounds to 0, and the panel is set
    // exactly on its place. Without that end the halving would keep the timer running long after
    // any visible movement.
    const double s = (m_panelTop - m_restingTop) / 2;
    if (std::nearbyint(s) == 0) {
        MovePanel(m_restingTop);
        m_spring.stop();
        return;
    }
    MovePanel(m_panelTop - s);
}

bool FrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    // The cast is valid only because the test above lets nothing but mouse events through.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == m_panel) {
        const double y = mouse->position().y();
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            DragPress(y);
        else if (type == QEvent::MouseMove)
            DragMove(y);
        else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            DragRelease();
        // All three event types end here for the panel, whichever button is involved.
        return true;
    }
    // A link acts on release, and only with the pointer still over it, so sliding off before
    // letting go cancels the click.
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton
        && static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
        if (watched == m_update)
            UpdateClick();
        else if (watched == m_home)
            HomeClick();
        else if (watched == m_close)
            close();
        return true;
    }
    // A press on a link or the close mark is consumed, or it would pass on to the parent and a
    // link press would start a panel drag. Moves and outside releases go on, but DragMove and
    // DragRelease ignore them without such a press.
    return type == QEvent::MouseButtonPress;
}

// ActivationChange also arrives when the box loses activation, hence the test for the active
// window.
void FrmAbout::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each activation asks the version page again, as a fresh request.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshCheck();
}

void FrmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pages
