// The tool box's find bar (a text box and a find / clear button on a white field) and its
// browse-mode strip (two quarter discs for eye-care and night, with a dark bubble naming the
// action under the pointer).

#include "panels/layer/ToolBoxCard.h"

#include "controls/common/RepeatingTimer.h"
#include "controls/common/SkinCommon.h"
#include "controls/textbox/mTextBox.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/nMenu.h"
#include "panels/toolbox/HotLabel.h"
#include "panels/toolbox/ToolPictures.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace panels {

using imaging::PngImage;

namespace {

// The x of controls out of use. The strip code also reads a negative x as "the strip is not open",
// so this must stay below zero.
const int kParked = -999;
const QString kFindTip = QStringLiteral("查找输入文字");
// The tooltip is also the button's state: FindBarFade compares it with this text, and the slide's
// end in ToolBoxCard.cpp compares it with its own copy of the same words. Change both together.
const QString kClearTip = QStringLiteral("清除上次查找");

QString Strip(int index)
{
    return QStringLiteral("Tol_BsMd(%1)").arg(index);
}

} // namespace

void ToolBoxCard::BuildFindBar()
{
    // The controls below become children of the backdrop, so Build must have added it already.
    // They get their final y here, the strip discs excepted; opening the find bar changes only the
    // x.
    QWidget* cs = Control(QStringLiteral("Tol_CsBj"));

    PngImage* field = NewImage(cs, QStringLiteral("Tol_SearchTextBj"), pictures::FindField());
    field->move(kParked, 95);
    field->SetOpacity(0);
    connect(field, &PngImage::FadeTerminated, this, &ToolBoxCard::FindBarFade);

    auto* box = Add(new controls::mTextBox(cs, Clock()), QStringLiteral("Tol_SearchTextIpb"));
    box->setGeometry(kParked, 120, 177, 35);
    box->SetTipText(QStringLiteral("键入文字以搜索"));
    connect(box, &controls::mTextBox::KeyPress, this, &ToolBoxCard::FindKeyPress);
    // The text is taken on the key's release, since at the press the box does not hold the new
    // character yet.
    connect(box, &controls::mTextBox::KeyUp, this, [this, box](qint16&, qint16&) { m_findText = box->Text(); });
    // Text put in without a key (pasted from the edit field's menu or with the middle button)
    // is what the next find looks for, as typed text is.
    connect(box->Edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        FindSetButton(false);
        m_findText = text;
    });

    PngImage* button = NewImage(cs, QStringLiteral("Tol_SearchTextCmd"), QImage());
    button->setGeometry(kParked, 116, 52, 50);
    button->SetOpacity(40);
    button->SetShadowOffsetX(-2);
    button->SetShadowOffsetY(-2);
    button->setCursor(Qt::PointingHandCursor);
    FindSetButton(false);
    connect(button, &PngImage::Click, this, &ToolBoxCard::FindButtonClick);
    connect(button, &PngImage::MouseEnter, button, [button] { button->FadeInOut(100); });
    connect(button, &PngImage::MouseExit, button, [button] { button->FadeInOut(40); });
    connect(button, &PngImage::MouseDown, button, [button] {
        button->FadeInOut(100);
        button->SetShadowEnabled(true);
    });
    connect(button, &PngImage::MouseUp, button, [button] {
        button->FadeInOut(40);
        button->SetShadowEnabled(false);
    });

    for (int i = 0; i < 2; ++i) {
        PngImage* disc = NewImage(cs, Strip(i), QImage());
        disc->setGeometry(kParked, 0, 97, i == 0 ? 98 : 97);
        disc->LoadImage_FromResource(QStringLiteral("PAGE"), i == 0 ? QStringLiteral("HY") : QStringLiteral("NG"));
        disc->SetOpacity(0);
        disc->setCursor(Qt::PointingHandCursor);
        connect(disc, &PngImage::Click, this, [this, i] { StripChoose(i); });
        connect(disc, &PngImage::MouseEnter, this, [this, i] { StripEnter(i); });
        connect(disc, &PngImage::MouseExit, this, [this, i] { StripExit(i); });
        // Both discs end their fades in the same handler, which parks the pair together.
        connect(disc, &PngImage::FadeTerminated, this, [this, i](qint32 o) { StripFade(i, o); });
    }
    PngImage* bubble = NewImage(cs, QStringLiteral("TOLBrsMdTipBj"), pictures::BrowseModeBubble());
    auto* text = Add(new HotLabel(cs), QStringLiteral("TOLBrsMdTipLb"));
    text->setFont(controls::InterfaceFont(14.25));
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    text->setPalette(pal);
    text->setAlignment(Qt::AlignCenter);
    text->resize(115, 25);
    // Only the bubble fades; its text is a separate control and has to be hidden with it once the
    // fade reaches 0.
    connect(bubble, &PngImage::FadeTerminated, this, [this](qint32 o) {
        if (o != 0)
            return;
        Control(QStringLiteral("TOLBrsMdTipBj"))->setVisible(false);
        Control(QStringLiteral("TOLBrsMdTipLb"))->setVisible(false);
    });
    // A press on the bubble is a press on the backdrop: the bubble goes and the box closes.
    const auto pressed = [this] {
        FadeTo(QStringLiteral("TOLBrsMdTipBj"), 0);
        TolBackdropPressed();
    };
    connect(bubble, &PngImage::MouseDown, this, pressed);
    connect(text, &HotLabel::MouseDown, this, pressed);
}

// ---- find bar ------------------------------------------------------------------------------

void ToolBoxCard::FindSetButton(bool clear)
{
    PngImage* button = Image(QStringLiteral("Tol_SearchTextCmd"));
    button->LoadImage_FromResource(QStringLiteral("TOOL"), clear ? QStringLiteral("CLEAN") : QStringLiteral("FIND"));
    button->setToolTip(clear ? kClearTip : kFindTip);
}

void ToolBoxCard::ToolSetSearchType()
{
    m_findText.clear();
    // A find bar not built yet is built with its find button.
    if (Layer().CardsBuilt())
        FindSetButton(false);
}

void ToolBoxCard::FindBarReset()
{
    for (const char* name :
        { "Tol_SearchTextBj", "Tol_SearchTextIpb", "Tol_SearchTextCmd", "Tol_BsMd(0)", "Tol_BsMd(1)" }) {
        QWidget* c = Control(QLatin1String(name));
        // Only x changes, so each control keeps the height at which it was built or last placed.
        c->move(kParked, c->y());
    }
    for (const char* name : { "Tol_BsMd(0)", "Tol_BsMd(1)", "Tol_SearchTextBj" })
        Image(QLatin1String(name))->SetOpacity(0);
    // This pair of values means there is no find to report. The search text itself is kept from
    // the last opening, and the button below offers to clear it if it is not empty.
    m_findPending = false;
    m_findReported = true;
    Control(QStringLiteral("TOLBrsMdTipBj"))->setVisible(false);
    Control(QStringLiteral("TOLBrsMdTipLb"))->setVisible(false);
    FindSetButton(!m_findText.isEmpty());
    StripReset();
}

void ToolBoxCard::FindCommand()
{
    PngImage* field = Image(QStringLiteral("Tol_SearchTextBj"));
    // The command works as a switch: a field that is at all visible is sent away through 49,
    // otherwise the bar is opened.
    if (field->Opacity() != 0) {
        Layer().setFocus();
        field->FadeInOut(49);
        return;
    }
    QWidget* box = Control(QStringLiteral("Tol_SearchTextIpb"));
    QWidget* button = Control(QStringLiteral("Tol_SearchTextCmd"));
    // The box and button stay hidden until the field has faded to 50, where FindBarFade shows
    // them.
    box->setVisible(false);
    button->setVisible(false);
    // With a backdrop 1000 wide and the card 67 wide, the field lands at 673, the box at 701 and
    // the button at 872. In push mode the backdrop itself moves aside for the card, so nothing is
    // taken off and the field lands at 740.
    field->move(Control(QStringLiteral("Tol_CsBj"))->width() - 260 - TolPanelOffset(), field->y());
    box->move(field->x() + 28, box->y());
    button->move(field->x() + 199, button->y());
    field->FadeInOut(50);
}

void ToolBoxCard::FindBarFade(qint32 opacity)
{
    auto* box = static_cast<controls::mTextBox*>(Control(QStringLiteral("Tol_SearchTextIpb")));
    QWidget* button = Control(QStringLiteral("Tol_SearchTextCmd"));
    // The end value of a fade names the next step. 50 is the middle of an opening: the controls
    // appear and the field goes on to 100. 49 is the start of a closing: the controls go first,
    // then the field fades to 0, where a waiting find is reported.
    if (opacity == 50) {
        FadeTo(QStringLiteral("Tol_SearchTextBj"), 100);
        box->setVisible(true);
        button->setVisible(true);
        box->setFocus();
        box->tChangeType(true);
    } else if (opacity == 49) {
        box->setVisible(false);
        button->setVisible(false);
        FadeTo(QStringLiteral("Tol_SearchTextBj"), 0);
    } else if (opacity == 0 && m_findPending && !m_findReported) {
        // Marked before the signal goes out. The slide's end tests the same two flags and reports
        // the find itself if the hiding of the layer cut this fade short, so the mark keeps the
        // find from being sent twice.
        m_findReported = true;
        emit Layer().zToolFindText(m_findText);
        // A clear sends the old text too and drops it only afterwards, so the next opening starts
        // with the find button.
        if (button->toolTip() == kClearTip)
            m_findText.clear();
    }
}

void ToolBoxCard::FindKeyPress(qint16& keyAscii)
{
    // Any key turns a clear button back into a find button, so Enter on a text kept from last time
    // searches for it again and does not clear it.
    FindSetButton(false);
    if (keyAscii == 13)
        FindButtonClick();
}

void ToolBoxCard::FindButtonClick()
{
    // Nothing is sent yet: the flags leave the find waiting until the field has faded out or the
    // box has slid away. They are set before the closing starts.
    m_findPending = true;
    m_findReported = false;
    FadeTo(QStringLiteral("Tol_SearchTextBj"), 49);
    OutsideClick();
}

// ---- browse-mode strip ---------------------------------------------------------------------

void ToolBoxCard::StripReset()
{
    const qint16 mode = m_toolHost.browserMode ? m_toolHost.browserMode() : qint16(0);
    // An unknown state leaves the pictures and tooltips as they were.
    if (mode != 0 && mode != 1 && mode != -1)
        return;
    PngImage* eye = Image(Strip(0));
    PngImage* night = Image(Strip(1));
    const bool leaveEye = mode == 1;
    const bool leaveNight = mode == -1;
    eye->LoadImage_FromResource(QStringLiteral("PAGE"), leaveEye ? QStringLiteral("HY_X") : QStringLiteral("HY"));
    // The tooltips are read as state as well: StripChoose takes one that begins with "退出" as the
    // wish to leave the mode. The bubble shows the same words.
    eye->setToolTip(leaveEye ? QStringLiteral("退出护眼模式") : QStringLiteral("进入护眼模式"));
    night->LoadImage_FromResource(QStringLiteral("PAGE"), leaveNight ? QStringLiteral("NG_X") : QStringLiteral("NG"));
    night->setToolTip(leaveNight ? QStringLiteral("退出夜间模式") : QStringLiteral("进入夜间模式"));
}

void ToolBoxCard::StripOpen()
{
    PngImage* eye = Image(Strip(0));
    PngImage* night = Image(Strip(1));
    // Both the press and the click of the command come here. The second call finds the discs in
    // place and only positions them again, so it neither restarts the fade nor forgets a choice.
    if (eye->x() < 0) {
        m_stripChosen = false;
        for (PngImage* disc : { eye, night }) {
            disc->SetOpacity(0);
            disc->FadeInOut(50);
        }
    }
    QWidget* cmd = Control(QStringLiteral("Tol_Cmd(6)"));
    // The discs meet at the middle of the command. It stands at y 324 and is 40 high, so its
    // middle is 344; the upper disc, 98 high, starts at 246 and the lower one at 344. Card and
    // backdrop share the same top, so the card's y can be used here.
    const int top = cmd->y() + cmd->height() / 2 - eye->height();
    eye->move(Control(QStringLiteral("Tol_CsBj"))->width() - eye->width() + 4 - TolPanelOffset(), top);
    night->move(eye->x(), eye->y() + eye->height());
}

void ToolBoxCard::StripShowTip()
{
    PngImage* bubble = Image(QStringLiteral("TOLBrsMdTipBj"));
    QWidget* text = Control(QStringLiteral("TOLBrsMdTipLb"));
    QWidget* cs = Control(QStringLiteral("Tol_CsBj"));
    QWidget* card = Control(QStringLiteral("Tol_Pic"));
    bubble->SetOpacity(0);
    // With a backdrop 1000 wide and a card 67 wide, the bubble's centre lies near 499, or near 533
    // in push mode. There the backdrop has moved left by the card's width, so on the layer that is
    // about 466, the middle of the page still in view.
    bubble->move((cs->width() - TolPanelOffset()) / 2 - bubble->width() / 2 + card->width() / 2,
        (cs->height() - card->y()) / 2 - bubble->height());
    text->move(bubble->x() + bubble->width() / 2 - text->width() / 2,
        bubble->y() + bubble->height() / 2 - text->height() / 2);
    bubble->setVisible(true);
    text->setVisible(true);
    // Bubble and text are siblings, so the text has to be lifted above the bubble.
    text->raise();
    bubble->FadeInOut(100);
}

void ToolBoxCard::StripEnter(int index)
{
    PngImage* disc = Image(Strip(index));
    static_cast<QLabel*>(Control(QStringLiteral("TOLBrsMdTipLb")))->setText(disc->toolTip());
    if (!Shown(QStringLiteral("TOLBrsMdTipBj")))
        StripShowTip();
    // While the box slides the choice is frozen, so a disc passing under the pointer cannot
    // replace the one about to be reported.
    if (!TolSliding())
        m_browseModeChoice = index;
    disc->FadeInOut(100);
}

void ToolBoxCard::StripExit(int index)
{
    static_cast<QLabel*>(Control(QStringLiteral("TOLBrsMdTipLb")))->setText(QStringLiteral("关闭浏览模式"));
    if (!Shown(QStringLiteral("TOLBrsMdTipBj")))
        StripShowTip();
    // -2 stands for leaving the browse mode, as the bubble now says, while -1 means no choice. A
    // press on the command dragged over a disc and off again therefore ends as -2 on release.
    if (!TolSliding())
        m_browseModeChoice = -2;
    FadeTo(Strip(index), 50);
}

void ToolBoxCard::StripChoose(int index)
{
    if (!TolSliding()) {
        // TolCmdUp can pass -2, which has no disc and counts as leaving. With eye-care on, its
        // disc gives -2, while the night disc still gives 1.
        PngImage* disc = (index == 0 || index == 1) ? Image(Strip(index)) : nullptr;
        const bool leave = !disc || disc->toolTip().startsWith(QStringLiteral("退出"));
        m_browseModeChoice = leave ? -2 : index;
    }
    // Hovering alone already sets m_browseModeChoice; this flag tells StripEndCheck that a disc
    // was really chosen.
    m_stripChosen = true;
    // 1 marks a fade that follows a choice. The strip is dismissed with a fade to 0, for which
    // StripFade reports nothing.
    FadeTo(Strip(0), 1);
    FadeTo(Strip(1), 1);
    FadeTo(QStringLiteral("TOLBrsMdTipBj"), 0);
    OutsideClick();
}

void ToolBoxCard::StripFade(int, qint32 opacity)
{
    if (opacity != 0 && opacity != 1)
        return;
    // The first disc to finish parks both. Their negative x lets StripOpen begin afresh and tells
    // StripEndCheck that nothing is left to report.
    for (int i = 0; i < 2; ++i) {
        QWidget* disc = Control(Strip(i));
        disc->move(kParked, disc->y());
    }
    if (opacity == 1 && m_browseModeChoice != -1) // -1 is no choice: the mode stays
        emit Layer().zToolChangeBrsMode(qint16(m_browseModeChoice));
}

// The command keeps the pointer from its press until the release, so the strip buttons hear
// nothing of a drag onto them: the drag over them is turned into their enter and exit here.
void ToolBoxCard::StripDragOver(float x, float y)
{
    QWidget* cmd = Control(QStringLiteral("Tol_Cmd(6)"));
    // Rounding down keeps a point just outside on the outside: -0.5 becomes -1, where cutting off
    // the fraction would give 0.
    const QPoint global = cmd->mapToGlobal(QPoint(int(std::floor(x)), int(std::floor(y))));
    int over = -1;
    for (int i = 0; i < 2; ++i) {
        PngImage* disc = Image(Strip(i));
        const QPoint local = disc->mapFromGlobal(global);
        // Parked or hidden discs are passed over, and a point within the rectangle must also lie
        // in the disc's own hit area.
        if (disc->x() >= 0 && !disc->isHidden() && disc->rect().contains(local) && disc->HitAreaContains(local))
            over = i;
    }
    // Moves that stay on the same disc, or stay off both, change nothing, so enter and exit run
    // once for each crossing.
    if (over == m_stripDragHover)
        return;
    // The exit must come before the enter: it sets the choice to -2 and the bubble's text to
    // closing, and a drag straight from one disc to the other has to end with the new disc's
    // values.
    if (m_stripDragHover >= 0)
        StripExit(m_stripDragHover);
    m_stripDragHover = over;
    if (over >= 0)
        StripEnter(over);
}

// The box has slid out with the strip still on it. Without a choice the browse mode stays as it
// was; a choice whose buttons had not finished fading (the hiding stops their fade) is reported
// here instead.
void ToolBoxCard::StripEndCheck()
{
    // A positive x means StripFade has not parked the discs, so their fade has not reported the
    // choice.
    if (Control(Strip(0))->x() > 0 && m_stripChosen && m_browseModeChoice != -1)
        emit Layer().zToolChangeBrsMode(qint16(m_browseModeChoice));
}

} // namespace panels
