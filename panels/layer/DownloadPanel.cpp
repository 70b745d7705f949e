// The download panel: a column docked at the right edge with the downloads of this run of the
// browser. Reports reach their items whether the panel is shown or not; the items' own buttons
// and their menu become requests to the manager (DownloadPanelItems.cpp).

#include "panels/layer/DownloadPanel.h"

#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "lists/download/jDwnList.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"
#include "platform/process/ProcessList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace panels {

using imaging::PngImage;
using lists::jDwnList;

namespace {

const QString kContinueCaption = QStringLiteral("开始/继续下载(&S)");
const QString kPauseCaption = QStringLiteral("暂停下载(&S)");

int Nearest(double v)
{
    return int(std::nearbyint(v)); // halves to even under the default rounding mode
}

// The panel's background: white with a soft shadow falling to the left over the page.
QImage PanelBackground()
{
    QImage img(266, 1660, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    for (int x = 0; x < 18; ++x) {
        const double t = double(x + 1) / 18.0;
        p.fillRect(x, 0, 1, img.height(), QColor(0, 0, 0, int(64.0 * t * t * t)));
    }
    p.fillRect(18, 0, 248, img.height(), Qt::white);
    return img;
}

// The corner tab: the toolbar's download button as it looks while the panel is open.
QImage CornerTab(bool pale)
{
    QImage img(85, 34, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pale ? QColor(232, 240, 250) : QColor(46, 134, 222));
    QPainterPath tab;
    tab.addRoundedRect(QRectF(0, -8, 85, 42), 8, 8);
    p.drawPath(tab);
    // A downward arrow over a tray.
    const QColor ink = pale ? QColor(46, 134, 222) : Qt::white;
    QPen pen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QPointF(42.5, 7), QPointF(42.5, 21));
    p.drawPolyline(QPolygonF({ QPointF(36.5, 15), QPointF(42.5, 21), QPointF(48.5, 15) }));
    p.drawPolyline(QPolygonF({ QPointF(33, 22), QPointF(33, 26), QPointF(52, 26), QPointF(52, 22) }));
    return img;
}

// The close button: the same tab with a closing chevron, drawn over the tab's grey background.
QImage CloseTab()
{
    QImage img(85, 34, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 134, 222));
    p.drawRoundedRect(QRectF(0, -8, 85, 42), 8, 8);
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({ QPointF(38, 10), QPointF(45, 17), QPointF(38, 24) }));
    p.drawPolyline(QPolygonF({ QPointF(45, 10), QPointF(52, 17), QPointF(45, 24) }));
    return img;
}

QWidget* PlainBox(QWidget* parent, const QColor& colour)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

} // namespace

DownloadPanel::DownloadPanel(nMenu& layer)
    : LayerCard(layer, QStringLiteral("Dwn_"))
    // The desktop's program for the file, started in the user's own environment.
    , m_dwnOpener([](const QString& path) {
        if (!path.isEmpty() && QFileInfo::exists(path))
            platform::OpenOnTheDesktop(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    })
{
}

QString DownloadPanel::TemplateCaption() { return QStringLiteral("标题"); }

// ---- building --------------------------------------------------------------------------------

void DownloadPanel::Build()
{
    // The panel takes its place and the new-download dialog's, which is built next.
    DropPlaceholder(QStringLiteral("Dwn_Bj"));
    DropPlaceholder(QStringLiteral("Ndw_Bj"));

    PngImage* bj = NewLazyImage(&Layer(), QStringLiteral("Dwn_Bj"), PanelBackground, true);
    connect(bj, &PngImage::FadeTerminated, this, &DownloadPanel::Fade);
    PngImage* corner = NewImage(&Layer(), QStringLiteral("Dwn_Cmd"), CornerTab(false));
    corner->setAttribute(Qt::WA_TransparentForMouseEvents);

    PictureBox* face = NewBox(QStringLiteral("Dwn_Pic"), 248, 400);
    QLabel* title = NewLabel(face, QStringLiteral("Dwn_Title"), 12, QColor(0x40, 0x40, 0x40));
    title->setText(QStringLiteral("下载管理"));
    title->move(16, 10);
    title->adjustSize();
    title->resize(qMax(64, title->width()), qMax(21, title->height()));

    PngImage* closeBj = NewImage(face, QStringLiteral("Dwn_CmdDwnBj"), CornerTab(true));
    closeBj->move(163, 0);
    closeBj->SetGrayScale(8);
    closeBj->setAttribute(Qt::WA_TransparentForMouseEvents);
    PngImage* close = NewImage(face, QStringLiteral("Dwn_CmdDwn"), CloseTab());
    close->move(163, 0);
    close->SetOpacity(0);
    close->SetShadowColor(0);
    close->SetShadowDepth(3);
    close->SetShadowOpacity(40);
    connect(close, &PngImage::MouseEnter, this, [close] { close->FadeInOut(100); });
    connect(close, &PngImage::MouseDown, this, [this, close, closeBj] {
        close->FadeInOut(50);
        close->SetShadowEnabled(true);
        closeBj->SetGrayScale(8);
        m_dwnCmdPressed = true;
    });
    connect(close, &PngImage::MouseExit, this, [this, close, closeBj] {
        close->FadeInOut(100);
        close->SetShadowEnabled(false);
        closeBj->SetGrayScale(8);
        m_dwnCmdPressed = false;
    });
    connect(close, &PngImage::MouseUp, this, [this, close, closeBj] {
        if (!m_dwnCmdPressed)
            return;
        m_dwnCmdPressed = false;
        close->FadeInOut(100);
        close->SetShadowEnabled(false);
        closeBj->SetGrayScale(3);
    });
    connect(close, &PngImage::Click, this, [this] { OutsideClick(); });

    QWidget* box = Add(PlainBox(face, Qt::white), QStringLiteral("Dwn_Box"));
    box->setGeometry(0, 40, 249, 360);
    QWidget* list = Add(PlainBox(box, Qt::white), QStringLiteral("Dwn_LstBox"));
    list->setGeometry(0, 0, 249, 29);
    QWidget* line = Add(PlainBox(list, QColor(0xF2, 0xF2, 0xF2)), QStringLiteral("Dwn_Line"));
    line->setGeometry(0, 0, 250, 1);

    // Element 0: the hidden template until the first download.
    jDwnList* first = NewItem();
    first->setCaption(TemplateCaption());
    first->setDwnId(QStringLiteral("0"));
    first->move(0, 1);
    Restack();

    m_dwnLstTim = new QTimer(this);
    m_dwnLstTim->setObjectName(QStringLiteral("Dwn_LstTim"));
    m_dwnLstTim->setInterval(15);
    connect(m_dwnLstTim, &QTimer::timeout, this, &DownloadPanel::DwnLstTimTick);

    // The item menu "下载管理菜单".
    // Registered like the layer's other pop-up menus, which its loops never show or hide.
    m_dwnMenu = Add(new QMenu(QStringLiteral("下载管理菜单"), &Layer()), QStringLiteral("MnDownload"));
    const std::pair<const char*, QString> items[] = {
        { "MnCopyUrl", QStringLiteral("复制下载地址(&C)") },
        { "MnOpen", QStringLiteral("打开下载文件(&O)") },
        { "MnStartDownload", kPauseCaption },
        { "MnDeleteDownload", QStringLiteral("删除下载(&D)") },
        { "MnOpenFloder", QStringLiteral("打开下载目录(&F)") },
    };
    for (const auto& [name, caption] : items) {
        QAction* action = m_dwnMenu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        const QString command = QLatin1String(name);
        connect(action, &QAction::triggered, this, [this, command] { MenuCommand(command); });
    }
}

jDwnList* DownloadPanel::NewItem()
{
    QWidget* list = Control(QStringLiteral("Dwn_LstBox"));
    auto* item = new jDwnList(list);
    m_dwnItems.push_back(item);
    Add(item, QStringLiteral("Dwn_List(%1)").arg(m_dwnItems.size() - 1));

    connect(item, &jDwnList::MouseDown, this,
        [this, item](qint16 button, qint16, float, float y) { ItemDown(item, button, y); });
    connect(item, &jDwnList::MouseMove, this, [this](qint16, qint16, float, float y) { ItemMove(y); });
    connect(item, &jDwnList::MouseUp, this, [this](qint16, qint16, float, float) { ItemUp(); });
    connect(item, &jDwnList::ResizeMe, this, &DownloadPanel::ItemResized);
    connect(item, &jDwnList::StartClick, this, [this, item] { Request(IndexOf(item), "continue"); });
    connect(item, &jDwnList::StopClick, this, [this, item] { Request(IndexOf(item), "stop"); });
    connect(item, &jDwnList::CloseClick, this, [this, item] {
        const int index = IndexOf(item);
        Request(index, "cancel");
        Remove(index);
    });
    connect(item, &jDwnList::DownloadFinish, this,
        [this](const QString&, const QString& folder, const QString& name) { emit Layer().DwnFinish(name, folder); });
    return item;
}

int DownloadPanel::DwnCount() const
{
    EnsureBuilt();
    return int(m_dwnItems.size());
}

jDwnList* DownloadPanel::DwnItem(int index) const
{
    EnsureBuilt();
    if (index < 0 || index >= int(m_dwnItems.size()))
        return nullptr;
    return m_dwnItems[size_t(index)];
}

int DownloadPanel::IndexOf(const QObject* item) const
{
    for (size_t i = 0; i < m_dwnItems.size(); ++i)
        if (m_dwnItems[i] == item)
            return int(i);
    return -1;
}

void DownloadPanel::Rename()
{
    for (size_t i = 0; i < m_dwnItems.size(); ++i)
        m_dwnItems[i]->setObjectName(QStringLiteral("Dwn_List(%1)").arg(i));
}

// ---- layout ----------------------------------------------------------------------------------

void DownloadPanel::Restack()
{
    m_dwnRestackHeld = false;
    if (m_dwnItems.empty())
        return;
    m_dwnItems[0]->move(0, 1);
    for (size_t i = 1; i < m_dwnItems.size(); ++i) {
        const jDwnList* above = m_dwnItems[i - 1];
        m_dwnItems[i]->move(0, above->y() + above->height());
    }
    const jDwnList* last = m_dwnItems.back();
    if (QWidget* list = Control(QStringLiteral("Dwn_LstBox")))
        list->resize(list->width(), last->y() + last->height());
}

// An item grew or shrank with the focus. A press on another item's button moves the focus before
// the button sees the press: closing the list up at once would carry that button away from under
// the pointer and its release would miss it. So while a button is held the items stay where the
// press found them, and the list closes up once the release has been handled.
void DownloadPanel::ItemResized()
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton || !Layer().isVisible()) {
        Restack();
        return;
    }
    m_dwnRestackHeld = true;
    if (!m_dwnWatchingRelease) {
        m_dwnWatchingRelease = true;
        // The layer watches the application's input and hands each event to WatchRelease.
        qApp->installEventFilter(&Layer());
    }
}

void DownloadPanel::WatchRelease(const QEvent* e)
{
    if (m_dwnWatchingRelease && (e->type() == QEvent::MouseButtonRelease || !m_dwnRestackHeld)) {
        // The press that moved the list's focus is over: its release goes on to the button it
        // pressed, and then the list closes up.
        m_dwnWatchingRelease = false;
        qApp->removeEventFilter(&Layer());
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_dwnRestackHeld)
                    Restack();
            },
            Qt::QueuedConnection);
    }
}

void DownloadPanel::Layout()
{
    QWidget* face = Control(QStringLiteral("Dwn_Pic"));
    QWidget* box = Control(QStringLiteral("Dwn_Box"));
    box->setGeometry(0, 40, 249, qMax(0, face->height() - 40));
    Restack();
}

void DownloadPanel::SetListTop(double top)
{
    m_dwnListTop = top;
    if (QWidget* list = Control(QStringLiteral("Dwn_LstBox")))
        list->move(0, Nearest(top));
}

// ---- opening and closing ---------------------------------------------------------------------

void DownloadPanel::Show(const QPixmap& picture)
{
    EnsureBuilt();
    if (OpenOrOpening(QStringLiteral("Dwn_Bj"))) {
        // Every opening restarts the fade from nothing and the face comes only halfway: an app
        // that sends the command again and again would keep the face away for good.
        Layout();
        return;
    }
    SetPicture(picture);
    nMenu& layer = Layer();
    emit layer.ChangeSize();
    // Docked at the right edge of the page view: the window's own buttons and the toolbar above
    // it stay in view and in reach while the panel is open.
    const int top = std::clamp(layer.NewDownload().PageTop(), 0, layer.height());
    PngImage* corner = Image(QStringLiteral("Dwn_Cmd"));
    corner->move(layer.width() - corner->width(), top);
    PngImage* bj = Image(QStringLiteral("Dwn_Bj"));
    bj->SetOpacity(0);
    Image(QStringLiteral("Dwn_CmdDwn"))->SetOpacity(100);
    bj->setGeometry(layer.width() - bj->width(), top, bj->width(), layer.height() - top);
    QWidget* face = Control(QStringLiteral("Dwn_Pic"));
    face->setGeometry(bj->x() + 18, top, face->width(), layer.height() - top);
    Layout();

    emit layer.ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Dwn_"), { QStringLiteral("Dwn_Pic") });
    if (!m_dwnHasItems) {
        m_dwnItems[0]->setVisible(false);
        Control(QStringLiteral("Dwn_Line"))->setVisible(false);
    }
    bj->FadeInOut(50);
}

void DownloadPanel::Fade(qint32 opacity)
{
    switch (opacity) {
    case 50:
        Control(QStringLiteral("Dwn_Pic"))->setVisible(true);
        FadeTo(QStringLiteral("Dwn_Bj"), 100);
        break;
    case 49:
        Control(QStringLiteral("Dwn_Pic"))->setVisible(false);
        FadeTo(QStringLiteral("Dwn_Bj"), 0);
        break;
    case 0:
        emit Layer().DwnHide();
        HideLayer();
        break;
    default:
        break;
    }
}

// ---- dragging, the wheel and the spring-back -------------------------------------------------

void DownloadPanel::ItemDown(QObject* item, qint16 button, float y)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    m_dwnMenuIndex = index;
    if (button == 1) {
        m_dwnDragging = true;
        m_dwnDragY = y;
        m_dwnLstTim->stop();
    } else if (button == 2) {
        PopMenu(index);
    }
}

void DownloadPanel::ItemMove(float y)
{
    if (m_dwnDragging)
        SetListTop(m_dwnListTop + (double(y) - double(m_dwnDragY)));
}

void DownloadPanel::ItemUp()
{
    m_dwnDragging = false;
    m_dwnLstTim->start();
}

void DownloadPanel::Wheel(bool up)
{
    // A 15-pixel drag on the first item: the list moves, then springs back into range.
    QObject* first = m_dwnItems.front();
    const float step = up ? 15.0f : -15.0f;
    ItemDown(first, 1, 0);
    ItemMove(step);
    ItemUp();
}

bool DownloadPanel::DwnSpringRunning() const
{
    EnsureBuilt();
    return m_dwnLstTim && m_dwnLstTim->isActive();
}

void DownloadPanel::DwnLstTimTick()
{
    EnsureBuilt();
    const QWidget* list = Control(QStringLiteral("Dwn_LstBox"));
    const QWidget* box = Control(QStringLiteral("Dwn_Box"));
    const double t = m_dwnListTop;
    const double h = list->height();
    const double v = box->height();
    const auto settleAtZero = [this](double next) {
        if (Nearest(next) == 0) {
            SetListTop(0);
            m_dwnLstTim->stop();
        } else {
            SetListTop(next);
        }
    };
    if (h > v) {
        if (t > 0) {
            settleAtZero(t / 4);
        } else if (t + h >= v) {
            m_dwnLstTim->stop();
        } else {
            const double step = (v - (t + h)) / 4;
            if (Nearest(step) == 0)
                m_dwnLstTim->stop();
            else
                SetListTop(t + step);
        }
    } else if (t != 0) {
        settleAtZero(t / 4);
    } else {
        m_dwnLstTim->stop();
    }
}

// ---- the item menu ---------------------------------------------------------------------------

void DownloadPanel::PopMenu(int index)
{
    const jDwnList* item = DwnItem(index);
    if (!item || !m_dwnHasItems)
        return;
    const QString state = item->GetDwnType();
    QAction* open = m_dwnMenu->findChild<QAction*>(QStringLiteral("MnOpen"));
    QAction* start = m_dwnMenu->findChild<QAction*>(QStringLiteral("MnStartDownload"));
    const bool finished = state == QLatin1String("success");
    open->setVisible(finished);
    start->setVisible(!finished);
    start->setText(state == QLatin1String("paused") ? kContinueCaption : kPauseCaption);
    m_dwnMenu->popup(QCursor::pos());
}

void DownloadPanel::MenuCommand(const QString& command)
{
    const int index = m_dwnMenuIndex;
    jDwnList* item = DwnItem(index);
    if (!item || !m_dwnHasItems)
        return;
    if (command == QLatin1String("MnCopyUrl")) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(item->URL());
    } else if (command == QLatin1String("MnOpen")) {
        Open(FilePath(index));
    } else if (command == QLatin1String("MnStartDownload")) {
        QAction* start = m_dwnMenu->findChild<QAction*>(QStringLiteral("MnStartDownload"));
        if (start->text() == kContinueCaption)
            item->DoStartDwn();
        else
            item->DoPausedDwn();
    } else if (command == QLatin1String("MnDeleteDownload")) {
        item->DoDeleteDwn();
    } else if (command == QLatin1String("MnOpenFloder")) {
        // The item's own folder; the report's only where its file lies in that folder.
        const QString saved = item->SavedFilePath().isEmpty() ? QString() : FilePath(index);
        Open(saved.isEmpty() ? item->gFilePath() : QFileInfo(saved).absolutePath());
    }
}

QMenu* DownloadPanel::DwnMenu() const
{
    EnsureBuilt();
    return m_dwnMenu;
}

// ---- the layer's members for this card

void nMenu::aShowDownload(const QPixmap& mCutScreenPic) { Downloads().Show(mCutScreenPic); }
void nMenu::GetDwnMessage(const QString& iMsg) { Downloads().Report(iMsg); }
QString nMenu::DwnBasy() { return Downloads().Busy(); }

} // namespace panels
