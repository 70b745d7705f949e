#include "controls/frame/LayeredFrame.h"

#include "controls/frame/FrameComposer.h"
#include "controls/window/CompositorWatch.h"
#include "controls/window/WindowUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace controls {

namespace {

// How often our own loops look at the pointer.
constexpr int kPollMilliseconds = 8;

struct CaptionGlyph
{
    int offset; // from the strip's left end
    int width;
    QPoint pressed; // skin places
    QPoint hover;
};

// Minimise, maximise/restore (frame not normal, then normal), close.
constexpr CaptionGlyph kMinGlyph { 0, 26, { 36, 63 }, { 62, 63 } };
constexpr CaptionGlyph kSizeGlyphRestore { 26, 26, { 88, 63 }, { 114, 63 } };
constexpr CaptionGlyph kSizeGlyphMaximise { 26, 26, { 140, 63 }, { 166, 63 } };
constexpr CaptionGlyph kCloseGlyph { 52, 43, { 192, 63 }, { 235, 63 } };

Qt::CursorShape HandleCursor(int hitTest)
{
    switch (hitTest) {
    case LayeredFrame::HTLEFT:
    case LayeredFrame::HTRIGHT:
        return Qt::SizeHorCursor;
    case LayeredFrame::HTTOP:
    case LayeredFrame::HTBOTTOM:
        return Qt::SizeVerCursor;
    case LayeredFrame::HTTOPLEFT:
    case LayeredFrame::HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    default:
        return Qt::SizeBDiagCursor;
    }
}

Qt::Edges HandleEdges(int hitTest)
{
    switch (hitTest) {
    case LayeredFrame::HTLEFT:
        return Qt::LeftEdge;
    case LayeredFrame::HTRIGHT:
        return Qt::RightEdge;
    case LayeredFrame::HTTOP:
        return Qt::TopEdge;
    case LayeredFrame::HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case LayeredFrame::HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case LayeredFrame::HTBOTTOM:
        return Qt::BottomEdge;
    case LayeredFrame::HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case LayeredFrame::HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// Where the left button that may start a move went down, seen by the application before any
// window's own handler: a move starts from inside that press's handler, by which time the hand
// may have moved the pointer on (the more so under a window manager, which passes the press on).
// Any later mouse event ends its use, and a move uses it once. It also keeps where the pointer
// was at the last mouse event and where the left button last came up, in the display's order,
// for the size loop.
class PressWatch : public QObject
{
public:
    // The watch of the running application (installed on it at the first call); it lives as long
    // as the process.
    static PressWatch& Instance()
    {
        static PressWatch* watch = new PressWatch;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && watch->m_app != app) {
            watch->m_app = app;
            app->installEventFilter(watch);
        }
        return *watch;
    }
    // The press that is being handled now, taken once; false when there is none.
    bool TakePress(QPoint* global)
    {
        if (!m_valid)
            return false;
        m_valid = false;
        *global = m_global;
        return true;
    }
    // How many times the left button has come up, and where it last did.
    int Releases() const { return m_releases; }
    QPoint ReleasedAt() const { return m_releasedAt; }
    // Where the pointer was at the last mouse event a window of the program got, in the order
    // the display sent them, and how many such events came.
    QPoint PointerSeen() const { return m_seenAt; }
    int EventsSeen() const { return m_seen; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (event->spontaneous()) {
                ++m_seen;
                m_seenAt = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            }
            break;
        default:
            break;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A press goes to a widget and then, unhandled, to its parents: the same press.
            if (mouse->button() == Qt::LeftButton && mouse->spontaneous()) {
                m_valid = true;
                m_global = mouse->globalPosition().toPoint();
            } else if (mouse->button() != Qt::LeftButton) {
                m_valid = false;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && mouse->spontaneous()) {
                ++m_releases;
                m_releasedAt = mouse->globalPosition().toPoint();
            }
            m_valid = false;
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            m_valid = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QCoreApplication> m_app;
    bool m_valid = false;
    QPoint m_global;
    int m_releases = 0;
    QPoint m_releasedAt;
    int m_seen = 0;
    QPoint m_seenAt;
};

// Runs the event loop, calling `step` every few milliseconds, until it returns false. Meanwhile
// `end` holds a call that takes the loop's last step at once and ends it: a press that starts
// another loop comes to the program from inside this one (the program was too busy to look
// between the release and the next press), and this loop must have taken its release by then,
// and look no more, or it would put the frame where the new drag would take it from its own grip.
template <typename Step> void PollLoop(QObject* context, std::function<void()>* end, Step step)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMilliseconds);
    bool over = false;
    const auto stop = [&] {
        over = true;
        poll.stop();
        loop.quit();
    };
    QObject::connect(&poll, &QTimer::timeout, context, [&] {
        if (!over && !step())
            stop();
    });
    QPointer<QObject> guard(context);
    *end = [&] {
        if (!over) {
            step();
            stop();
        }
    };
    poll.start();
    loop.exec();
    if (guard)
        *end = nullptr;
}

} // namespace

LayeredFrame::LayeredFrame(const QString& skinPath, bool resizeHandles, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_resizeHandles(resizeHandles)
{
    PressWatch::Instance();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    m_skin = FrameComposer::LoadFrameSkin(skinPath);
    // The canvas (of the screen's size, so that resizing never allocates) comes with the first
    // composition: a frame that stays hidden, as the app manager's mostly does, holds none.

    if (m_resizeHandles) {
        for (int i = 0; i < 8; ++i) {
            auto* handle = new QWidget(this);
            handle->setCursor(HandleCursor(HTLEFT + i));
            handle->setMouseTracking(true);
            handle->installEventFilter(this);
            m_handles[size_t(i)] = handle;
        }
    }
    m_picBox = new QWidget(this);
    m_picBox->setGeometry(194 + kBorder, 6 + kBorder, 95, 18);
    const int zoneX[3] = { 0, 26, 52 };
    const int zoneW[3] = { 26, 26, 43 };
    for (int i = 0; i < 3; ++i) {
        auto* zone = new QWidget(m_picBox);
        zone->setGeometry(zoneX[i], 0, zoneW[i], 18);
        zone->setMouseTracking(true);
        zone->installEventFilter(this);
        m_captionZones[size_t(i)] = zone;
    }
    connect(&CompositorWatch::Instance(), &CompositorWatch::RunningChanged, this, &LayeredFrame::ComposeFrame);
}

LayeredFrame::~LayeredFrame() = default;

QWidget* LayeredFrame::FSize(int index) const
{
    if (index < HTLEFT || index > HTBOTTOMRIGHT)
        return nullptr;
    return m_handles[size_t(index - HTLEFT)];
}

void LayeredFrame::SetWindowState(FrameState state)
{
    if (state == m_state)
        return;
    const FrameState was = m_state;
    m_state = state;
    if (state == Maximised) {
        if (was == Normal)
            m_normalGeometry = geometry();
        MinMaxInfo limits;
        if (WindowSizeLimits(this, &limits))
            setGeometry(QRect(limits.ptMaxPosition, limits.ptMaxSize));
        else
            setGeometry(PrimaryScreenRect().adjusted(-kBorder, -kBorder, kBorder, kBorder));
    } else if (state == Normal) {
        if (was == Maximised && m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
        if (isMinimized())
            showNormal();
    } else {
        MinimiseFrame();
    }
    ComposeFrame();
}

void LayeredFrame::MinimiseFrame()
{
    if (WindowManagerRunning())
        showMinimized();
    else
        hide();
}

void LayeredFrame::ComposeFrame()
{
    BeforeCompose();
    const QSize outer = size();
    const int W = FrameComposer::StretchWidth(outer);
    const int H = FrameComposer::StretchHeight(outer);
    if (LaysOutHandles() && m_state != Minimised)
        LayoutHandles(W, H);
    m_layerSize = outer;
    if (m_canvas.width() < outer.width() || m_canvas.height() < outer.height())
        m_canvas = FrameComposer::MakeCanvas(
            outer.expandedTo(m_canvas.size()).expandedTo(PrimaryScreenRect().size()));
    FrameComposer::ComposeFrame(m_skin, m_canvas, outer, m_state == Maximised);
    m_translucent = CompositorWatch::Instance().Running();
    QRegion shape;
    if (m_resizeHandles) {
        // The handles take a drag anywhere in the band, out to its edge, also where the shadow
        // has faded to nothing: the whole band is the window. Without a compositor all of it is
        // drawn, as a display takes no press where a window does not draw.
        shape = FrameComposer::Band(m_canvas, outer);
        if (m_translucent)
            shape |= FrameComposer::OpaqueRegion(m_canvas, outer);
    } else {
        shape = m_translucent ? FrameComposer::OpaqueRegion(m_canvas, outer)
                              : FrameComposer::PlainBorder(m_canvas, outer, kPlainBorder);
    }
    if (!shape.isEmpty() && shape != m_shape) {
        m_shape = shape;
        setMask(shape);
    }
    update();
}

void LayeredFrame::LayoutHandles(int W, int H)
{
    // Handle places are in the inner area's pixels; the inner area sits inside the border.
    const QRect places[8] = {
        { 0, 16, 16, H + 17 }, // left
        { W + 16, 16, 16, H + 17 }, // right
        { 16, 0, W, 6 }, // top
        { 0, 0, 16, 16 }, // top-left
        { W + 16, 0, 16, 16 }, // top-right
        { 18, H + 35, W - 4, 21 }, // bottom
        { 0, H + 33, 18, 23 }, // bottom-left
        { W + 14, H + 33, 18, 23 }, // bottom-right
    };
    // A handle at the outside of the band reaches over the border too, to the frame's edge: a
    // press there is aimed at the edge, and nothing else lies there.
    const QRect inner(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder);
    for (int i = 0; i < 8; ++i) {
        QRect place = places[i].translated(kBorder, kBorder);
        if (place.left() <= inner.left())
            place.setLeft(0);
        if (place.top() <= inner.top())
            place.setTop(0);
        if (place.right() >= inner.right())
            place.setRight(width() - 1);
        if (place.bottom() >= inner.bottom())
            place.setBottom(height() - 1);
        if (m_handles[size_t(i)])
            m_handles[size_t(i)]->setGeometry(place);
    }
    m_picBox->move(W - 79 + kBorder, 6 + kBorder);
}

void LayeredFrame::PaintStripPiece(int srcX, int srcY, int width, int destX)
{
    FrameComposer::CopyPiece(m_skin, QRect(srcX, srcY, width, 18), m_canvas, QRect(destX, 9, width, 18));
}

void LayeredFrame::PaintCaptionNormal()
{
    const int stripX = width() - 6 - 109;
    PaintStripPiece(204, 9, 95, stripX);
    if (m_state == Maximised)
        PaintStripPiece(36, 85, 26, stripX + 26);
    update();
}

bool LayeredFrame::CaptionEvent(int zone, QEvent* event)
{
    const int stripX = width() - 6 - 109;
    const CaptionGlyph& glyph = zone == 0 ? kMinGlyph
        : zone == 2                       ? kCloseGlyph
                                          : (m_state != Normal ? kSizeGlyphRestore : kSizeGlyphMaximise);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            PaintStripPiece(glyph.pressed.x(), glyph.pressed.y(), glyph.width, stripX + glyph.offset);
        m_captionArmed = mouse->buttons() & Qt::LeftButton;
        update();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            PaintStripPiece(glyph.pressed.x(), glyph.pressed.y(), glyph.width, stripX + glyph.offset);
        } else {
            PaintStripPiece(204, 9, zone == 2 ? 52 : 95, stripX);
            if (zone != 1 && m_state == Maximised)
                PaintStripPiece(36, 85, 26, stripX + 26);
            PaintStripPiece(glyph.hover.x(), glyph.hover.y(), glyph.width, stripX + glyph.offset);
        }
        update();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_captionArmed) {
            m_captionArmed = false;
            if (zone == 0)
                SetWindowState(Minimised);
            else if (zone == 1)
                SizeClicked();
            else
                CloseClicked();
        }
        return true;
    default:
        return false;
    }
}

bool LayeredFrame::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched == m_captionZones[size_t(i)])
            return CaptionEvent(i, event);
    }
    for (int i = 0; i < 8; ++i) {
        if (watched != m_handles[size_t(i)])
            continue;
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunSizeLoop(HTLEFT + i);
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            // Clears a hover look left on the caption strip.
            PaintCaptionNormal();
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void LayeredFrame::SizeClicked()
{
    SetWindowState(m_state != Normal ? Normal : Maximised);
}

void LayeredFrame::ShowSystemMenu(const QPoint& global)
{
    QMenu menu(this);
    QAction* restore = menu.addAction(QStringLiteral("还原"));
    QAction* minimise = menu.addAction(QStringLiteral("最小化"));
    QAction* maximise = menu.addAction(QStringLiteral("最大化"));
    menu.addSeparator();
    QAction* close = menu.addAction(QStringLiteral("关闭"));
    restore->setEnabled(m_state != Normal);
    maximise->setEnabled(m_state != Maximised);
    QPointer<LayeredFrame> guard(this);
    QAction* chosen = menu.exec(global);
    if (!guard || !chosen)
        return;
    if (chosen == restore)
        SetWindowState(Normal);
    else if (chosen == minimise)
        SetWindowState(Minimised);
    else if (chosen == maximise)
        SetWindowState(Maximised);
    else if (chosen == close)
        CloseRequested();
}

void LayeredFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ComposeFrame();
}

void LayeredFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect layer(QPoint(0, 0), m_layerSize);
    if (m_translucent) {
        painter.drawImage(QPoint(0, 0), m_canvas, layer);
        return;
    }
    // Every pixel opaque: the display would show any alpha below 255 as black.
    painter.setClipRegion(m_shape);
    painter.fillRect(layer, QColor::fromRgba(kPlainGround));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), m_canvas, layer);
}

void LayeredFrame::mousePressEvent(QMouseEvent* event)
{
    SurfacePressed(event->button());
}

void LayeredFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        ShowSystemMenu(event->globalPosition().toPoint());
}

void LayeredFrame::mouseDoubleClickEvent(QMouseEvent*)
{
    SizeClicked();
}

void LayeredFrame::RunMoveLoop()
{
    QPoint start;
    bool down = false;
    if (!QueryPointer(&start, &down) || !down)
        return;
    EndRunningLoop();
    // The grip is where the button went down, wherever the pointer is by now.
    PressWatch::Instance().TakePress(&start);
    // Always our own loop, also under a window manager. A manager's move loop moves its own frame
    // around the window and tells the program the new place only once the button is up (X sends
    // no configure event to a window whose parent moves), so nothing that follows the frame (the
    // browser window in its shadow) could follow during the drag, and the place the program
    // reads afterwards can be the manager's guess from where the drag began. Moved by the
    // program, the frame reports every step and the manager keeps it where it was put.
    const QPoint origin = pos();
    QPointer<LayeredFrame> self(this);
    // A release the window got ends the move where it came: the display's state of the moment
    // may already show the button down again for the hand's next drag.
    const PressWatch& watch = PressWatch::Instance();
    const int releases = watch.Releases();
    PollLoop(this, &m_endRunningLoop, [&] {
        QPoint now;
        bool stillDown = false;
        if (!self)
            return false;
        if (watch.Releases() != releases)
            now = watch.ReleasedAt();
        else if (!QueryPointer(&now, &stillDown))
            return false;
        // The place where the button came up counts too, however few looks the loop got.
        if (pos() != origin + (now - start))
            move(origin + (now - start));
        return stillDown;
    });
}

void LayeredFrame::EndRunningLoop()
{
    // A new press means the button came up in between: the loop still running (lower on the
    // stack) ends first, at that release, and the new one starts from where it left the frame.
    if (m_endRunningLoop) {
        const std::function<void()> end = m_endRunningLoop;
        end();
    }
}

void LayeredFrame::RunSizeLoop(int hitTest)
{
    const Qt::Edges edges = HandleEdges(hitTest);
    QPoint start;
    bool down = false;
    if (!edges || !QueryPointer(&start, &down) || !down)
        return;
    EndRunningLoop();
    // The grip is where the button went down, wherever the pointer is by now (as for a move).
    PressWatch::Instance().TakePress(&start);
    // Our own loop, also under a window manager, as for a move. A manager's size loop follows
    // the pointer only from when it has taken it over (what the hand did before is lost) and
    // at the pace it sees the window drawn anew: its edge falls behind the pointer, or stops
    // short of it until the button is up. Sized by the program, the frame follows every step
    // and the manager keeps it at the size it was given.
    QPointer<LayeredFrame> self(this);
    m_sizing = true;
    const QRect origin = geometry();
    // The pointer is followed through the events the window gets while its button holds it, in
    // the display's order, and the release ends the loop where it came. The display's state of
    // the moment runs ahead of them: after a step that took long (the window drawn anew at its
    // new size) it may already show the button down again for the hand's next drag. Only while
    // no event comes (the button went down elsewhere) is the display asked where the pointer is.
    const PressWatch& watch = PressWatch::Instance();
    const int releases = watch.Releases();
    const int seen = watch.EventsSeen();
    PollLoop(this, &m_endRunningLoop, [&] {
        QPoint now;
        bool stillDown = false;
        if (!self)
            return false;
        // Events after the release (the hand's next press) may have come as well by now.
        const bool released = watch.Releases() != releases;
        if (released)
            now = watch.ReleasedAt();
        else if (!QueryPointer(&now, &stillDown))
            return false;
        else if (watch.EventsSeen() != seen)
            now = watch.PointerSeen();
        const QPoint delta = now - start;
        QSize size = origin.size();
        if (edges & Qt::LeftEdge)
            size.rwidth() -= delta.x();
        if (edges & Qt::RightEdge)
            size.rwidth() += delta.x();
        if (edges & Qt::TopEdge)
            size.rheight() -= delta.y();
        if (edges & Qt::BottomEdge)
            size.rheight() += delta.y();
        size = ClampToSizeLimits(this, size);
        QRect next(origin.topLeft(), size);
        // The opposite edge stays where it was.
        if (edges & Qt::LeftEdge)
            next.moveRight(origin.right());
        if (edges & Qt::TopEdge)
            next.moveBottom(origin.bottom());
        if (next != geometry())
            setGeometry(next);
        return stillDown;
    });
    if (!self)
        return;
    m_sizing = false;
    SizeLoopEnded();
}

} // namespace controls
