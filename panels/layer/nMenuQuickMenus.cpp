// The quick-link tile menu and the four-way gesture menu.

#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/LayerTicker.h"
#include "panels/layer/QuickLinkPictures.h"
#include "panels/layer/nMenu.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>
#include <functional>

namespace panels {

using imaging::PngImage;

namespace {

// The gesture menu's arms in the order up, down, left, right, with their letters, items and the
// texts of their pictures.
struct Arm
{
    const char* name;
    // Common stem of the arm's three item names: ItemName turns "Msr_Lm" into "Msr_Lm(0)" to
    // "Msr_Lm(2)".
    const char* items;
    // First character of the code that REQMenuIndex reports; an item puts its number, 1 to 3,
    // behind it.
    char letter;
    int width, height;
    const char* text;
    const char* itemTexts[3];
};
// The index into this table also selects the row of kItemOffsets and the entry of armPlaces in
// aShowQMenu, so reordering the arms means reordering all three.
const Arm kArms[] = {
    { "Msr_U", "Msr_Um", 'u', 100, 99, "上翻页", { "最大化窗口", "刷新/\n停止载入", "保存网页" } },
    { "Msr_D", "Msr_Dm", 'd', 100, 100, "下翻页", { "最小化窗口", "关闭窗口", "分享" } },
    { "Msr_L", "Msr_Lm", 'l', 99, 99, "后退", { "上一标签页", "关闭页面", "恢复已关闭\n页面" } },
    { "Msr_R", "Msr_Rm", 'r', 99, 99, "前进", { "下一标签页", "新建页面", "粘贴并打开" } },
};
// Item offsets from their arm's new place, [arm][item].
const QPoint kItemOffsets[4][3] = {
    { { 0, -128 }, { -64, -64 }, { 64, -64 } },
    { { 0, 128 }, { -64, 64 }, { 64, 64 } },
    { { -128, 0 }, { -64, -64 }, { -64, 64 } },
    { { 128, 0 }, { 64, -64 }, { 64, 64 } },
};
// Least distance of the menu's anchor from each side of the layer. The outermost items start 240
// pixels above or left of the anchor (112 for the arm, 128 for the item), so they stay in view but
// for a few pixels.
constexpr int kEdge = 236;

QString ItemName(int arm, int item)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(kArms[arm].items)).arg(item);
}

} // namespace

// ---- the tile menu ------------------------------------------------------------------------------

void nMenu::BuildQmMenu()
{
    PngImage* bj = AdoptLazy(QStringLiteral("Qm_Bj"), pictures::TileMenuCard);
    PngImage* band = AdoptLazy(QStringLiteral("Qm_tp"), pictures::TileMenuBand);
    PngImage* rows = AdoptLazy(QStringLiteral("Qm_Up"), pictures::TileMenuRows);
    band->SetOpacity(0);
    band->SetShadowColor(0);
    band->SetShadowDepth(0);
    band->SetShadowOffsetX(0);
    band->SetShadowOffsetY(0);
    band->SetShadowOpacity(100);
    // Restarted by pointer moves over the rows; QmBandTick switches it off once the band has
    // arrived.
    m_timQm = new Ticker(this, m_clock, 15, [this] { QmBandTick(); });

    connect(bj, &PngImage::FadeTerminated, this, &nMenu::QmFade);
    connect(rows, &PngImage::MouseEnter, band, [band] { band->FadeInOut(100); });
    connect(rows, &PngImage::MouseMove, this, [this, bj](qint16, qint16, float, float y) {
        static const int bandTops[] = { 10, 51, 90 };
        // QmRowAt's result of 1 to 3 picks the band's top within the card, and adding the card's y
        // gives layer coordinates. With the card at y 200, a pointer at 60 is in row 2 and the
        // target is 251.
        m_qmBandTarget = bj->y() + bandTops[QmRowAt(y) - 1];
        m_timQm->Restart();
    });
    connect(rows, &PngImage::MouseExit, this, [this, band] {
        band->FadeInOut(0);
        // Leaving the rows forgets a press, not the row a release has chosen: that one is
        // carried out when the menu has faded.
        if (!Answered(QStringLiteral("Qm_Bj")))
            m_qmChoice = 0;
        // The band's shadow doubles as the mark of a press that began on the rows. Taking it away
        // here means that a press dragged off the rows chooses nothing when it is released.
        band->SetShadowEnabled(false);
    });
    connect(rows, &PngImage::MouseDown, band, [band] {
        band->FadeInOut(80);
        band->SetShadowEnabled(true);
    });
    connect(rows, &PngImage::MouseUp, this, [this, band](qint16, qint16, float, float y) {
        // A release counts only while the press mark is still set and the menu has not been
        // answered, so a later release cannot replace the row already chosen.
        if (band->ShadowEnabled() && !Answered(QStringLiteral("Qm_Bj"))) {
            OutsideClick();
            m_qmChoice = qint16(QmRowAt(y));
        }
        band->FadeInOut(0);
        band->SetShadowEnabled(false);
    });
}

int nMenu::QmRowAt(float y) const
{
    // There is no bound at either end, so the result stays within 1 to 3 and can index the band
    // tops after subtracting 1. The limits belong to the lower row: exactly 41 gives 2, exactly 80
    // gives 3.
    return y < 41 ? 1 : y < 80 ? 2 : 3;
}

bool nMenu::QmBandSliding() const
{
    EnsureCards();
    return m_timQm && m_timQm->Enabled();
}

void nMenu::aShowQMMenu(const QPixmap& mCutScreenPic, qint16 iQLIndex, const QString& iQLUrl, const QString& iQLtitle)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    PngImage* bj = Image(QStringLiteral("Qm_Bj"));
    PngImage* band = Image(QStringLiteral("Qm_tp"));
    PngImage* rows = Image(QStringLiteral("Qm_Up"));
    // 0 stands for no row and is what QMMMenuClick reports if the menu closes without a choice.
    m_qmChoice = 0;
    rows->SetOpacity(0);
    bj->SetOpacity(0);
    band->SetOpacity(0);
    // The address, title and index are only kept here, to be handed back by QmFade with the
    // choice.
    m_qmUrl = iQLUrl;
    m_qmTitle = iQLtitle;
    m_qmIndex = iQLIndex;
    emit ChangeSize();
    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Qm_"));
    // A slide left over from the last showing would pull the band from its new place towards the
    // old target.
    m_timQm->SetEnabled(false);
    // The pointer's tip comes to lie on the cursor; the card is not kept inside the layer.
    const QPoint cursor = CursorInLayer();
    bj->move(cursor.x() - 4, cursor.y() - 28);
    band->move(bj->x() + 9, bj->y() + 10);
    rows->move(bj->x() + 16, bj->y() + 16);
    bj->FadeInOut(100);
    band->FadeInOut(0);
    rows->FadeInOut(100);
}

// Covers about a third of the remaining way on each tick, so the band slows as it nears its row.
// From 41 pixels away the steps are 14, 9, 6, 4 and so on; at a distance of 1 the step rounds to
// 0, and the band is set exactly on the target and the ticker stops.
void nMenu::QmBandTick()
{
    QWidget* band = Control(QStringLiteral("Qm_tp"));
    const int d = int(std::nearbyint(double(m_qmBandTarget - band->y())));
    const int step = int(std::nearbyint(d / 3.0));
    band->move(band->x(), band->y() + step);
    if (step == 0) {
        m_timQm->SetEnabled(false);
        band->move(band->x(), m_qmBandTarget);
    }
}

void nMenu::QmFade(qint32 opacity)
{
    // The closing fade of the card is recognised by its end value of 1; the end of the opening
    // fade, at 100, passes through here without effect.
    if (opacity != 1)
        return;
    // Hiding comes before the signal, so a slot that opens another panel does not have it hidden
    // again afterwards.
    HideControl();
    emit QMMMenuClick(m_qmIndex, m_qmChoice, m_picture, m_qmUrl, m_qmTitle);
}

// ---- the four-way menu --------------------------------------------------------------------------

void nMenu::BuildQMenu()
{
    for (int a = 0; a < 4; ++a) {
        const Arm& arm = kArms[a];
        PngImage* img = Adopt(QLatin1String(arm.name),
            pictures::GestureDiamond(arm.width, arm.height, QString::fromUtf8(arm.text)));
        img->SetHitTest(2); // only the diamond answers the pointer: the arms' boxes overlap
        connect(img, &PngImage::MouseEnter, this, [this, a] { QMenuArmEnter(a); });
        connect(img, &PngImage::MouseExit, this, [this] { QMenuLeave(); });
        // The press carries no command itself. It fades the centre out, and QMenuCentreFade then
        // reports the code that entering the arm or item had set.
        connect(img, &PngImage::MouseDown, this, [this] { FadeTo(QStringLiteral("Msr_N"), 0); });
        for (int i = 0; i < 3; ++i) {
            PngImage* item = Adopt(
                ItemName(a, i), pictures::GestureDiamond(100, 100, QString::fromUtf8(arm.itemTexts[i])));
            item->SetHitTest(2);
            connect(item, &PngImage::MouseEnter, this, [this, a, i] { QMenuItemEnter(a, i); });
            connect(item, &PngImage::MouseExit, this, [this, a, i] { QMenuItemExit(a, i); });
            connect(item, &PngImage::MouseDown, this, [this] { FadeTo(QStringLiteral("Msr_N"), 0); });
        }
    }
    // The centre: an invisible hot area over the middle of the four arms.
    PngImage* centre = Adopt(QStringLiteral("Msr_N"), pictures::Transparent(85));
    centre->resize(53, 53);
    connect(centre, &PngImage::MouseEnter, this, [this] { QMenuCentreEnter(); });
    connect(centre, &PngImage::MouseExit, this, [this] { QMenuLeave(); });
    // The centre has nothing to show, but the end of its fade is what closes the menu, so its
    // opacity has to be kept in step.
    connect(centre, &PngImage::FadeTerminated, this, &nMenu::QMenuCentreFade);
    // The arms' boxes reach under the centre: the upper one ends at y - 13 while the centre starts
    // at y - 24. On top, the centre gets the pointer there.
    centre->raise();
    m_timQMenuPointer = new Ticker(this, m_clock, 20, [this] { QMenuFollowPointer(); });
}

void nMenu::QMenuFollowPointer()
{
    if (!m_cardsBuilt)
        return; // no menu, and no follow of its own yet
    if (m_qMenuClosing || !Shown(QStringLiteral("Msr_N"))) {
        m_timQMenuPointer->SetEnabled(false);
        return;
    }
    const QPoint at = CursorInLayer();
    if (at == m_qMenuPointer)
        return;
    m_qMenuPointer = at;
    // The topmost of the menu's own controls under the pointer hears of the move, as it would
    // without the page's hold on the pointer; it decides itself whether its picture was hit.
    QWidget* under = childAt(at);
    // childAt may return a nested widget; climbing stops at the layer's direct child, or at null
    // when nothing was under the pointer.
    while (under && under->parentWidget() != this)
        under = under->parentWidget();
    auto* image = qobject_cast<PngImage*>(under);
    // Away from the menu's own controls the move goes to the centre, with a local position that
    // may lie outside its box.
    if (!image || !image->objectName().startsWith(QLatin1String("Msr_")))
        image = Image(QStringLiteral("Msr_N"));
    const QPointF local = image->mapFrom(this, at);
    QMouseEvent move(QEvent::MouseMove, local, mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, which is why the event can live on the stack.
    QCoreApplication::sendEvent(image, &move);
}

void nMenu::aShowQMenu(const QPixmap& mCutScreenPic)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    m_qMenuCode.clear();
    emit ChangeSize();

    // The anchor is the cursor, held kEdge from the sides. In a layer of 1000 by 700, a cursor at
    // (100, 50) gives (236, 236) and one at (900, 650) gives (764, 464). In a layer under 472
    // pixels wide or high the right or lower limit wins, being applied last.
    QPoint anchor = CursorInLayer();
    int x = anchor.x(), y = anchor.y();
    if (x < kEdge)
        x = kEdge;
    if (y < kEdge)
        y = kEdge;
    if (width() - kEdge < x)
        x = width() - kEdge;
    if (height() - kEdge < y)
        y = height() - kEdge;

    // Top left corners of the arms in kArms order. With the anchor at (300, 300) the upper arm
    // goes to (252, 188) and its first item to (252, 60).
    const QPoint armPlaces[] = { { x - 48, y - 112 }, { x - 48, y + 16 }, { x - 112, y - 48 }, { x + 16, y - 48 } };
    PngImage* centre = Image(QStringLiteral("Msr_N"));
    for (int a = 0; a < 4; ++a)
        Image(QLatin1String(kArms[a].name))->move(armPlaces[a]);
    centre->move(x - 24, y - 24);
    for (int a = 0; a < 4; ++a)
        Image(QLatin1String(kArms[a].name))->SetOpacity(0);
    centre->SetOpacity(0);
    for (int a = 0; a < 4; ++a) {
        const QPoint at = armPlaces[a];
        for (int i = 0; i < 3; ++i)
            Image(ItemName(a, i))->move(at + kItemOffsets[a][i]);
    }
    // Opacity 1, not 0, is the folded state of an item: the enter and exit handlers compare with
    // exactly 1 to tell whether it is open.
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 3; ++i)
            Image(ItemName(a, i))->SetOpacity(1);

    // Left set from the last closing, this flag would make the handlers ignore the pointer and the
    // follow ticker stop at its first tick.
    m_qMenuClosing = false;
    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Msr_"));
    for (int a = 0; a < 4; ++a)
        FadeTo(QLatin1String(kArms[a].name), 66);
    centre->SetOpacity(100);
    // Until the pointer moves, nothing happened to any control (as with real events).
    m_qMenuPointer = CursorInLayer();
    m_timQMenuPointer->Restart();
}

void nMenu::aHideQMenu()
{
    EnsureCards();
    if (!Shown(QStringLiteral("Msr_R")))
        return;
    // Set before the click is passed on, so that pointer events during the closing can no longer
    // alter the code.
    m_qMenuClosing = true;
    OutsideClick();
}

// The command is the one under the pointer when the menu began to close: from then on the
// pointer's comings and goings change nothing.
bool nMenu::QMenuChosen() const
{
    return m_qMenuClosing || Answered(QStringLiteral("Msr_N"));
}

// Handlers rely on the leave of one control arriving before the enter of the next; the other way
// round, this would erase the code just set.
void nMenu::QMenuLeave()
{
    if (!QMenuChosen())
        m_qMenuCode.clear();
}

void nMenu::QMenuArmEnter(int arm)
{
    if (QMenuChosen())
        return;
    for (int i = 0; i < 3; ++i) {
        PngImage* item = Image(ItemName(arm, i));
        if (item->Opacity() != 48)
            item->FadeInOut(62);
    }
    // Folds the items of the other arms, so that only one arm's items are open at a time.
    for (int a = 0; a < 4; ++a) {
        if (a == arm)
            continue;
        for (int i = 0; i < 3; ++i) {
            PngImage* item = Image(ItemName(a, i));
            if (item->Opacity() != 1)
                item->FadeInOut(1);
        }
    }
    for (int a = 0; a < 4; ++a)
        FadeTo(QLatin1String(kArms[a].name), a == arm ? 98 : 30);
    m_qMenuCode = QString(QLatin1Char(kArms[arm].letter));
}

void nMenu::QMenuItemEnter(int arm, int item)
{
    PngImage* img = Image(ItemName(arm, item));
    // Folded items are still shown and can be hit, so the pointer crossing one must not select it.
    if (img->Opacity() == 1 || QMenuChosen())
        return;
    for (int a = 0; a < 4; ++a)
        FadeTo(QLatin1String(kArms[a].name), a == arm ? 46 : 0);
    img->FadeInOut(98);
    // Items count from 0 in the names but from 1 in the code: "Msr_Rm(1)" yields "r2".
    m_qMenuCode = QString(QLatin1Char(kArms[arm].letter)) + QString::number(item + 1);
}

void nMenu::QMenuItemExit(int arm, int item)
{
    PngImage* img = Image(ItemName(arm, item));
    if (img->Opacity() == 1)
        return;
    // The item falls back to 62 instead of folding, so its neighbours stay open while the pointer
    // travels between them.
    img->FadeInOut(62);
    QMenuLeave();
}

void nMenu::QMenuCentreEnter()
{
    if (QMenuChosen())
        return;
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 3; ++i) {
            PngImage* item = Image(ItemName(a, i));
            if (item->Opacity() != 1)
                item->FadeInOut(1);
        }
    for (int a = 0; a < 4; ++a)
        FadeTo(QLatin1String(kArms[a].name), 60);
    m_qMenuCode.clear();
}

void nMenu::QMenuCentreFade(qint32 opacity)
{
    if (opacity != 0)
        return;
    HideControl();
    for (int a = 0; a < 4; ++a)
        Control(QLatin1String(kArms[a].name))->setVisible(false);
    // A slot that shows the menu again clears m_qMenuCode, so the signal carries a copy. The text
    // is empty when nothing was under the pointer.
    QString code = m_qMenuCode;
    emit REQMenuIndex(code);
}

} // namespace panels
