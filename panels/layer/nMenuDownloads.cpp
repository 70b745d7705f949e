// The download panel: a column docked at the right edge with the downloads of this run of the
// browser. Reports reach their items whether the panel is shown or not; the items' own buttons
// and their menu become requests to the manager.

#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "lists/download/jDwnList.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"
#include "platform/dde/MessageFields.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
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

const QString kTemplateCaption = QStringLiteral("标题");
const QString kTerminator = platform::dde::FieldTerminator;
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

// True when `path` is a file that lies directly in `folder`, links followed: a report that names
// any other file (or a link out of the folder) opens nothing.
bool FileInFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    const QString home = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !home.isEmpty() && QFileInfo(real).isFile() && QFileInfo(real).absolutePath() == home;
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

// ---- building --------------------------------------------------------------------------------

void nMenu::BuildDownloads()
{
    DropPlaceholder(QStringLiteral("Dwn_Bj"));
    DropPlaceholder(QStringLiteral("Ndw_Bj"));

    PngImage* bj = NewLazyImage(this, QStringLiteral("Dwn_Bj"), PanelBackground, true);
    connect(bj, &PngImage::FadeTerminated, this, &nMenu::DwnFade);
    PngImage* corner = NewImage(this, QStringLiteral("Dwn_Cmd"), CornerTab(false));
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
    jDwnList* first = DwnNewItem();
    first->setCaption(kTemplateCaption);
    first->setDwnId(QStringLiteral("0"));
    first->move(0, 1);
    DwnRestack();

    m_dwnLstTim = new QTimer(this);
    m_dwnLstTim->setObjectName(QStringLiteral("Dwn_LstTim"));
    m_dwnLstTim->setInterval(15);
    connect(m_dwnLstTim, &QTimer::timeout, this, &nMenu::DwnLstTimTick);

    // The item menu "下载管理菜单".
    // Registered like the layer's other pop-up menus, which its loops never show or hide.
    m_dwnMenu = Add(new QMenu(QStringLiteral("下载管理菜单"), this), QStringLiteral("MnDownload"));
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
        connect(action, &QAction::triggered, this, [this, command] { DwnMenuCommand(command); });
    }
}

jDwnList* nMenu::DwnNewItem()
{
    QWidget* list = Control(QStringLiteral("Dwn_LstBox"));
    auto* item = new jDwnList(list);
    m_dwnItems.push_back(item);
    Add(item, QStringLiteral("Dwn_List(%1)").arg(m_dwnItems.size() - 1));

    connect(item, &jDwnList::MouseDown, this,
        [this, item](qint16 button, qint16, float, float y) { DwnItemDown(item, button, y); });
    connect(item, &jDwnList::MouseMove, this, [this](qint16, qint16, float, float y) { DwnItemMove(y); });
    connect(item, &jDwnList::MouseUp, this, [this](qint16, qint16, float, float) { DwnItemUp(); });
    connect(item, &jDwnList::ResizeMe, this, &nMenu::DwnItemResized);
    connect(item, &jDwnList::StartClick, this, [this, item] { DwnRequest(DwnIndexOf(item), "continue"); });
    connect(item, &jDwnList::StopClick, this, [this, item] { DwnRequest(DwnIndexOf(item), "stop"); });
    connect(item, &jDwnList::CloseClick, this, [this, item] {
        const int index = DwnIndexOf(item);
        DwnRequest(index, "cancel");
        DwnRemove(index);
    });
    connect(item, &jDwnList::DownloadFinish, this,
        [this](const QString&, const QString& folder, const QString& name) { emit DwnFinish(name, folder); });
    return item;
}

jDwnList* nMenu::DwnItem(int index) const
{
    EnsureCards();
    if (index < 0 || index >= int(m_dwnItems.size()))
        return nullptr;
    return m_dwnItems[size_t(index)];
}

int nMenu::DwnIndexOf(const QObject* item) const
{
    for (size_t i = 0; i < m_dwnItems.size(); ++i)
        if (m_dwnItems[i] == item)
            return int(i);
    return -1;
}

void nMenu::DwnRename()
{
    for (size_t i = 0; i < m_dwnItems.size(); ++i)
        m_dwnItems[i]->setObjectName(QStringLiteral("Dwn_List(%1)").arg(i));
}

// ---- layout ----------------------------------------------------------------------------------

void nMenu::DwnRestack()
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
void nMenu::DwnItemResized()
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton || !isVisible()) {
        DwnRestack();
        return;
    }
    m_dwnRestackHeld = true;
    if (!m_dwnWatchingRelease) {
        m_dwnWatchingRelease = true;
        qApp->installEventFilter(this);
    }
}

void nMenu::DwnLayout()
{
    QWidget* face = Control(QStringLiteral("Dwn_Pic"));
    QWidget* box = Control(QStringLiteral("Dwn_Box"));
    box->setGeometry(0, 40, 249, qMax(0, face->height() - 40));
    DwnRestack();
}

void nMenu::DwnSetListTop(double top)
{
    m_dwnListTop = top;
    if (QWidget* list = Control(QStringLiteral("Dwn_LstBox")))
        list->move(0, Nearest(top));
}

// ---- opening and closing ---------------------------------------------------------------------

void nMenu::aShowDownload(const QPixmap& mCutScreenPic)
{
    EnsureCards();
    if (OpenOrOpening(QStringLiteral("Dwn_Bj"))) {
        // Every opening restarts the fade from nothing and the face comes only halfway: an app
        // that sends the command again and again would keep the face away for good.
        DwnLayout();
        return;
    }
    SetPicture(mCutScreenPic);
    emit ChangeSize();
    // Docked at the right edge of the page view: the window's own buttons and the toolbar above
    // it stay in view and in reach while the panel is open.
    const int top = std::clamp(m_pageTop, 0, height());
    PngImage* corner = Image(QStringLiteral("Dwn_Cmd"));
    corner->move(width() - corner->width(), top);
    PngImage* bj = Image(QStringLiteral("Dwn_Bj"));
    bj->SetOpacity(0);
    Image(QStringLiteral("Dwn_CmdDwn"))->SetOpacity(100);
    bj->setGeometry(width() - bj->width(), top, bj->width(), height() - top);
    QWidget* face = Control(QStringLiteral("Dwn_Pic"));
    face->setGeometry(bj->x() + 18, top, face->width(), height() - top);
    DwnLayout();

    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Dwn_"), { QStringLiteral("Dwn_Pic") });
    if (!m_dwnHasItems) {
        m_dwnItems[0]->setVisible(false);
        Control(QStringLiteral("Dwn_Line"))->setVisible(false);
    }
    bj->FadeInOut(50);
}

void nMenu::DwnFade(qint32 opacity)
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
        emit DwnHide();
        HideControl();
        break;
    default:
        break;
    }
}

// ---- dragging, the wheel and the spring-back -------------------------------------------------

void nMenu::DwnItemDown(QObject* item, qint16 button, float y)
{
    const int index = DwnIndexOf(item);
    if (index < 0)
        return;
    m_dwnMenuIndex = index;
    if (button == 1) {
        m_dwnDragging = true;
        m_dwnDragY = y;
        m_dwnLstTim->stop();
    } else if (button == 2) {
        DwnPopMenu(index);
    }
}

void nMenu::DwnItemMove(float y)
{
    if (m_dwnDragging)
        DwnSetListTop(m_dwnListTop + (double(y) - double(m_dwnDragY)));
}

void nMenu::DwnItemUp()
{
    m_dwnDragging = false;
    m_dwnLstTim->start();
}

void nMenu::DwnWheel(bool up)
{
    // A 15-pixel drag on the first item: the list moves, then springs back into range.
    QObject* first = m_dwnItems.front();
    const float step = up ? 15.0f : -15.0f;
    DwnItemDown(first, 1, 0);
    DwnItemMove(step);
    DwnItemUp();
}

bool nMenu::DwnSpringRunning() const
{
    EnsureCards();
    return m_dwnLstTim && m_dwnLstTim->isActive();
}

void nMenu::DwnLstTimTick()
{
    EnsureCards();
    const QWidget* list = Control(QStringLiteral("Dwn_LstBox"));
    const QWidget* box = Control(QStringLiteral("Dwn_Box"));
    const double t = m_dwnListTop;
    const double h = list->height();
    const double v = box->height();
    const auto settleAtZero = [this](double next) {
        if (Nearest(next) == 0) {
            DwnSetListTop(0);
            m_dwnLstTim->stop();
        } else {
            DwnSetListTop(next);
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
                DwnSetListTop(t + step);
        }
    } else if (t != 0) {
        settleAtZero(t / 4);
    } else {
        m_dwnLstTim->stop();
    }
}

// ---- reports and the exit check ----------------------------------------------------------------

void nMenu::GetDwnMessage(const QString& iMsg)
{
    EnsureCards();
    // Read at field boundaries only: an address that carries "ID=" names no item.
    const QString id = platform::dde::MessageField(iMsg, QStringLiteral("ID"));
    if (id.isEmpty() || !m_dwnHasItems)
        return;
    for (jDwnList* item : m_dwnItems) {
        if (item->DwnId() == id) {
            item->SetDwnMessage(iMsg);
            return;
        }
    }
}

QString nMenu::DwnBasy()
{
    EnsureCards();
    if (m_dwnHasItems)
        for (const jDwnList* item : m_dwnItems)
            if (item->GetDwnType() == QLatin1String("d"))
                return QStringLiteral("d");
    return QStringLiteral("s");
}

// ---- item commands and the menu ----------------------------------------------------------------

void nMenu::DwnRequest(int index, const QString& type)
{
    const jDwnList* item = DwnItem(index);
    if (!item || !m_dwnHasItems)
        return;
    QString text = QStringLiteral("veltranadownload://ID=") + item->DwnId() + kTerminator
        + QStringLiteral("URL=") + item->URL() + kTerminator + QStringLiteral("TYPE=") + type + kTerminator;
    // A resume may reach a worker of its own (the start's has ended): it carries the row's name
    // and folder, the folder last so that readers of the older form find their fields as before.
    // A name the worker chose is no name of the row's: the resuming worker chooses again, from
    // the answer that carries the file.
    if (type == QLatin1String("continue")) {
        const QString name = item->Record().ReportedName().isEmpty() ? item->Caption() : QString();
        text += QStringLiteral("NAME=") + name + kTerminator + QStringLiteral("PATH=") + item->gFilePath()
            + kTerminator;
    }
    emit DwnSendToManager(text);
}

void nMenu::DwnRemove(int index)
{
    if (index < 0 || index >= int(m_dwnItems.size()) || !m_dwnHasItems)
        return;
    jDwnList* gone = m_dwnItems[size_t(index)];
    // The item goes with everything it shows; the items below close up under the one above.
    m_dwnItems.erase(m_dwnItems.begin() + index);
    m_registry.erase(std::remove_if(m_registry.begin(), m_registry.end(),
                         [gone](const QPointer<QWidget>& c) { return c.data() == gone; }),
        m_registry.end());
    gone->hide();
    gone->deleteLater(); // its own click handler is still running
    if (m_dwnItems.empty()) {
        // The last download went: a fresh template takes element 0.
        jDwnList* first = DwnNewItem();
        first->setCaption(kTemplateCaption);
        first->setDwnId(QString());
        first->setgFilePath(QString());
        first->setVisible(false);
        m_dwnHasItems = false;
        Control(QStringLiteral("Dwn_Line"))->setVisible(false);
    }
    DwnRename();
    if (m_dwnMenuIndex >= int(m_dwnItems.size()))
        m_dwnMenuIndex = int(m_dwnItems.size()) - 1;
    DwnRestack();
}

QString nMenu::DwnFilePath(int index) const
{
    const jDwnList* item = DwnItem(index);
    if (!item)
        return QString();
    QString folder = item->gFilePath();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString path = item->SavedFilePath().isEmpty() ? folder + item->Caption() : item->SavedFilePath();
    return FileInFolder(path, folder) ? path : QString();
}

void nMenu::DwnOpenFinished(const QString& name, const QString& folder)
{
    EnsureCards();
    if (name.isEmpty() || folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name);
    if (FileInFolder(path, folder))
        DwnOpen(path);
}

void nMenu::DwnOpen(const QString& path)
{
    if (m_dwnOpener && !path.isEmpty())
        m_dwnOpener(path);
}

void nMenu::DwnPopMenu(int index)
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

void nMenu::DwnMenuCommand(const QString& command)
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
        DwnOpen(DwnFilePath(index));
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
        const QString saved = item->SavedFilePath().isEmpty() ? QString() : DwnFilePath(index);
        DwnOpen(saved.isEmpty() ? item->gFilePath() : QFileInfo(saved).absolutePath());
    }
}

} // namespace panels
