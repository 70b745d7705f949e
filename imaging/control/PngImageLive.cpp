// PngImage: joining the container, hover hand-over, fades, input relay and show/hide/enable.

#include "imaging/control/PngImage.h"
#include "imaging/control/InputCodes.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/cCrossComm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>
#include <unordered_map>

namespace imaging {

namespace {

const char* const ContainerProperty = "veltranaImageContainer";
const char* const ScaleModeProperty = "veltranaImageScaleMode";
bool g_dropEvents = false;

// The object the controls of each container share, by container, for as long as a control holds
// it. A control joining its container finds it here at once: looking for it among the
// container's controls made each new control cost as much as all before it, and tens of
// thousands of them (a favourites bar) took minutes. Never freed: containers may outlive
// static destruction.
std::unordered_map<const QWidget*, std::weak_ptr<cCrossComm>>& SharedByContainer()
{
    static auto* shared = new std::unordered_map<const QWidget*, std::weak_ptr<cCrossComm>>();
    return *shared;
}

// Keys without a classic number pass their own code on, as the control always reported them.
qint16 KeyDownCode(int key)
{
    const qint16 code = ClassicKeyCode(key);
    return code ? code : qint16(key & 0x7FFF);
}

qint32 DropEffect(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    case Qt::LinkAction:
        return 4;
    default:
        return 0;
    }
}

} // namespace

// ---- container --------------------------------------------------------------------------

void PngImage::MarkAsContainer(QWidget* widget)
{
    if (widget)
        widget->setProperty(ContainerProperty, true);
}

void PngImage::SetContainerScaleMode(QWidget* container, qint32 scaleMode)
{
    if (container)
        container->setProperty(ScaleModeProperty, scaleMode);
}

void PngImage::SetDropEventsEnabled(bool enabled)
{
    g_dropEvents = enabled;
}

bool PngImage::DropEventsEnabled()
{
    return g_dropEvents;
}

QWidget* PngImage::Container() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || w->property(ContainerProperty).toBool())
            return w;
    }
    return nullptr;
}

void PngImage::AttachToContainer()
{
    QWidget* container = Container();
    if (!container)
        return;
    if (!m_shared || m_sharedContainer != container) {
        if (m_shared) {
            m_shared->RemoveRef(this);
            m_shared.reset();
        }
        // A control of the container that already shares an object hands it on.
        auto& shared = SharedByContainer();
        const auto known = shared.find(container);
        if (known != shared.end())
            m_shared = known->second.lock();
        if (!m_shared) {
            m_shared = std::make_shared<cCrossComm>();
            if (GDIplusEnabled())
                m_shared->ManageGDIToken(parentWidget(), m_clock);
            if (known == shared.end())
                connect(container, &QObject::destroyed, [container] { SharedByContainer().erase(container); });
            shared[container] = m_shared;
        }
        m_sharedContainer = container;
    }
    const qint32 token = m_shared->gdiToken();
    m_image->SetGdiToken(token);
    if (m_renderBuffer)
        m_renderBuffer->SetGdiToken(token);
    if (m_shadowBitmap)
        m_shadowBitmap->SetGdiToken(token);
    m_shared->AddRef(this);
    m_window = parentWidget();
}

void PngImage::ReadContainerUnit()
{
    qint32 mode = 1;
    if (QWidget* container = Container()) {
        bool ok = false;
        const qint32 m = container->property(ScaleModeProperty).toInt(&ok);
        if (ok)
            mode = m;
    }
    switch (mode) {
    case 2:
        m_unitsPerPixel = 0.75;
        break; // points
    case 3:
        m_unitsPerPixel = 1.0;
        break; // pixels
    case 5:
        m_unitsPerPixel = 1.0 / 96.0;
        break; // inches
    case 6:
        m_unitsPerPixel = 25.4 / 96.0;
        break; // millimetres
    case 7:
        m_unitsPerPixel = 2.54 / 96.0;
        break; // centimetres
    default:
        m_unitsPerPixel = 15.0;
        break; // twips
    }
}

float PngImage::ToContainerUnit(qreal pixels) const
{
    return float(pixels * m_unitsPerPixel);
}

// ---- hover -------------------------------------------------------------------------------

bool PngImage::HitQuery(const QPointF& clientPos)
{
    const bool inside = HitAreaContains(clientPos);
    if (!Running() || !m_shared)
        return inside;
    ICrossComm* holder = m_shared->CapturedControl();
    if (holder == this) {
        if (!inside) {
            StopHoverTimer();
            m_shared->SetCapturedControl(nullptr); // raises this control's MouseExit
        }
    } else if (!holder) {
        if (inside)
            TakeHover();
    } else {
        m_shared->SetCapturedControl(nullptr); // the other holder's MouseExit
        if (inside)
            TakeHover();
    }
    return inside;
}

void PngImage::TakeHover()
{
    QWidget* host = parentWidget();
    m_hoverOffset = host ? mapTo(host, QPoint(0, 0)) : QPoint(0, 0);
    m_shared->SetCapturedControl(this);
    emit MouseEnter();
    // A MouseEnter handler may have hidden or disabled the control: then there is no hover
    // left to watch.
    if (!m_shared || m_shared->CapturedControl() != this)
        return;
    if (!m_hoverTimer)
        m_hoverTimer = m_clock->CreateTimer([this] { HoverTimerTick(); });
    m_hoverTimer->Start(100);
    m_hoverArmed = true;
}

void PngImage::StopHoverTimer()
{
    if (m_hoverArmed && m_hoverTimer)
        m_hoverTimer->Stop();
    m_hoverArmed = false;
}

void PngImage::HoverTimerTick()
{
    if (m_hoverTimer)
        m_hoverTimer->Stop();
    if (!m_shared || m_shared->CapturedControl() != this) {
        m_hoverArmed = false;
        return;
    }
    const QPoint cursor = m_clock->CursorPos();
    QWidget* host = parentWidget();
    // Image controls are drawn on their host: one under the cursor counts as the host itself.
    QWidget* under = m_clock->WidgetAt(cursor);
    while (under && qobject_cast<PngImage*>(under))
        under = under->parentWidget();
    bool inside = false;
    if (host && under == host) {
        const QPoint p = cursor - m_hoverOffset - host->mapToGlobal(QPoint(0, 0));
        inside = HitAreaContains(QPointF(p));
    }
    if (inside) {
        m_hoverTimer->Start(100);
        return;
    }
    // Letting go raises MouseExit, whose handler may do anything with this control: nothing
    // of it is touched afterwards (the release has already disarmed the hover).
    m_shared->SetCapturedControl(nullptr);
}

void PngImage::ReleaseMouseCapture()
{
    StopHoverTimer();
    emit MouseExit();
}

// ---- fades -------------------------------------------------------------------------------

void PngImage::StopFade()
{
    if (m_fadeStep != 0 && m_fadeTimer)
        m_fadeTimer->Stop();
    m_fadeStep = 0;
}

void PngImage::FadeInOut(qint32 FinalOpacity, qint32 FadeStepPercent, qint32 FadeDelayInterval)
{
    // 1
    StopFade();
    // 2-3
    FinalOpacity = qBound(0, FinalOpacity, 100);
    if (FadeStepPercent == 0 || FinalOpacity == m_opacity)
        return;
    // 4
    qint32 step = FadeStepPercent == std::numeric_limits<qint32>::min() ? 100 : qAbs(FadeStepPercent);
    if (FinalOpacity < m_opacity)
        step = -step;
    // 5
    if (!m_fadeTimer)
        m_fadeTimer = m_clock->CreateTimer([this] { FadeTimerTick(); });
    // 6
    m_fadeTarget = FinalOpacity;
    m_fadeStep = step;
    m_fadeDelay = qMax(10, FadeDelayInterval);
    // 7
    FadeTimerTick();
}

void PngImage::FadeTimerTick()
{
    if (m_fadeTimer)
        m_fadeTimer->Stop();
    if (m_fadeStep == 0)
        return;
    const qint64 next = qint64(m_opacity) + m_fadeStep;
    if ((m_fadeStep >= 0 && next >= m_fadeTarget) || (m_fadeStep < 0 && next <= m_fadeTarget))
        m_fadeStep = 0;
    if (m_fadeStep != 0) {
        SetOpacity(qint32(next));
        m_fadeTimer->Start(m_fadeDelay);
        return;
    }
    SetOpacity(m_fadeTarget);
    emit FadeTerminated(m_opacity);
}

// ---- input -------------------------------------------------------------------------------

bool PngImage::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (!isEnabled())
            break;
        return HandleMouse(static_cast<QMouseEvent*>(e));
    case QEvent::Enter:
        if (isEnabled())
            HitQuery(static_cast<QEnterEvent*>(e)->position());
        break;
    case QEvent::ParentChange:
        AttachToContainer();
        ReadContainerUnit();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool PngImage::HandleMouse(QMouseEvent* e)
{
    const QEvent::Type type = e->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool finalRelease = type == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton;

    // A press that fell through keeps going to what it reached until its last button is up.
    if (m_forwardTarget) {
        ForwardBeneath(e);
        if (finalRelease)
            m_forwardTarget = nullptr;
        return true;
    }

    const QPointF pos = e->position();
    bool inside;
    if (m_pressedInside && !press) {
        // Pressed on the control: it keeps the input of that press, wherever the cursor goes.
        inside = HitAreaContains(pos);
    } else {
        inside = HitQuery(pos);
        if (!inside) {
            if (press) {
                m_forwardTarget = WidgetBeneath(pos.toPoint());
                if (!m_forwardTarget)
                    return true;
            }
            ForwardBeneath(e);
            if (finalRelease)
                m_forwardTarget = nullptr;
            return true;
        }
    }

    const qint16 shift = ShiftCode(e->modifiers());
    const float x = ToContainerUnit(pos.x());
    const float y = ToContainerUnit(pos.y());
    switch (type) {
    case QEvent::MouseButtonPress: {
        const qint16 button = ButtonCode(e->button());
        m_pressedInside = true;
        m_buttonRecord |= quint16(button);
        emit MouseDown(button, shift, x, y);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click reports the double click instead of a press.
        m_pressedInside = true;
        m_buttonRecord |= quint16(ButtonCode(e->button()));
        m_suppressClick = true;
        emit DblClick(qint16(m_buttonRecord >> 4));
        break;
    }
    case QEvent::MouseMove:
        emit MouseMove(ButtonsCode(e->buttons()), shift, x, y);
        break;
    case QEvent::MouseButtonRelease: {
        const qint16 button = ButtonCode(e->button());
        const quint16 held = m_buttonRecord & 0x0F;
        if ((quint16(button) & held) == quint16(button) && button != 0)
            m_buttonRecord = quint16((button << 4) | held);
        else
            m_buttonRecord = held;
        emit MouseUp(button, shift, x, y);
        if (finalRelease)
            m_pressedInside = false;
        if (m_suppressClick) {
            if (finalRelease)
                m_suppressClick = false;
        } else if (inside && button != 0) {
            emit Click(qint16(m_buttonRecord >> 4));
        }
        break;
    }
    default:
        break;
    }
    e->accept();
    return true;
}

QWidget* PngImage::WidgetBeneath(const QPoint& localPos)
{
    QWidget* top = window();
    if (top == this)
        return nullptr;
    const bool wasTransparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* below = top->childAt(mapTo(top, localPos));
    setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    return below ? below : top;
}

void PngImage::ForwardBeneath(QMouseEvent* e)
{
    // While the event travels on, this control stays out of the way, so that a control beneath
    // that passes it on as well does not hand it back.
    const bool wasTransparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* target = m_forwardTarget;
    if (!target) {
        QWidget* top = window();
        if (top != this) {
            target = top->childAt(mapTo(top, e->position().toPoint()));
            if (!target)
                target = top;
        }
    }
    if (target && target != this) {
        const QPointF global = e->globalPosition();
        QMouseEvent copy(e->type(), target->mapFromGlobal(global), target->window()->mapFromGlobal(global),
            global, e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
        QCoreApplication::sendEvent(target, &copy);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    e->accept();
}

void PngImage::keyPressEvent(QKeyEvent* e)
{
    emit KeyDown(KeyDownCode(e->key()), ShiftCode(e->modifiers()));
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).unicode() < 0x8000)
        emit KeyPress(qint16(text.at(0).unicode()));
}

void PngImage::keyReleaseEvent(QKeyEvent* e)
{
    emit KeyUp(KeyDownCode(e->key()), ShiftCode(e->modifiers()));
}

void PngImage::dragEnterEvent(QDragEnterEvent* e)
{
    if (!DropEventsEnabled() || m_oleDropMode != 1) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit OLEDragOver(e->mimeData(), DropEffect(e->proposedAction()), ButtonsCode(e->buttons()),
        ShiftCode(e->modifiers()), ToContainerUnit(e->position().x()), ToContainerUnit(e->position().y()), 0);
}

void PngImage::dragMoveEvent(QDragMoveEvent* e)
{
    if (!DropEventsEnabled() || m_oleDropMode != 1) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit OLEDragOver(e->mimeData(), DropEffect(e->proposedAction()), ButtonsCode(e->buttons()),
        ShiftCode(e->modifiers()), ToContainerUnit(e->position().x()), ToContainerUnit(e->position().y()), 2);
}

void PngImage::dragLeaveEvent(QDragLeaveEvent* e)
{
    if (DropEventsEnabled() && m_oleDropMode == 1)
        emit OLEDragOver(nullptr, 0, 0, 0, 0.0f, 0.0f, 1);
    e->accept();
}

void PngImage::dropEvent(QDropEvent* e)
{
    if (!DropEventsEnabled() || m_oleDropMode != 1) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit OLEDragDrop(e->mimeData(), DropEffect(e->dropAction()), ButtonsCode(e->buttons()),
        ShiftCode(e->modifiers()), ToContainerUnit(e->position().x()), ToContainerUnit(e->position().y()));
}

// ---- show, hide, enable ---------------------------------------------------------------------

void PngImage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window coming back from the task bar shows its controls again without their own
    // visibility having changed: nothing to do for them.
    if (e->spontaneous())
        return;
    MakePendingPicture();
    if (!m_shared)
        AttachToContainer();
    if (Enabled() && m_shared)
        m_shared->AddRef(this);
    if (m_drawWidth == 0)
        UpdateLayout();
}

void PngImage::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous())
        return; // minimised with its window: the control itself stays shown
    StopFade();
    StopHoverTimer();
    if (Enabled() && m_shared)
        m_shared->RemoveRef(this); // a hover it held ends without MouseExit
}

void PngImage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::EnabledChange)
        return;
    const bool own = Enabled();
    if (own == m_ownEnabled)
        return; // an ancestor changed, not this control's own setting
    m_ownEnabled = own;
    if (Running() && m_shared) {
        if (own) {
            m_shared->AddRef(this);
        } else {
            StopHoverTimer();
            m_shared->RemoveRef(this); // no MouseExit
        }
    }
    BuildHitArea();
}

} // namespace imaging
