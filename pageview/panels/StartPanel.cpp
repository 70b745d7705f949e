/*
 * Builds the child widgets of the start surface, draws the fallback background and turns the
 * children's signals into signals that carry an index. The constructor leaves the three buttons
 * unplaced, so Layout has to run before the panel looks right. Layout also reads the background's
 * current width, so it has to run again after SetBackground brings a picture of another width.
 * Each button runs its own fade: the mouse handlers set a target through SetLook, and a timer
 * repeats FadeStep until the target is reached.
 */
#include "pageview/panels/StartPanel.h"

#include "controls/quicklink/mQuickLink.h"
#include "imaging/control/ScreenPaint.h"
#include "pageview/panels/StartPanelLayout.h"
#include "platform/Trace.h"
#include "shell/data/QuickLinks.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace pageview {
namespace {

// Halves go away from zero: 97.5 becomes 98 and -97.5 becomes -98.
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// The buttons' fades: the skinned image control's default pace.
constexpr int kFadeStep = 10;
constexpr int kFadeDelayMs = 30;

const char* GlyphName(NavPicButton::Glyph glyph)
{
    switch (glyph) {
    case NavPicButton::Glyph::History: return "history";
    case NavPicButton::Glyph::Search: return "search";
    case NavPicButton::Glyph::Navigation: return "navigation";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new glyph is left out.
    return "";
}

} // namespace

namespace {

// The layers depend on their order: the sky gradient, then three hills from back to front, and
// last the two white fades, which must cover the hills to blend them into the page.
QPixmap DrawPanelBackground()
{
    QPixmap picture(kBackWidth, kBackHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Soft blue hills fading into the white page, the default theme's mood.
    QLinearGradient fade(0, 0, 0, kBackHeight);
    fade.setColorAt(0.0, QColor(222, 234, 248));
    fade.setColorAt(1.0, QColor(255, 255, 255));
    painter.fillRect(picture.rect(), fade);
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        // The hills start at heights 110, 132 and 154 of 181, each one lower, paler and less
        // transparent than the one before.
        const double base = 110 + i * 22;
        hill.moveTo(0, base);
        hill.cubicTo(kBackWidth * 0.3, base - 50 + i * 12, kBackWidth * 0.6, base + 30, kBackWidth, base - 20);
        hill.lineTo(kBackWidth, kBackHeight);
        hill.lineTo(0, kBackHeight);
        hill.closeSubpath();
        painter.fillPath(hill, QColor(120 + i * 40, 160 + i * 30, 220, 40 + i * 20));
    }
    // Its left edge melts into the page, wherever the alignment puts it.
    QLinearGradient edge(0, 0, 220, 0);
    edge.setColorAt(0.0, QColor(255, 255, 255, 255));
    edge.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(0, 0, 220, kBackHeight), edge);
    QLinearGradient foot(0, kBackHeight - 60, 0, kBackHeight);
    foot.setColorAt(0.0, QColor(255, 255, 255, 0));
    foot.setColorAt(1.0, QColor(255, 255, 255, 255));
    painter.fillRect(QRect(0, kBackHeight - 60, kBackWidth, 60), foot);
    return picture;
}

} // namespace

QPixmap BuiltInPanelBackground()
{
    // Drawn once and shared by the start and error panels of every page view (not two copies of
    // some 450 KiB per tab); it goes before the application that made it.
    static QPixmap* picture = nullptr;
    if (!picture) {
        picture = new QPixmap(DrawPanelBackground());
        qAddPostRoutine([] {
            delete picture;
            // Null again, so that a call under a later application draws a new picture instead of
            // reading the deleted one.
            picture = nullptr;
        });
    }
    return *picture;
}

NavPicButton::NavPicButton(Glyph glyph, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
{
    resize(kNavButtonSize, kNavButtonSize);
    setCursor(Qt::PointingHandCursor);
    m_fade = new QTimer(this);
    m_fade->setInterval(kFadeDelayMs);
    connect(m_fade, &QTimer::timeout, this, &NavPicButton::FadeStep);
}

// The shadow switches at once, while the opacity fades. From 20 to 50 the button shows 30
// immediately, 40 after one timer tick and 50 after the second, which stops the timer.
void NavPicButton::SetLook(int opacity, bool shadow)
{
    if (shadow != m_shadow) {
        m_shadow = shadow;
        update();
    }
    m_target = opacity;
    // A press on a button already at 50 ends here, with only the shadow changed.
    if (m_opacity == m_target) {
        m_fade->stop();
        return;
    }
    // The first step at once, the others on the timer.
    FadeStep();
    // Starting a running timer restarts its interval, so after a change of target the next step
    // comes a full delay after the one just made.
    if (m_opacity != m_target)
        m_fade->start();
}

void NavPicButton::FadeStep()
{
    const int step = m_target > m_opacity ? kFadeStep : -kFadeStep;
    const int next = m_opacity + step;
    // The last step is cut to land on the target when the distance is no multiple of the step: 20
    // to 45 goes 30, 40, 45. Without this the opacity would swing around the target and the timer
    // would never stop.
    m_opacity = (step > 0 && next >= m_target) || (step < 0 && next <= m_target) ? m_target : next;
    if (m_opacity == m_target)
        m_fade->stop();
    update();
}

void NavPicButton::enterEvent(QEnterEvent*)
{
    // Entering and leaving pass the shadow on unchanged; only a press or a release of the left
    // button switches it.
    SetLook(50, m_shadow);
}

void NavPicButton::leaveEvent(QEvent*)
{
    SetLook(20, m_shadow);
}

// The event stays accepted for the other buttons too, so a right press here does not travel up to
// the surface and get reported as a SurfacePress.
void NavPicButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetLook(50, true);
}

void NavPicButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    SetLook(20, false);
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The test lets the user drag off the button to cancel the click.
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void NavPicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity is a percentage and applies to everything drawn below: shadow, disc and glyph.
    painter.setOpacity(m_opacity / 100.0);
    // For a button of 60 this is a disc of 52 centred on (30, 30); the margin of 4 leaves room for
    // the shadow, which reaches 2 pixels further on each side.
    const QRectF disc(4, 4, width() - 8, height() - 8);
    if (m_shadow) {
        painter.setBrush(QColor(0, 0, 0, 120));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(disc.adjusted(-2, -2, 2, 2));
    }
    painter.setBrush(QColor(40, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(disc);
    QPen pen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = disc.center();
    switch (m_glyph) {
    case Glyph::History: // a clock
        painter.drawEllipse(c, 13, 13);
        painter.drawLine(c, c + QPointF(0, -9));
        painter.drawLine(c, c + QPointF(7, 0));
        break;
    case Glyph::Search: // a magnifier
        painter.drawEllipse(c + QPointF(-3, -3), 9, 9);
        painter.drawLine(c + QPointF(4, 4), c + QPointF(12, 12));
        break;
    case Glyph::Navigation: // a compass needle
        painter.drawEllipse(c, 13, 13);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({c + QPointF(0, -9), c + QPointF(4, 0), c + QPointF(0, 9), c + QPointF(-4, 0)}));
        break;
    }
    if (platform::PaintTraceOn())
        imaging::TracePaint(imaging::PaintReachesScreen(this, painter),
            QStringLiteral("start button %1 opacity %2").arg(QLatin1String(GlyphName(m_glyph))).arg(m_opacity));
}

// Every widget is a child of the surface or of the tile block, so Qt deletes them with it. The
// creation order is the stacking order: the background comes first and stays beneath the tiles and
// buttons.
StartPanel::StartPanel(QWidget* surface)
    : QObject(surface)
    , m_surface(surface)
{
    m_back = new QLabel(surface);
    m_back->setObjectName(QStringLiteral("ImgBlankBj"));
    // The picture starts 64 pixels above the surface, so 117 of its 181 rows can show. Layout
    // changes only the horizontal position and keeps this top.
    m_back->setGeometry(0, -64, kBackWidth, kBackHeight);
    m_back->setPixmap(BuiltInPanelBackground());
    m_back->setScaledContents(false);

    m_picQL = new QWidget(surface);
    m_picQL->setObjectName(QStringLiteral("PicQL"));
    m_picQL->setGeometry(16, 68, kTileBlockWidth, kTileBlockHeight);
    for (int i = 0; i < kTiles; ++i) {
        auto* tile = new controls::mQuickLink(m_picQL);
        tile->Setql_Type(QStringLiteral("quicklink"));
        // Four tiles to a row, one pixel apart: tile 5 goes to (202, 142). The last tile ends at
        // 804 by 282, which leaves a one pixel border inside the 805 by 283 block.
        tile->setGeometry(1 + (i % 4) * 201, 1 + (i / 4) * 141, 200, 140);
        m_tiles[static_cast<size_t>(i)] = tile;
        // A tile does not pass on its place in the grid, so each connection captures its own index
        // by value.
        connect(tile, &controls::mQuickLink::mqlClick, this, [this, i](QString) { emit TileClick(i); });
        connect(tile, &controls::mQuickLink::mqlRClick, this, [this, i](QString) { emit TileRightClick(i); });
        connect(tile, &controls::mQuickLink::mqlMouseDown, this, [this, i](qint16, float, float) { emit TileMouseDown(i); });
        connect(tile, &controls::mQuickLink::mqlMouseUp, this, [this, i](qint16, float, float) { emit TileMouseUp(i); });
        connect(tile, &controls::mQuickLink::mqlSearchText, this, &StartPanel::TileSearch);
    }
    // This order is the number NavButton sends: 0 history, 1 search, 2 navigation. The names below
    // and the places in Layout must keep the same order.
    const NavPicButton::Glyph glyphs[3] = {NavPicButton::Glyph::History, NavPicButton::Glyph::Search,
                                           NavPicButton::Glyph::Navigation};
    const char* names[3] = {"ImgHis", "ImgSch", "ImgNav"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new NavPicButton(glyphs[i], surface);
        button->setObjectName(QLatin1String(names[i]));
        m_buttons[static_cast<size_t>(i)] = button;
        connect(button, &NavPicButton::Click, this, [this, i] { emit NavButton(static_cast<qint16>(i)); });
    }
    surface->installEventFilter(this);
    m_back->installEventFilter(this);
}

void StartPanel::LoadQl(const shell::QuickLinks& links)
{
    for (int i = 0; i < kTiles; ++i) {
        controls::mQuickLink* tile = Tile(i);
        tile->Setql_Caption(links.QLTitle(i));
        tile->Setql_Url(links.QLUrl(i));
        tile->zSetPic(links.QlPic(i));
    }
}

void StartPanel::SetBackground(const QPixmap& picture)
{
    // A null picture brings the built-in one back.
    const QPixmap shown = picture.isNull() ? BuiltInPanelBackground() : picture;
    m_back->setPixmap(shown);
    // The label does not scale its contents, so it has to take the picture's size; Layout also
    // aligns by this width.
    m_back->resize(shown.size());
}

void StartPanel::Layout(const QString& align)
{
    const StartPanelLayout layout = ComputeStartPanelLayout(m_surface->width(), m_surface->height(), align);
    // Uses the label's real width rather than layout.backLeft, which assumes the built-in picture.
    // Aligned right in a panel of 1000, a picture 400 wide goes to 600, where backLeft would say
    // 360.
    m_back->move(Round(BackgroundLeft(m_surface->width(), align, m_back->width())), m_back->y());
    m_picQL->move(Round(layout.tiles.x()), Round(layout.tiles.y()));
    const QPointF places[3] = {layout.history, layout.search, layout.navigation};
    for (int i = 0; i < 3; ++i)
        m_buttons[static_cast<size_t>(i)]->move(Round(places[i].x()), Round(places[i].y()));
}

bool StartPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        emit SurfacePress(mouse->button() == Qt::RightButton ? 2 : mouse->button() == Qt::LeftButton ? 1 : 4,
                          mouse->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        emit SurfaceRelease(mouse->button() == Qt::RightButton ? 2 : 1);
    }
    // The base class returns false, so the filter only watches and the event still reaches its
    // widget.
    return QObject::eventFilter(watched, event);
}

} // namespace pageview
