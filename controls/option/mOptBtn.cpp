/*
 * Builds the settings row from child widgets and keeps the value label as the copy of the value
 * that the text box, list and switch are filled from and report back to. DoChangeValue shows the
 * parts that belong to m_kind, then DoOptResize measures the parts and places them through
 * LayoutOptionRow, so texts must be sized before it runs. A press and release inside the row ends
 * in RowClick, which acts by kind. What the user picks, types or flips goes into the label first
 * and is then raised as ValueChange.
 */
#include "controls/option/mOptBtn.h"

#include "controls/combo/DropBelow.h"
#include "controls/common/SkinCommon.h"
#include "controls/option/OptionLayout.h"
#include "controls/switch/oCheckBox.h"
#include "controls/textbox/mTextBox.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace controls {

namespace {

const QString kTitleDefault = QStringLiteral("<Title>");
const QString kTipDefault = QStringLiteral("<Tip>");
const QString kValueDefault = QStringLiteral("<ReValue>");

// The highlight picture: light blue at about half strength, stretched over its area.
QImage HighlightPicture()
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(QColor(0xA6, 0xCA, 0xF0, 131));
    return img;
}

// Mouse events pass through to the row beneath, so hover, press and click are handled in one
// place.
imaging::PngImage* MakeOptionLayer(QWidget* parent)
{
    auto* img = new imaging::PngImage(parent);
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    img->SetScaleMethod(1);
    return img;
}

QLabel* MakeOptionLabel(QWidget* parent, const QFont& font, const QColor& colour, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->adjustSize();
    return label;
}

// Halves round away from zero: in a 69 high row the 30 high chevron has top 19.5 and lands on 20,
// where a plain cast would give 19.
int Px(double v)
{
    return int(std::lround(v));
}

} // namespace

mOptBtn::mOptBtn(QWidget* parent)
    : QWidget(parent)
{
    // Qt does not clear the background with this set, so paintEvent has to fill the whole row.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(InterfaceFont(9));
    imaging::PngImage::MarkAsContainer(this);
    imaging::PngImage::SetContainerScaleMode(this, 3);

    // Creation order is stacking order: the highlights come first so that the texts, chevron and
    // widgets lie over them.
    m_editLight = MakeOptionLayer(this);
    m_editLight->LoadImage_FromStdPicture(HighlightPicture());
    m_editLight->SetOpacity(0);
    m_rowLight = MakeOptionLayer(this);
    m_rowLight->LoadImage_FromStdPicture(HighlightPicture());
    m_rowLight->SetOpacity(0);

    m_title = MakeOptionLabel(this, InterfaceFont(10.5), QColor(0x22, 0x22, 0x22), kTitleDefault);
    m_title->move(20, 0);
    m_tip = MakeOptionLabel(this, InterfaceFont(9), QColor(192, 192, 192), kTipDefault);
    m_tip->move(20, 0);
    m_value = MakeOptionLabel(this, InterfaceFont(9), QColor(128, 128, 128), kValueDefault);

    m_chevron = MakeOptionLayer(this);
    m_chevron->resize(20, 30);
    m_chevron->LoadImage_FromResource(QStringLiteral("CONTROLS"), QStringLiteral("OPTCMD"));
    m_chevron->SetGrayScale(1);
    m_chevron->SetOpacity(50);

    m_combo = new QComboBox(this);
    m_combo->setFont(InterfaceFont(9));
    DropListBelow(m_combo);
    m_combo->resize(157, m_combo->sizeHint().height());
    m_combo->hide();
    // activated comes only from a user's pick, even of the entry already chosen, so RowClick's
    // setCurrentText does not report a change.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        const QString picked = m_combo->currentText();
        if (!picked.isEmpty()) {
            SetValueLabel(picked);
            emit ValueChange(picked);
            emit OptClick();
        }
        DoOptResize();
    });

    m_textBox = new mTextBox(this);
    m_textBox->resize(173, 35);
    m_textBox->hide();
    connect(m_textBox, &mTextBox::KeyUp, this, [this](qint16&, qint16&) {
        SetValueLabel(m_textBox->Text());
        emit ValueChange(m_value->text());
        DoOptResize();
    });
    connect(m_textBox, &mTextBox::mExitfocus, this, [this] {
        DoChangeValue();
        DoOptResize();
    });

    m_switch = new oCheckBox(this);
    m_switch->hide();
    connect(m_switch, &oCheckBox::ReTypeChange, this, [this](bool& on) {
        SetValueLabel(SwitchValueText(on));
        emit ValueChange(m_value->text());
    });

    resize(600, 69);
}

mOptBtn::~mOptBtn() = default;

void mOptBtn::AddComboBox(const QString& addListName)
{
    m_combo->addItem(addListName);
}

QString mOptBtn::aCaption() const
{
    return m_title->text();
}

void mOptBtn::SetaCaption(const QString& caption)
{
    m_title->setText(caption);
    m_title->adjustSize();
}

void mOptBtn::SetaValue(qint16 kind)
{
    m_kind = kind;
    DoChangeValue();
}

QString mOptBtn::aTipText() const
{
    return m_tip->text();
}

void mOptBtn::SetaTipText(const QString& tip)
{
    m_tip->setText(tip);
    m_tip->adjustSize();
    DoOptResize();
}

QString mOptBtn::aReValue() const
{
    return m_value->text();
}

void mOptBtn::SetValueLabel(const QString& value)
{
    m_value->setText(value);
    m_value->adjustSize();
}

// The list and the switch are not touched here: RowClick selects the value in the list just before
// it opens, and DoChangeValue sets the knob.
void mOptBtn::SetaReValue(const QString& value)
{
    SetValueLabel(value);
    m_textBox->SetText(value);
    DoOptResize();
}

bool mOptBtn::ListOpen() const
{
    return m_combo->view() && m_combo->view()->isVisible();
}

void mOptBtn::ApplySwitchValue()
{
    if (const auto side = SwitchSideForValue(m_value->text()))
        m_switch->aSetType(*side);
}

// Hides the parts of all kinds and then shows those of m_kind, before the layout, which reads
// whether the chevron is hidden. The combo box itself stays hidden even for a choice row; only its
// popup is opened.
void mOptBtn::DoChangeValue()
{
    m_chevron->hide();
    m_editLight->hide();
    m_textBox->hide();
    m_combo->hide();
    m_switch->hide();
    if (m_kind != 0)
        m_editLight->show();
    if (m_kind == 1) {
        m_textBox->show();
        m_textBox->SetText(m_value->text());
    }
    if (m_kind == 3) {
        m_switch->show();
        ApplySwitchValue();
    }
    if (m_kind == 0)
        m_chevron->show();
    // A choice row keeps its current places here, so a caller that needs it laid out at once must
    // call DoOptResize itself, as ReadProperties does.
    if (m_kind != 2)
        DoOptResize();
}

void mOptBtn::DoOptResize()
{
    OptionLayoutInput in;
    in.width = width();
    in.height = height();
    // isHidden reflects the explicit hide, so this is right even before the window is shown;
    // isVisible would be false until then.
    in.chevronVisible = !m_chevron->isHidden();
    in.chevron = m_chevron->size();
    in.value = m_value->size();
    in.title = m_title->size();
    in.tipEmpty = m_tip->text().isEmpty();
    in.textBox = m_textBox->size();
    in.comboBox = m_combo->size();
    in.switchBox = m_switch->size();
    const OptionLayoutResult r = LayoutOptionRow(in);

    m_rowLight->setGeometry(0, 0, width(), height());
    m_chevron->move(Px(r.chevron.x()), Px(r.chevron.y()));
    m_value->move(Px(r.value.x()), Px(r.value.y()));
    m_editLight->setGeometry(Px(r.editLeft), 0, Px(r.editWidth), height());
    m_textBox->move(Px(r.textBox.x()), Px(r.textBox.y()));
    m_combo->move(Px(r.comboBox.x()), Px(r.comboBox.y()));
    m_switch->move(Px(r.switchBox.x()), Px(r.switchBox.y()));
    m_title->move(20, Px(r.titleTop));
    if (r.tipTop)
        m_tip->move(20, Px(*r.tipTop));
    update();
}

void mOptBtn::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    SetaCaption(bag.ReadProperty(QStringLiteral("Caption"), kTitleDefault).toString());
    m_tip->setText(bag.ReadProperty(QStringLiteral("aTipText"), kTipDefault).toString());
    m_tip->adjustSize();
    SetValueLabel(bag.ReadProperty(QStringLiteral("aReValue"), kValueDefault).toString());
    // A bag without a kind gives -1, not the 0 of a new row, and so a row with no value widget and
    // no chevron.
    m_kind = qint16(bag.ReadProperty(QStringLiteral("aValue"), -1).toInt());
    if (m_kind == 3)
        ApplySwitchValue();
    DoChangeValue();
    DoOptResize();
}

// Each default has to equal the one in ReadProperties, so that a property left out for being at
// its default reads back unchanged.
void mOptBtn::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Caption"), aCaption(), kTitleDefault);
    bag.WriteProperty(QStringLiteral("aTipText"), aTipText(), kTipDefault);
    bag.WriteProperty(QStringLiteral("aReValue"), aReValue(), kValueDefault);
    bag.WriteProperty(QStringLiteral("aValue"), int(m_kind), -1);
}

void mOptBtn::ToggleDropDown()
{
    if (ListOpen())
        m_combo->hidePopup();
    else
        m_combo->showPopup();
    // Pending events are handled before returning, so other slots may run while RowClick is still
    // on the stack.
    QCoreApplication::processEvents();
}

void mOptBtn::RowClick()
{
    m_editLight->FadeInOut(0, 7);
    switch (m_kind) {
    case 0:
        emit OptClick();
        break;
    case 2:
        m_combo->setCurrentText(m_value->text());
        ToggleDropDown();
        break;
    case 3:
        // The switch raises ReTypeChange, whose handler sets the label and emits ValueChange, so
        // nothing is emitted here.
        m_switch->aCheckBox_Click();
        break;
    default:
        break;
    }
}

void mOptBtn::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    m_rowLight->FadeInOut(50);
    if (m_kind == 2)
        m_editLight->FadeInOut(50, 7);
}

void mOptBtn::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_rowLight->FadeInOut(0, 7);
    m_editLight->FadeInOut(0, 7);
}

void mOptBtn::mousePressEvent(QMouseEvent*)
{
    m_pressed = true;
    m_rowLight->SetOpacity(100);
}

void mOptBtn::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt sends the release to the pressed widget even when the pointer has left it, so dragging
    // out of the row cancels the click.
    const bool click = m_pressed && rect().contains(e->position().toPoint());
    m_pressed = false;
    m_rowLight->FadeInOut(0);
    if (click)
        RowClick();
}

void mOptBtn::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    DoOptResize();
}

void mOptBtn::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    DoChangeValue();
}

void mOptBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(245, 245, 245));
    // The separator depends only on the row's size, so part sizes keep their defaults; the half
    // pixel centres the line on the last pixel row, y 68.5 in a 69 high row.
    OptionLayoutInput in;
    in.width = width();
    in.height = height();
    const OptionLayoutResult r = LayoutOptionRow(in);
    p.drawLine(QPointF(r.lineLeft, r.lineY + 0.5), QPointF(r.lineRight, r.lineY + 0.5));
}

} // namespace controls
