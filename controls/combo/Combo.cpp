/*
 * Draws a drop-down control's face by hand and borrows a hidden QComboBox just for its dropped
 * list. The model holds the entries, the selection and the shown text; calls that change entries
 * or selection go to the model first, and SyncList then copies the result to the inner list. Picks
 * travel the other way, from the inner list's activated signal into the model, whose callbacks
 * raise the control's signals. The size is kept in twips and snapped, with the pixel size derived
 * from it. A press drops the list through ToggleDropDown, and the event filter then guards the
 * release of that press.
 */
#include "controls/combo/Combo.h"
#include "imaging/control/InputCodes.h"

#include "controls/combo/DropBelow.h"
#include "controls/common/SkinCommon.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "platform/AppPath.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace controls {

namespace {

using imaging::ButtonsCode;
using imaging::ClassicKeyCode;
using imaging::ShiftCode;

// 180 twips are 12 pixels and the 375 below are 25, so the label ends 13 pixels before the right
// edge and overlaps the 28-pixel button by 15. Mouse handlers must therefore test the button
// first.
constexpr int kLabelLeftTwips = 180;
constexpr int kLabelInsetTwips = 375;
constexpr int kButton = 28; // pixels
const QString kDefaultFontName = QStringLiteral("微软雅黑");

float Twips(qreal pixels)
{
    return float(pixels * kTwipsPerPixel);
}

} // namespace

Combo::Combo(QWidget* parent)
    : QWidget(parent)
    , m_font(InterfaceFont(9))
{
    // Without tracking, moves would arrive only while a mouse button is held, and the hover
    // picture could not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_list = new QComboBox(this);
    m_list->setFont(m_font);
    DropListBelow(m_list);
    m_list->hide(); // only its dropped list shows, below the face
    // The dropped list takes every mouse event while it is open; see eventFilter.
    m_list->view()->parentWidget()->installEventFilter(this);
    connect(m_list, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_syncing)
            return;
        // The face may show text other than the selected entry, as after SetText, so the entry's
        // text is put back before the signals go out.
        if (index == m_model.ListIndex()) {
            // Picking the selected entry again is still a pick.
            m_model.SetShownText(m_model.Entries().value(index));
            emit Click();
            emit CbClick();
        } else {
            m_model.SetListIndex(index);
        }
        SyncList();
    });
    // The model knows nothing of Qt signals and reports through these two callbacks. They capture
    // this, which is sound because the model is a member and goes with the control.
    m_model.onPick = [this] {
        emit Click();
        emit CbClick();
    };
    m_model.onChange = [this] {
        update();
        emit Change();
    };
    m_model.SetShownText(QStringLiteral("Text"));
    // Comes after the inner list is created, because the layout it triggers sets that list's
    // geometry.
    SetSizeTwips(m_twips.width(), m_twips.height());
}

Combo::~Combo() = default;

// ---- geometry ------------------------------------------------------------------------------

void Combo::SetSizeTwips(int width, int height)
{
    // Must be stored before resize(): the resize event compares the new pixel size with m_twips
    // and, finding them equal, stops there instead of snapping again.
    m_twips = ComboModel::SnapSizeTwips(QSize(width, height));
    const QSize px(TwipsToPixels(m_twips.width()), TwipsToPixels(m_twips.height()));
    if (size() != px)
        resize(px);
    // Needed even after resize(), as an unchanged size sends no resize event and a hidden widget
    // gets its event later.
    LayoutCombo();
}

void Combo::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A size given in pixels by the host is taken as twips and snapped; our own size stays.
    const QSize mine(TwipsToPixels(m_twips.width()), TwipsToPixels(m_twips.height()));
    // The comparison is in pixels so that a finer twip size survives: 440 twips are 29.33 pixels,
    // and no whole pixel count converts back to 440.
    if (size() != mine) {
        SetSizeTwips(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
        return;
    }
    LayoutCombo();
}

void Combo::LayoutCombo()
{
    // The hidden list covers the same area as the face, so its popup takes its place and width
    // from the control.
    m_list->setGeometry(0, 0, width(), height());
    update();
}

QRect Combo::LabelRect() const
{
    const int left = TwipsToPixels(kLabelLeftTwips);
    // For a width of 1800 twips this is (1800 - 375) / 15 = 95 pixels; a control narrower than 375
    // twips gets an empty label instead of a negative width.
    const int w = qMax(0, TwipsToPixels(m_twips.width() - kLabelInsetTwips));
    const int h = QFontMetrics(m_font).height();
    return QRect(left, (height() - h) / 2, w, h);
}

QRect Combo::ButtonRect() const
{
    // Stays 28 pixels square at the top right whatever the height: a width of 120 puts it at x 92
    // to 119.
    return QRect(width() - kButton, 0, kButton, kButton);
}

// ---- list operations -----------------------------------------------------------------------

void Combo::SyncList()
{
    // While this is set, the activated handler returns at once, so filling the list cannot be
    // taken for a pick.
    m_syncing = true;
    // The entries are compared one by one only when the counts agree, and the list is refilled
    // only on a difference. A mere change of selection leaves its items alone.
    if (m_list->count() != m_model.ListCount() || [&] {
            for (int i = 0; i < m_model.ListCount(); ++i)
                if (m_list->itemText(i) != m_model.Entries()[i])
                    return true;
            return false;
        }()) {
        m_list->clear();
        m_list->addItems(m_model.Entries());
    }
    // An index of -1 leaves the inner list with no current entry.
    m_list->setCurrentIndex(m_model.ListIndex());
    m_syncing = false;
    update();
}

void Combo::SetText(const QString& text)
{
    // Leaves the inner list as it is; ToggleDropDown looks up the shown text when the list next
    // opens.
    m_model.SetShownText(text);
}

void Combo::UpdateItem(QString& item, int index)
{
    m_model.UpdateItem(item, index);
    SyncList();
}

void Combo::AddItem(QString& item, std::optional<int> index)
{
    m_model.AddItem(item, index);
    SyncList();
}

void Combo::AddItem(const QString& item, std::optional<int> index)
{
    // The copy selects the overload taking a QString&, so this is no recursion, and the caller's
    // string stays as it was.
    QString copy = item;
    AddItem(copy, index);
}

bool Combo::RemoveItem(std::optional<int> index)
{
    const bool ok = m_model.RemoveItem(index);
    SyncList();
    return ok;
}

bool Combo::SetTagCode(const QString& code, int& start)
{
    // The start index is handed on by reference, so a change the model makes to it reaches the
    // caller.
    const bool found = m_model.SetTagCode(code, start);
    SyncList();
    return found;
}

bool Combo::SetListIndex(qint16 index)
{
    const bool ok = m_model.SetListIndex(index);
    SyncList();
    return ok;
}

void Combo::Clear()
{
    m_model.Clear();
    SyncList();
}

void Combo::SaveToFile()
{
    // The path is worked out anew at each save and load, so SetFileName has to come before either
    // call.
    m_model.SaveToFile(ComboModel::ListFilePath(m_fileName, platform::AppPath()));
}

bool Combo::LoadedFromFile()
{
    const bool ok = m_model.LoadedFromFile(ComboModel::ListFilePath(m_fileName, platform::AppPath()));
    // Runs after a failed load too, so that the inner list matches whatever the model then holds.
    SyncList();
    return ok;
}

// ---- looks ---------------------------------------------------------------------------------

void Combo::ResetPic()
{
    SetButtonPicture(m_enabled ? 0 : 3);
}

void Combo::SetButtonPicture(int picture)
{
    // Mouse moves call this again and again; the early return saves a repaint when nothing
    // changes.
    if (m_buttonPic == picture)
        return;
    m_buttonPic = picture;
    update();
}

void Combo::SetBackColor(qint32 colour)
{
    m_backColor = colour;
    update();
}

void Combo::SetForeColor(qint32 colour)
{
    m_foreColor = colour;
    update();
}

void Combo::SetFont(const QFont& font)
{
    m_font = font;
    LayoutCombo();
}

void Combo::SetFontName(const QString& name)
{
    // Substitutes are registered before the family is set, so that the name can be resolved
    // through them.
    RegisterFontSubstitutes();
    m_font.setFamily(name);
    QFont listFont = m_list->font();
    listFont.setFamily(name);
    m_list->setFont(listFont);
    LayoutCombo();
}

void Combo::SetFontSize(float size)
{
    // Qt reports a point size of -1 for a font set in pixels; such a value, read back from a bag,
    // leaves the font as it is.
    if (size > 0) {
        m_font.setPointSizeF(size);
        QFont listFont = m_list->font();
        listFont.setPointSizeF(size);
        m_list->setFont(listFont);
    }
    LayoutCombo();
}

void Combo::SetToolTipText(const QString& text)
{
    m_toolTip = text;
    setToolTip(text);
}

void Combo::SetEnabled(bool enabled)
{
    // Only the control's own flag changes, not QWidget's, so Qt keeps delivering mouse events and
    // the handlers test m_enabled where it matters.
    m_enabled = enabled;
    SetButtonPicture(enabled ? 0 : 3);
    update();
}

void Combo::ShowImg(bool show)
{
    m_showMiddle = show;
    update();
}

bool Combo::ListOpen() const
{
    return m_list->view() && m_list->view()->isVisible();
}

void Combo::ToggleDropDown(bool pressHeld)
{
    if (ListOpen()) {
        m_list->hidePopup();
    } else {
        // The list opens on the entry the face shows, which may not be the last one picked.
        const int shown = m_list->findText(Text(), Qt::MatchExactly);
        if (shown >= 0 && shown != m_list->currentIndex()) {
            m_syncing = true;
            m_list->setCurrentIndex(shown);
            m_syncing = false;
        }
        m_list->showPopup();
        // The press that dropped the list is still held: its release, over the face, is no
        // click outside the list (and may come with the events handled just below).
        m_openingPress = pressHeld && ListOpen();
    }
    // Pending events run here, inside the call, so signal handlers may run before it returns.
    // Afterwards a pressed or hover picture goes back to the resting one.
    QCoreApplication::processEvents();
    if (m_buttonPic != 0)
        ResetPic();
}

bool Combo::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sits on the popup's container, the view's parent, since that is the widget which
    // gets the mouse while the list is open.
    if (watched == m_list->view()->parentWidget()) {
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            // The exchange clears the flag while reading it, so at most one release is held back.
            // A release over the entries passes on to Qt as usual.
            if (std::exchange(m_openingPress, false)) {
                const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
                // Dropped below the face, the list would otherwise close at once.
                if (!m_list->view()->rect().contains(m_list->view()->mapFromGlobal(at)))
                    return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            // A new press or a closed list means the awaited release no longer matters; a flag
            // left set would swallow the release of a later click.
            m_openingPress = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- persisted properties ------------------------------------------------------------------

void Combo::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    // The default given with each name should equal the one in WriteProperties, since a value
    // equal to its default is not stored: a font size of 9 is left out there and comes back from
    // the 9.0 here.
    m_model.SetShownText(bag.ReadProperty(QStringLiteral("Text"), QStringLiteral("0")).toString());
    m_backColor = bag.ReadProperty(QStringLiteral("BackColor"), 0xFFFFFF).toInt();
    m_foreColor = bag.ReadProperty(QStringLiteral("ForeColor"), qint32(0x80000008)).toInt();
    const int index = bag.ReadProperty(QStringLiteral("ListIndex"), -1).toInt();
    m_model.SetListIndex(index);
    SetToolTipText(bag.ReadProperty(QStringLiteral("ToolTipText"), QString()).toString());
    m_fieldName = bag.ReadProperty(QStringLiteral("FieldName"), QString()).toString();
    LayoutCombo();
    m_enabled = bag.ReadProperty(QStringLiteral("Enabled"), false).toBool();
    m_model.SetTagMode(bag.ReadProperty(QStringLiteral("TagCode"), false).toBool());
    m_fileName = bag.ReadProperty(QStringLiteral("FileName"), QString()).toString();
    SetFontName(bag.ReadProperty(QStringLiteral("FontName"), kDefaultFontName).toString());
    SetFontSize(bag.ReadProperty(QStringLiteral("FontSize"), 9.0f).toFloat());
    // Comes last, once the index is in the model, to bring the inner list into line with it.
    SyncList();
}

void Combo::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    // A new control shows "Text", which differs from the default "0" and so is stored; its
    // disabled state equals the default and is not.
    bag.WriteProperty(QStringLiteral("Text"), Text(), QStringLiteral("0"));
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor, 0xFFFFFF);
    bag.WriteProperty(QStringLiteral("Font"), m_font, InterfaceFont(9));
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor, qint32(0x80000008));
    bag.WriteProperty(QStringLiteral("ListIndex"), int(ListIndex()), -1);
    bag.WriteProperty(QStringLiteral("ToolTipText"), m_toolTip, QString());
    bag.WriteProperty(QStringLiteral("FieldName"), m_fieldName, QString());
    bag.WriteProperty(QStringLiteral("Enabled"), m_enabled, false);
    bag.WriteProperty(QStringLiteral("TagCode"), m_model.TagMode(), false);
    bag.WriteProperty(QStringLiteral("FileName"), m_fileName, QString());
    bag.WriteProperty(QStringLiteral("FontName"), FontName(), kDefaultFontName);
    bag.WriteProperty(QStringLiteral("FontSize"), FontSize(), 9.0f);
}

// ---- input ---------------------------------------------------------------------------------

void Combo::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    m_hover = true;
    update();
}

void Combo::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_hover = false;
    // Only the hover picture is undone here; the pressed one is reset at the end of
    // ToggleDropDown.
    if (m_buttonPic == 1)
        ResetPic();
    update();
}

void Combo::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (ButtonRect().contains(p)) {
        SetButtonPicture(2);
        // An immediate repaint, because update() would wait for the event loop and the pressed
        // picture would not show before the list opens.
        repaint();
        ToggleDropDown(true);
        return;
    }
    const bool onLabel = LabelRect().contains(p) && m_enabled; // a disabled label reports nothing
    if (onLabel) {
        qint16 button = ButtonsCode(e->button());
        qint16 shift = ShiftCode(e->modifiers());
        // Measured from the label's corner, unlike MouseMove, which counts from the control's: a
        // press at pixel 22 with the label at 12 gives 10 × 15 = 150 twips.
        float x = Twips(e->position().x() - LabelRect().left());
        float y = Twips(e->position().y() - LabelRect().top());
        emit MouseDown(button, shift, x, y);
    }
    // onLabel was settled before this call, which runs pending events: a handler could resize or
    // disable the control meanwhile, and the click must still match the MouseDown already sent.
    ToggleDropDown(true);
    // The press on the label is its click: the list it has just dropped takes the release.
    if (onLabel)
        emit Click();
}

void Combo::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // A move event has no button of its own, so the held ones are read with buttons().
    qint16 button = ButtonsCode(e->buttons());
    qint16 shift = ShiftCode(e->modifiers());
    float x = Twips(e->position().x());
    float y = Twips(e->position().y());
    if (ButtonRect().contains(p)) {
        if (m_buttonPic != 1 && m_enabled)
            SetButtonPicture(1);
    } else if (!(LabelRect().contains(p) && m_enabled)) {
        if (m_buttonPic != 0 && m_enabled)
            SetButtonPicture(0);
    }
    if (!m_hover) {
        m_hover = true;
        update();
    }
    emit MouseMove(button, shift, x, y);
}

void Combo::keyPressEvent(QKeyEvent* e)
{
    qint16 code = ClassicKeyCode(e->key());
    qint16 shift = ShiftCode(e->modifiers());
    emit KeyDown(code, shift);
    // Arrow and function keys carry no text and raise KeyDown alone, as does a character that
    // needs two UTF-16 units. The base handler is not called, so the key does not travel on to the
    // parent.
    if (e->text().size() == 1) {
        qint16 ascii = qint16(e->text().at(0).unicode());
        emit KeyPress(ascii);
    }
}

void Combo::keyReleaseEvent(QKeyEvent* e)
{
    qint16 code = ClassicKeyCode(e->key());
    qint16 shift = ShiftCode(e->modifiers());
    emit KeyUp(code, shift);
}

// ---- painting ------------------------------------------------------------------------------

void Combo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    // The face: white at the top shading to a light grey, as its end pictures do.
    QLinearGradient face(0, 0, 0, r.height());
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xEE, 0xF0, 0xF3));
    p.fillRect(r, m_showMiddle ? QBrush(face) : QBrush(Qt::white));
    if (m_backColor != 0xFFFFFF)
        p.fillRect(LabelRect(), OleColour(m_backColor));

    // The text, greyed while the control is disabled.
    p.setFont(m_font);
    p.setPen(m_enabled ? OleColour(m_foreColor) : QColor(0x6D, 0x6D, 0x6D));
    const QRect label = LabelRect();
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(m_font).elidedText(Text(), Qt::ElideRight, label.width()));

    // The drop button: a small down triangle.
    const QRect b = ButtonRect();
    // Smooths the triangle's slanted sides; it is switched off again below so that the one-pixel
    // frames stay sharp.
    p.setRenderHint(QPainter::Antialiasing);
    QColor arrow(60, 84, 108);
    if (m_buttonPic == 3)
        arrow = QColor(0xB0, 0xB0, 0xB0);
    // For a button at x 92 the centre is (105.5, 14.5), giving corners (101.5, 12.5), (109.5,
    // 12.5) and (105.5, 17.5).
    const QPointF c(b.center().x() + 0.5, b.top() + b.height() / 2.0 + 0.5);
    const QPointF tri[3] = { { c.x() - 4, c.y() - 2 }, { c.x() + 4, c.y() - 2 }, { c.x(), c.y() + 3 } };
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPolygon(tri, 3);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The frame: blue while the pointer is over the face; the state frame just inside it.
    p.setBrush(Qt::NoBrush);
    // These colours have blue in the high byte: 0xF2A651 is red 0x51, green 0xA6, blue 0xF2.
    p.setPen(OleColour(m_hover ? 0xF2A651 : 0xC0C0C0));
    // A one-pixel pen draws one column and one row beyond the rectangle's size, so without the
    // reduction the right and bottom lines would fall outside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QColor state = OleColour(m_enabled ? 0xB99D7F : 0xC0C0C0);
    state.setAlpha(60);
    p.setPen(state);
    p.drawRect(r.adjusted(1, 1, -2, -2));
}

} // namespace controls
