// The tool box: a narrow card of ten commands that slides in from the right over a backdrop of
// the page picture, with its tip bubble and the zoom slider on its zoom command.

#include "panels/layer/ToolBoxCard.h"

#include "controls/common/RepeatingTimer.h"
#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/nMenu.h"
#include "panels/toolbox/PlainImage.h"
#include "panels/toolbox/ToolPictures.h"

#include <QLabel>
#include <cmath>

namespace panels {

using imaging::PngImage;

namespace {

int NearestStep(double x)
{
    return int(std::nearbyint(x)); // halves go to the even neighbour
}

const int kCardTop = 64;
const int kCardWidth = 67;
const int kThumbHome = 272;
const int kCommands = 10;

const char* const kTips[kCommands] = { "隐私模式", "保存网页", "查找文字", "下载管理", "显示/隐藏收藏栏",
    "缩放网页", "浏览模式", "打印网页", "设置浏览器", "版本信息" };

QString Cmd(int index)
{
    return QStringLiteral("Tol_Cmd(%1)").arg(index);
}

} // namespace

ToolBoxCard::ToolBoxCard(nMenu& layer)
    : LayerCard(layer, QStringLiteral("Tol_"))
{
    // The callback timer the layer makes for the tool box's tip bubble. The bubble's slide runs
    // on the tool box's own timer, which follows the layer's clock (m_tolTipTimer), so nothing
    // starts this one: it is kept, unstarted, as the layer's named timer.
    m_timToolTipUI = new controls::mTimer(&layer);
    m_timToolTipUI->setObjectName(QStringLiteral("TimToolTipUI"));
    m_timToolTipUI->setInterval(15);
    m_timToolTipUI->setAsynExecute(true);
}

ToolBoxCard::~ToolBoxCard() = default;

void ToolBoxCard::Build()
{
    DropPlaceholder(QStringLiteral("Tol_Pic"));
    DropPlaceholder(QStringLiteral("Tol_SearchTextBj"));

    m_timToolUI = std::make_unique<controls::RepeatingTimer>([this] { TolSlideTick(); }, Clock());
    m_tolTipTimer = std::make_unique<controls::RepeatingTimer>([this] { TolTipTick(); }, Clock());
    m_timZoomPage = std::make_unique<controls::RepeatingTimer>([this] { ZoomTick(); }, Clock());

    // The backdrop, behind the card; its children from back to front.
    auto* cs = Add(new PlainImage(&Layer()), QStringLiteral("Tol_CsBj"));
    cs->SetFill(Qt::white);
    PngImage::MarkAsContainer(cs);
    PngImage::SetContainerScaleMode(cs, 3);
    connect(cs, &PlainImage::Pressed, this, &ToolBoxCard::TolBackdropPressed);
    Add(new PlainImage(cs, true), QStringLiteral("Tol_CsBj3"));
    auto* page = Add(new PlainImage(cs), QStringLiteral("Tol_CsBj2"));
    connect(page, &PlainImage::Pressed, this, [this] {
        if (Shown(QStringLiteral("TOLBrsMdTipBj")))
            FadeTo(QStringLiteral("TOLBrsMdTipBj"), 0);
        TolBackdropPressed();
    });
    PngImage* tip = NewImage(cs, QStringLiteral("Tol_TipBj"), pictures::ToolTipBubble());
    tip->SetOpacity(0);
    connect(tip, &PngImage::FadeTerminated, this, &ToolBoxCard::TolTipFade);
    QLabel* tipText = NewLabel(cs, QStringLiteral("Tol_LbTip"), 9, Qt::white);
    tipText->resize(93, 21);
    tipText->setAlignment(Qt::AlignCenter);
    tipText->setAttribute(Qt::WA_TransparentForMouseEvents);
    BuildFindBar();

    // The card: background, zoom track, then the commands in front.
    auto* card = Add(new PlainImage(&Layer()), QStringLiteral("Tol_Pic"));
    card->SetFill(Qt::white);
    card->resize(kCardWidth, 600);
    PngImage::MarkAsContainer(card);
    PngImage::SetContainerScaleMode(card, 3);
    auto* back = Add(new PlainImage(card, true), QStringLiteral("Tol_Bj"));
    back->SetPicture(QPixmap::fromImage(pictures::ToolCardBackground(64)));
    back->setGeometry(0, 0, 104, card->height());
    PngImage* track = NewImage(card, QStringLiteral("Tol_FBj"), pictures::ZoomTrack());
    track->move(30, 164);
    track->SetOpacity(0);
    track->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < kCommands; ++i) {
        PngImage* cmd = NewImage(card, Cmd(i), pictures::ToolCommand(i));
        cmd->setGeometry(13, 12 + 52 * i, 40, 40);
        cmd->SetOpacity(20);
        cmd->setCursor(Qt::PointingHandCursor);
        connect(cmd, &PngImage::Click, this, [this, i] { TolCmdClick(i); });
        connect(cmd, &PngImage::MouseEnter, this, [this, i] { TolCmdEnter(i); });
        connect(cmd, &PngImage::MouseExit, this, [this, i] { TolCmdExit(i); });
        connect(cmd, &PngImage::MouseDown, this, [this, i](qint16, qint16, float, float y) { TolCmdDown(i, y); });
        connect(cmd, &PngImage::MouseMove, this,
            [this, i](qint16 button, qint16, float x, float y) { TolCmdMove(i, button, x, y); });
        connect(cmd, &PngImage::MouseUp, this, [this, i](qint16, qint16, float, float) { TolCmdUp(i); });
    }
}

// ---- opening and the slide -----------------------------------------------------------------

void ToolBoxCard::Show(const QPixmap& mCutScreenPic, qint16 rType)
{
    QWidget& layer = Layer();
    SetPicture(mCutScreenPic);
    emit Layer().ChangeSize();
    m_tolPendingCmd = -1;
    m_tolZoomLevel = -1;

    auto* card = static_cast<PlainImage*>(Control(QStringLiteral("Tol_Pic")));
    auto* cs = static_cast<PlainImage*>(Control(QStringLiteral("Tol_CsBj")));
    auto* page = static_cast<PlainImage*>(Control(QStringLiteral("Tol_CsBj2")));
    card->move(card->x(), kCardTop);
    Image(QStringLiteral("Tol_FBj"))->SetOpacity(0);
    Control(QStringLiteral("Tol_CsBj3"))->setVisible(false);
    page->setVisible(true);
    FindBarReset();

    // The page area below the toolbar, out of the screen picture taken just now.
    const int pageTop = qBound(0, m_toolHost.pageTop ? m_toolHost.pageTop() : 0, qMax(0, layer.height() - 1));
    const QImage screen = mCutScreenPic.toImage();
    page->SetPicture(QPixmap::fromImage(screen.copy(0, pageTop, layer.width(), layer.height() - pageTop)));
    page->resize(layer.width(), layer.height() - pageTop);
    cs->resize(page->size());
    cs->move(0, cs->y());

    if (rType == 0) {
        m_tolPushMode = false;
    } else if (rType == 1) {
        const std::optional<bool> still = m_toolHost.noAnimation ? m_toolHost.noAnimation() : std::nullopt;
        if (!still || !*still)
            m_tolPushMode = true; // animations allowed, or the page view could not be asked
    }

    card->move(layer.width(), card->y());
    Label(QStringLiteral("Tol_LbTip"))->clear();
    page->move(0, 0);
    card->resize(card->width(), qMax(1, layer.height() - card->y()));
    Control(QStringLiteral("Tol_Bj"))->resize(104, card->height());
    cs->move(cs->x(), card->y());
    m_timToolUI->Stop();

    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Tol_")); // "TOL…" (the browse-mode bubble) stays hidden
    m_tolSlideTarget = NearestStep(layer.width() - card->width());
    TolRestartSlide();
}

bool ToolBoxCard::TolSliding() const
{
    return m_timToolUI && m_timToolUI->IsActive();
}

void ToolBoxCard::Close()
{
    imaging::PngImage* find = Image(QStringLiteral("Tol_SearchTextBj"));
    if (find && find->Opacity() != 0)
        FadeTo(QStringLiteral("Tol_SearchTextBj"), 49);
    m_tolSlideTarget = int(std::nearbyint(double(Layer().width())));
    TolRestartSlide(); // the box slides out, then closes the layer
}

void ToolBoxCard::TolRestartSlide()
{
    m_timToolUI->Stop();
    m_timToolUI->Start(15);
}

void ToolBoxCard::TolSlideTick()
{
    QWidget* card = Control(QStringLiteral("Tol_Pic"));
    QWidget* cs = Control(QStringLiteral("Tol_CsBj"));
    if (card->isHidden()) {
        // Another card took the layer: the box neither closes it nor reports a command.
        m_timToolUI->Stop();
        return;
    }
    const int d = NearestStep(card->x() - m_tolSlideTarget);
    const int s = NearestStep(d / 4.0);
    card->move(card->x() - s, card->y());
    if (m_tolPushMode) {
        cs->move(cs->x() - s, cs->y());
        // A zoom preview stands for the page where the page will stay: it holds that place while
        // the page picture's frame slides back under it.
        QWidget* preview = Control(QStringLiteral("Tol_CsBj3"));
        if (!preview->isHidden())
            preview->move(ZoomCorner());
    }
    if (s != 0)
        return;
    m_timToolUI->Stop();
    card->move(m_tolSlideTarget, card->y()); // the backdrop is not snapped
    if (m_tolSlideTarget != NearestStep(Layer().width()))
        return;
    StripEndCheck();
    HideLayer();
    // A find whose closing fade was cut short by the hiding is reported here.
    if (m_findPending && !m_findReported) {
        m_findReported = true;
        const bool clear = Control(QStringLiteral("Tol_SearchTextCmd"))->toolTip() == QStringLiteral("清除上次查找");
        emit Layer().zToolFindText(m_findText);
        if (clear)
            m_findText.clear();
    }
    emit Layer().zToolCmdClick(qint16(m_tolPendingCmd));
}

void ToolBoxCard::TolBackdropPressed()
{
    OutsideClick();
}

int ToolBoxCard::TolPanelOffset() const
{
    return m_tolPushMode ? 0 : Control(QStringLiteral("Tol_Pic"))->width();
}

// ---- commands ------------------------------------------------------------------------------

void ToolBoxCard::TolCmdClick(int index)
{
    Label(QStringLiteral("Tol_LbTip"))->clear();
    PngImage* bubble = Image(QStringLiteral("Tol_TipBj"));
    bubble->SetOpacity(0);
    bubble->FadeInOut(0); // a fade-in begun by the hover would bring the emptied bubble back
    switch (index) {
    case 0:
        if (m_toolHost.privacyOn && m_toolHost.privacyOn())
            return; // privacy mode is on already: the box stays open
        Layer().aShowMsgBox(Layer().Background(), QStringLiteral("开启隐私模式"),
            QStringLiteral("隐私模式开启将不会记录您所访问的任何网站信息，并且在退出隐私模式后会自动清理缓存文件。"
                           "您在隐私模式下访问时保存的密码、浏览器设置将会被保留。"),
            false, QStringLiteral("safe"));
        return;
    case 2:
        FindCommand();
        return;
    case 5:
        return; // the press works the zoom slider
    case 6:
        StripOpen();
        return;
    default:
        TolReport(index);
    }
}

void ToolBoxCard::TolReport(int command)
{
    m_tolPendingCmd = command;
    if (Image(QStringLiteral("Tol_SearchTextBj"))->Opacity() != 0)
        FadeTo(QStringLiteral("Tol_SearchTextBj"), 49);
    OutsideClick();
}

void ToolBoxCard::TolCmdEnter(int index)
{
    PngImage* strip = Image(QStringLiteral("Tol_BsMd(0)"));
    if (strip->Opacity() != 0 && index != 6) {
        FadeTo(QStringLiteral("Tol_BsMd(0)"), 0);
        FadeTo(QStringLiteral("Tol_BsMd(1)"), 0);
        FadeTo(QStringLiteral("TOLBrsMdTipBj"), 0);
    }
    if (Image(QStringLiteral("Tol_SearchTextBj"))->Opacity() != 0)
        return;
    PngImage* cmd = Image(Cmd(index));
    if (cmd->Opacity() == 1)
        return; // dimmed during a zoom drag
    bool tip = true;
    if (index == 5)
        tip = Image(QStringLiteral("Tol_FBj"))->Opacity() == 0;
    else if (index == 6)
        tip = strip->x() < 0;
    if (tip)
        ToolShowTip(qint16(cmd->y()), QString::fromUtf8(kTips[index]));
    cmd->FadeInOut(35);
}

void ToolBoxCard::TolCmdExit(int index)
{
    if (Image(QStringLiteral("Tol_BsMd(0)"))->Opacity() != 0 && index != 6) {
        FadeTo(QStringLiteral("Tol_BsMd(0)"), 0);
        FadeTo(QStringLiteral("Tol_BsMd(1)"), 0);
    }
    PngImage* cmd = Image(Cmd(index));
    if (cmd->Opacity() != 1) {
        cmd->FadeInOut(20);
        ToolShowTip(qint16(cmd->y()), QString());
    }
}

void ToolBoxCard::TolCmdDown(int index, float y)
{
    if (index == 5) {
        ZoomPress(y);
    } else if (index == 6) {
        if (!TolSliding())
            m_browseModeChoice = -1;
        m_stripDragHover = -1;
        StripOpen();
    }
}

void ToolBoxCard::TolCmdMove(int index, qint16 button, float x, float y)
{
    if (index == 5)
        ZoomDrag(y);
    else if (index == 6 && button != 0)
        StripDragOver(x, y);
}

void ToolBoxCard::TolCmdUp(int index)
{
    if (index == 5) {
        ZoomRelease();
    } else if (index == 6 && m_browseModeChoice != -1) {
        // A press that began on the command and ended over (or after) a strip button.
        FadeTo(QStringLiteral("TOLBrsMdTipBj"), 0);
        StripChoose(m_browseModeChoice);
    }
}

// ---- tip bubble ----------------------------------------------------------------------------

void ToolBoxCard::ToolShowTip(qint16 iTop, const QString& iText)
{
    PngImage* bubble = Image(QStringLiteral("Tol_TipBj"));
    QLabel* text = Label(QStringLiteral("Tol_LbTip"));
    QWidget* cs = Control(QStringLiteral("Tol_CsBj"));
    bubble->setVisible(true);
    text->setVisible(true);
    if (bubble->Opacity() == 0)
        bubble->move(bubble->x(), iTop); // shows at once in place
    m_tolTipTarget = iTop;
    bubble->move(cs->width() - bubble->width() + 5 - TolPanelOffset(), bubble->y());
    text->move(bubble->x() + 12, text->y());
    if (iText.isEmpty()) {
        bubble->FadeInOut(0);
    } else {
        text->setText(iText);
        bubble->FadeInOut(100);
    }
    m_tolTipTimer->Stop();
    m_tolTipTimer->Start(15);
}

void ToolBoxCard::TolTipTick()
{
    PngImage* bubble = Image(QStringLiteral("Tol_TipBj"));
    QLabel* text = Label(QStringLiteral("Tol_LbTip"));
    const int d = NearestStep(bubble->y() - m_tolTipTarget);
    const int s = NearestStep(d / 4.0);
    bubble->move(bubble->x(), bubble->y() - s);
    if (s == 0) {
        m_tolTipTimer->Stop();
        bubble->move(bubble->x(), m_tolTipTarget);
    }
    text->move(text->x(), bubble->y() + 12);
}

void ToolBoxCard::TolTipFade(qint32 opacity)
{
    if (opacity != 0 && opacity != 100)
        return;
    Control(QStringLiteral("Tol_LbTip"))->setVisible(opacity == 100);
    Control(QStringLiteral("Tol_TipBj"))->setVisible(opacity == 100);
}

// ---- zoom slider ---------------------------------------------------------------------------

qint16 ToolBoxCard::TolPageZoom() const
{
    const qint16 z = m_toolHost.pageZoom ? m_toolHost.pageZoom() : qint16(100);
    return z > 0 ? z : qint16(100); // the base size divides by it
}

void ToolBoxCard::ZoomPress(float y)
{
    if (!m_tolPushMode)
        return;
    ToolShowTip(-100, QString());
    PngImage* bubble = Image(QStringLiteral("Tol_TipBj"));
    Control(QStringLiteral("Tol_LbTip"))->setVisible(false);
    bubble->SetOpacity(0);
    bubble->FadeInOut(0);
    bubble->setVisible(false);

    PngImage* track = Image(QStringLiteral("Tol_FBj"));
    track->SetOpacity(1);
    track->FadeInOut(100);
    for (int i = 0; i < kCommands; ++i)
        if (i != 5)
            Image(Cmd(i))->SetOpacity(1);

    PngImage* thumb = Image(Cmd(5));
    const int z = TolPageZoom();
    const int t = thumb->y();
    int trackTop = track->y();
    switch (z) {
    case 50: trackTop = t - 138; break;
    case 70: trackTop = t - 124; break;
    case 100: trackTop = 164; break;
    case 130: trackTop = t - 56; break;
    case 150: trackTop = t - 30; break;
    case 200: trackTop = t - 4; break;
    case 400: trackTop = t + 28; break;
    default: break; // where it was last
    }
    track->move(track->x(), trackTop);

    auto* page = static_cast<PlainImage*>(Control(QStringLiteral("Tol_CsBj2")));
    auto* preview = static_cast<PlainImage*>(Control(QStringLiteral("Tol_CsBj3")));
    preview->SetPicture(page->Picture());
    m_tolZoomPressY = NearestStep(y);
    m_timZoomPage->Stop();
    m_tolZoomBaseWidth = NearestStep(page->width() * 100.0 / z);
    m_tolZoomBaseHeight = NearestStep(page->height() * 100.0 / z);
    // The preview grows from the page's top left corner where the page stands once the box has
    // gone (the box pushes the page's picture aside meanwhile): there the page's own zoom keeps it.
    preview->setGeometry(QRect(ZoomCorner(), page->size()));
    m_tolZoomDragging = true;
    if (Image(QStringLiteral("Tol_SearchTextBj"))->Opacity() != 0)
        FadeTo(QStringLiteral("Tol_SearchTextBj"), 49);
}

void ToolBoxCard::ZoomDrag(float y)
{
    if (!m_tolZoomDragging)
        return;
    PngImage* thumb = Image(Cmd(5));
    PngImage* track = Image(QStringLiteral("Tol_FBj"));
    const double half = thumb->height() / 2.0;
    const double low = track->y() - half;
    const double high = track->y() + track->height() - half;
    int top = NearestStep(thumb->y() + (y - m_tolZoomPressY));
    if (top < low)
        top = NearestStep(low);
    if (top > high)
        top = NearestStep(high);
    thumb->move(thumb->x(), top);
    Control(QStringLiteral("Tol_CsBj2"))->setVisible(false);
    Control(QStringLiteral("Tol_CsBj3"))->setVisible(true);

    const int d = top - track->y();
    int level = d <= 0 ? 400 : d <= 26 ? 200 : d <= 52 ? 150 : d <= 78 ? 130 : d <= 120 ? 100 : d <= 134 ? 70 : 50;
    if (top == NearestStep(low) || top == NearestStep(high))
        level = -1; // the thumb at an end of the track names no level
    m_tolZoomLevel = level;
    if (level == -1) {
        ToolShowTip(qint16(top), QString());
        return;
    }
    m_tolZoomWidth = NearestStep(level * double(m_tolZoomBaseWidth) / 100.0);
    m_tolZoomHeight = NearestStep(level * double(m_tolZoomBaseHeight) / 100.0);
    m_timZoomPage->Stop();
    m_timZoomPage->Start(15);
    ToolShowTip(qint16(top), QString::number(level) + QLatin1Char('%'));
}

QPoint ToolBoxCard::ZoomCorner() const
{
    // In the page picture's frame (Tol_CsBj), which the box may have pushed to the left.
    return { -Control(QStringLiteral("Tol_CsBj"))->x(), Control(QStringLiteral("Tol_CsBj2"))->y() };
}

void ToolBoxCard::ZoomTick()
{
    QWidget* preview = Control(QStringLiteral("Tol_CsBj3"));
    const QPoint corner = ZoomCorner();
    const int a = NearestStep(NearestStep(double(m_tolZoomWidth - preview->width())) / 6.0);
    const int b = NearestStep(NearestStep(double(m_tolZoomHeight - preview->height())) / 6.0);
    const bool shown = !preview->isHidden(); // a restored page picture keeps the preview hidden
    preview->setVisible(false);
    int w = preview->width() + a;
    int h = preview->height() + b;
    if (a == 0)
        w = m_tolZoomWidth;
    if (b == 0)
        h = m_tolZoomHeight;
    preview->setGeometry(corner.x(), corner.y(), qMax(0, w), qMax(0, h));
    preview->setVisible(shown);
    if (a == 0 && b == 0)
        m_timZoomPage->Stop();
}

void ToolBoxCard::ZoomRelease()
{
    FadeTo(QStringLiteral("Tol_FBj"), 0);
    for (int i = 0; i < kCommands; ++i)
        if (i != 5)
            Image(Cmd(i))->FadeInOut(20, 5);
    m_tolZoomDragging = false;
    PngImage* thumb = Image(Cmd(5));
    thumb->move(thumb->x(), kThumbHome);
    ToolShowTip(qint16(kThumbHome), QString());
    if (m_tolZoomLevel == TolPageZoom() || m_tolZoomLevel == -1) {
        Control(QStringLiteral("Tol_CsBj3"))->setVisible(false);
        Control(QStringLiteral("Tol_CsBj2"))->setVisible(true);
        return;
    }
    emit Layer().zToolPageZoom(qint16(m_tolZoomLevel));
    OutsideClick();
}

// ---- the layer's members for this card

void nMenu::aShowToolBox(const QPixmap& mCutScreenPic, qint16 rType) { ToolBox().Show(mCutScreenPic, rType); }
void nMenu::ToolShowTip(qint16 iTop, const QString& iText) { ToolBox().ToolShowTip(iTop, iText); }
// Leaves the cards unbuilt: a find bar built later comes with its find button.
void nMenu::ToolSetSearchType() { m_cardSet->toolBox->ToolSetSearchType(); }
void nMenu::SetToolBoxHost(ToolBoxHost host) { m_cardSet->toolBox->SetToolBoxHost(std::move(host)); }

} // namespace panels
