// The four-way gesture menu.

#include "panels/layer/FourWayMenu.h"

#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/LayerTicker.h"
#include "panels/layer/QuickLinkPictures.h"
#include "panels/layer/nMenu.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace panels {

using imaging::PngImage;

namespace {

// The gesture menu's arms in the order up, down, left, right, with their letters, items and the
// texts of their pictures.
struct Arm
{
    const char* name;
    const char* items;
    char letter;
    int width, height;
    const char* text;
    const char* itemTexts[3];
};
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
constexpr int kEdge = 236;

QString ItemName(int arm, int item)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(kArms[arm].items)).arg(item);
}

} // namespace

void FourWayMenu::Build()
{
    for (int a = 0; a < 4; ++a) {
        const Arm& arm = kArms[a];
        PngImage* img = Adopt(QLatin1String(arm.name),
            pictures::GestureDiamond(arm.width, arm.height, QString::fromUtf8(arm.text)));
        img->SetHitTest(2); // only the diamond answers the pointer: the arms' boxes overlap
        connect(img, &PngImage::MouseEnter, this, [this, a] { QMenuArmEnter(a); });
        connect(img, &PngImage::MouseExit, this, [this] { QMenuLeave(); });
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
    connect(centre, &PngImage::FadeTerminated, this, &FourWayMenu::QMenuCentreFade);
    centre->raise();
    m_timQMenuPointer = new LayerTicker(this, Clock(), 20, [this] { QMenuFollowPointer(); });
}

void FourWayMenu::QMenuFollowPointer()
{
    if (!Layer().CardsBuilt())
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
    QWidget* under = Layer().childAt(at);
    while (under && under->parentWidget() != &Layer())
        under = under->parentWidget();
    auto* image = qobject_cast<PngImage*>(under);
    if (!image || !image->objectName().startsWith(QLatin1String("Msr_")))
        image = Image(QStringLiteral("Msr_N"));
    const QPointF local = image->mapFrom(&Layer(), at);
    QMouseEvent move(
        QEvent::MouseMove, local, Layer().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
}

void FourWayMenu::Show(const QPixmap& mCutScreenPic)
{
    SetPicture(mCutScreenPic);
    m_qMenuCode.clear();
    emit Layer().ChangeSize();

    QPoint anchor = CursorInLayer();
    int x = anchor.x(), y = anchor.y();
    if (x < kEdge)
        x = kEdge;
    if (y < kEdge)
        y = kEdge;
    if (Layer().width() - kEdge < x)
        x = Layer().width() - kEdge;
    if (Layer().height() - kEdge < y)
        y = Layer().height() - kEdge;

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
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 3; ++i)
            Image(ItemName(a, i))->SetOpacity(1);

    m_qMenuClosing = false;
    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Msr_"));
    for (int a = 0; a < 4; ++a)
        FadeTo(QLatin1String(kArms[a].name), 66);
    centre->SetOpacity(100);
    // Until the pointer moves, nothing happened to any control (as with real events).
    m_qMenuPointer = CursorInLayer();
    m_timQMenuPointer->Restart();
}

void FourWayMenu::ButtonUp()
{
    // The command is the one where the button was let go: the menu follows the pointer there
    // first, however soon after its last move the release came.
    QMenuFollowPointer();
    m_qMenuClosing = true;
    OutsideClick();
}

void FourWayMenu::HideMenu()
{
    if (!Shown(QStringLiteral("Msr_R")))
        return;
    m_qMenuClosing = true;
    OutsideClick();
}

// The command is the one under the pointer when the menu began to close: from then on the
// pointer's comings and goings change nothing.
bool FourWayMenu::QMenuChosen() const
{
    return m_qMenuClosing || Answered(QStringLiteral("Msr_N"));
}

void FourWayMenu::QMenuLeave()
{
    if (!QMenuChosen())
        m_qMenuCode.clear();
}

void FourWayMenu::QMenuArmEnter(int arm)
{
    if (QMenuChosen())
        return;
    for (int i = 0; i < 3; ++i) {
        PngImage* item = Image(ItemName(arm, i));
        if (item->Opacity() != 48)
            item->FadeInOut(62);
    }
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

void FourWayMenu::QMenuItemEnter(int arm, int item)
{
    PngImage* img = Image(ItemName(arm, item));
    if (img->Opacity() == 1 || QMenuChosen())
        return;
    for (int a = 0; a < 4; ++a)
        FadeTo(QLatin1String(kArms[a].name), a == arm ? 46 : 0);
    img->FadeInOut(98);
    m_qMenuCode = QString(QLatin1Char(kArms[arm].letter)) + QString::number(item + 1);
}

void FourWayMenu::QMenuItemExit(int arm, int item)
{
    PngImage* img = Image(ItemName(arm, item));
    if (img->Opacity() == 1)
        return;
    img->FadeInOut(62);
    QMenuLeave();
}

void FourWayMenu::QMenuCentreEnter()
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

void FourWayMenu::QMenuCentreFade(qint32 opacity)
{
    if (opacity != 0)
        return;
    HideLayer();
    for (int a = 0; a < 4; ++a)
        Control(QLatin1String(kArms[a].name))->setVisible(false);
    QString code = m_qMenuCode;
    emit Layer().REQMenuIndex(code);
}

void FourWayMenu::Close()
{
    for (int i = 0; i < 3; ++i)
        for (const char* arm : { "Msr_Um", "Msr_Lm", "Msr_Rm", "Msr_Dm" }) {
            const QString name = QStringLiteral("%1(%2)").arg(QLatin1String(arm)).arg(i);
            if (imaging::PngImage* img = Image(name); img && img->Opacity() != 1)
                FadeTo(name, 1);
        }
    for (const char* arm : { "Msr_U", "Msr_D", "Msr_L", "Msr_R" })
        FadeTo(QLatin1String(arm), 1);
    FadeTo(QStringLiteral("Msr_N"), 0);
}

// ---- the layer's members for this card

void nMenu::aShowQMenu(const QPixmap& mCutScreenPic) { FourWay().Show(mCutScreenPic); }

// Not through FourWay(): before the cards are built there is no menu to follow the pointer, and
// the release only closes the layer (which builds them then).
void nMenu::aMD() { m_cardSet->fourWay->ButtonUp(); }

void nMenu::aHideQMenu() { FourWay().HideMenu(); }

} // namespace panels
