/*
 * Widget helpers that keep their state in two places: the opacity as a dynamic property on the
 * window itself, and the size limits in a hash keyed by the window's address. SetWindowSizeLimits
 * fills the hash, WindowSizeLimits reads it, and ClampToSizeLimits works through that reader. The
 * synthetic right click sends its events directly to the widget found under a point. Nothing is
 * locked, so the calls belong on the GUI thread, as Qt widgets require anyway.
 */
#include "controls/window/WindowUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace controls {

namespace {

const char* const kAlphaProperty = "veltranaFormAlpha";

// One record per subclassed window; a destroyed window takes its record with it.
QHash<const QWidget*, MinMaxInfo>& Records()
{
    static QHash<const QWidget*, MinMaxInfo> records;
    return records;
}

void JoinTopmostBand(QWidget* form)
{
    if (!form || !form->isWindow())
        return;
    // Leaving early when the flag is already set spares the window a needless hide and show.
    if (form->windowFlags() & Qt::WindowStaysOnTopHint)
        return;
    // Must be read before the flag changes, because setWindowFlag hides the window.
    const bool wasVisible = form->isVisible();
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (wasVisible)
        form->show();
}

} // namespace

void SetFormTopmost(QWidget* form)
{
    JoinTopmostBand(form);
}

void SetTopMost(QWidget* form)
{
    JoinTopmostBand(form);
}

void SetFormAlpha(QWidget* form, int alpha)
{
    if (!form)
        return;
    const int byte = qBound(0, alpha, 255);
    // The clamped byte is stored beside the opacity so that FormAlpha returns the same integer,
    // with no rounding back from a fraction.
    form->setProperty(kAlphaProperty, byte);
    form->setWindowOpacity(byte / 255.0);
}

int FormAlpha(const QWidget* form)
{
    if (!form)
        return 255;
    const QVariant value = form->property(kAlphaProperty);
    return value.isValid() ? value.toInt() : 255;
}

bool ContainsText(const QString& text, const QString& part)
{
    // QString::contains finds an empty string in every text, so the empty part has to be refused
    // first.
    if (part.isEmpty())
        return false;
    return text.toLower().contains(part.toLower());
}

QRect PrimaryScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect FitInside(const QRect& frame, const QRect& area)
{
    // WorkArea gives an invalid rectangle when there is no screen; the frame then stays as it is.
    if (!area.isValid())
        return frame;
    // Reducing the size first keeps the upper bounds below from falling under the lower ones,
    // which qBound needs. For a 1596 wide frame at x 200 in an area 1600 wide from 0, the largest
    // x is 0 + 1600 - 1596 = 4. The sum uses width() because QRect::right() is one less than left
    // plus width.
    const QSize size = frame.size().boundedTo(area.size());
    const int x = qBound(area.left(), frame.x(), area.left() + area.width() - size.width());
    const int y = qBound(area.top(), frame.y(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

void SetWindowSizeLimits(QWidget* window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (!window)
        return;
    const QRect screen = PrimaryScreenRect();
    MinMaxInfo info;
    // A maximum of 1200 becomes 1206. A 0 takes the primary screen's size at the moment of the
    // call, so a later change of screen needs a new call.
    info.ptMaxSize = QSize(
        (maxWidth != 0 ? maxWidth : screen.width()) + 6, (maxHeight != 0 ? maxHeight : screen.height()) + 6);
    info.ptMaxPosition = QPoint(-3, -3);
    info.ptMinTrackSize = QSize(minWidth, minHeight);
    info.ptMaxTrackSize = info.ptMaxSize;
    // Asked before the insert, so that setting the limits again replaces the record without
    // connecting a second clean-up.
    const bool known = Records().contains(window);
    Records().insert(window, info);
    if (!known) {
        // By the time destroyed is emitted the widget part is already gone; the pointer serves
        // purely as a key and must not be dereferenced here.
        QObject::connect(window, &QObject::destroyed, [window] { Records().remove(window); });
    }
}

bool WindowSizeLimits(const QWidget* window, MinMaxInfo* info)
{
    const auto it = Records().constFind(window);
    if (it == Records().constEnd())
        return false;
    // The record is copied out, so the caller holds no reference into the hash; a null info merely
    // asks whether a record exists.
    if (info)
        *info = *it;
    return true;
}

QSize ClampToSizeLimits(const QWidget* window, QSize size)
{
    MinMaxInfo info;
    if (!WindowSizeLimits(window, &info))
        return size;
    // The maximum is applied before the minimum, so the minimum wins if the two conflict.
    size = size.boundedTo(info.ptMaxTrackSize);
    return size.expandedTo(info.ptMinTrackSize);
}

QString BrowseFolder(QWidget* owner, const QString& prompt, const QString& startFolder)
{
    // Never the program's working folder: the given one, or the home folder.
    const QString start = !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(owner, prompt, start, QFileDialog::ShowDirsOnly);
    return folder;
}

void DoTouchRightClick()
{
    DoTouchRightClickAt(QCursor::pos());
}

void DoTouchRightClickAt(const QPoint& global)
{
    QWidget* target = QApplication::widgetAt(global);
    if (!target)
        return;
    // Handlers run inside sendEvent and may delete the target; the guard turns null then and the
    // remaining events are dropped.
    const QPointer<QWidget> guard(target);
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent press(
        QEvent::MouseButtonPress, local, QPointF(global), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!guard)
        return;
    // The buttons argument names what is still held after the event, hence NoButton here and
    // RightButton in the press.
    QMouseEvent release(
        QEvent::MouseButtonRelease, local, QPointF(global), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    // A right click also asks for the context menu, as the system's click would.
    if (!guard)
        return;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), global);
    QApplication::sendEvent(target, &menu);
}

namespace {

// Paints before the watched dialog handles its own paint event, then lets that event go on;
// anything the dialog paints at its edge in paintEvent lands on top.
class HairlineFrame : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* dialog = static_cast<QWidget*>(watched);
            QPainter painter(dialog);
            painter.setPen(QColor(0x8F, 0xA3, 0xB8));
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a 300
            // × 200 dialog needs 299 × 199 to keep the right and bottom lines visible.
            painter.drawRect(dialog->rect().adjusted(0, 0, -1, -1));
        }
        return false;
    }
};

} // namespace

void FrameWhereNoWindowManager(QWidget* dialog)
{
    // Decided once, at the time of the call. The filter is the dialog's child and is deleted with
    // it.
    if (!WindowManagerRunning())
        dialog->installEventFilter(new HairlineFrame(dialog));
}

} // namespace controls
