#include "apps/FrmAppManager.h"

#include "apps/ModAppLoader.h"
#include "controls/button/mButton.h"
#include "controls/common/SkinCommon.h"
#include "controls/frame/FrmAppManager_Shadow.h"
#include "imaging/control/PngImage.h"
#include "lists/rows/kHisList.h"
#include "platform/InstallName.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace apps {

using imaging::PngImage;

namespace {

const int kTabLeft[2] = { 144, 210 };

QLabel* Label(QWidget* parent, const QString& text, double points, const QColor& colour, bool bold = false)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = controls::InterfaceFont(points);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setText(text);
    return l;
}

// The permission lines, 15 pixels apart as the window's design has them: the interface font's
// own line height (about 17½ pixels) would bring the fourth line down onto the buttons of a
// window shown at the frame's height.
class PermissionLines : public QLabel
{
public:
    using QLabel::QLabel;
    static constexpr int kLineStep = 15;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QStringList lines = text().split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            p.drawText(QRect(0, i * kLineStep, width(), kLineStep), Qt::AlignLeft | Qt::AlignVCenter, line);
        }
    }
};

QWidget* Fill(QWidget* parent, const QColor& colour)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

// The window button: a white close glyph on a clear ground.
QImage CloseGlyph()
{
    QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(20, 20));
    p.drawLine(QPointF(20, 10), QPointF(10, 20));
    return img;
}

QImage WhiteBlock()
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

} // namespace

const QString& FrmAppManager::ManagerCaption()
{
    static const QString caption = QStringLiteral("应用扩展管理器");
    return caption;
}

const QString& FrmAppManager::RunningMark()
{
    static const QString mark = QStringLiteral("    正在运行");
    return mark;
}

FrmAppManager::FrmAppManager(QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint)
    , m_clock(clock)
{
    setWindowTitle(QStringLiteral("应用管理"));
    Build();
    // Loaded hidden: the list, the manager row and the running view. The timer that follows the
    // running apps runs while the window is shown (see event()): hidden, it has no one to show
    // its list to, and a look when the window comes up puts the list right at once.
    LoadApp();
    SelectRow(0);
    m_timApp.setInterval(kTimerMs);
    connect(&m_timApp, &QTimer::timeout, this, &FrmAppManager::TimerTick);
}

FrmAppManager::~FrmAppManager() = default;

void FrmAppManager::Build()
{
    resize(597, 369);
    setFont(controls::InterfaceFont(9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(pal);

    m_picTitle = Fill(this, QColor(105, 153, 211));
    m_picTitle->setGeometry(0, 0, width(), 41);
    m_picTitle->installEventFilter(this);

    // Back to front: the highlight, the flash, the title, the line, the captions, the window
    // button and the transparent tab labels that take every click on a tab.
    m_lbOn = new QLabel(m_picTitle);
    m_lbOn->setAutoFillBackground(true);
    QPalette onPal = m_lbOn->palette();
    onPal.setColor(QPalette::Window, QColor(101, 136, 194));
    m_lbOn->setPalette(onPal);
    m_lbOn->setGeometry(kTabLeft[0], 0, 65, 41);

    m_flash = new PngImage(m_picTitle);
    if (m_clock)
        m_flash->SetClock(m_clock);
    m_flash->SetScaleMethod(1);
    m_flash->LoadImage_FromStdPicture(WhiteBlock());
    m_flash->setGeometry(144, 0, 30, 60);
    m_flash->SetOpacity(0);
    m_flash->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_lbTitle = Label(m_picTitle, QStringLiteral("应用扩展管理"), 12, Qt::white);
    m_lbTitle->setGeometry(12, 9, 110, 23);
    m_lbTitle->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_lbTitle->setMouseTracking(true);
    m_lbTitle->installEventFilter(this);

    QWidget* line = Fill(m_picTitle, QColor(177, 202, 233));
    line->setGeometry(128, 8, 1, 29);

    const QString captions[2] = { QStringLiteral("正在运行"), QStringLiteral("显示所有") };
    for (int i = 0; i < 2; ++i) {
        m_lbCmd[i] = Label(m_picTitle, captions[i], 9, QColor(222, 233, 245));
        m_lbCmd[i]->setGeometry(i == 0 ? 153 : 219, 12, 52, 17);
    }

    m_winCmd = new PngImage(m_picTitle);
    if (m_clock)
        m_winCmd->SetClock(m_clock);
    m_winCmd->LoadImage_FromStdPicture(CloseGlyph());
    m_winCmd->resize(30, 30);
    m_winCmd->SetOpacity(50);
    m_winCmd->SetGrayScale(4);
    m_winCmd->setToolTip(QStringLiteral("关闭"));
    connect(m_winCmd, &PngImage::Click, this, [this] { WinCmdClick(); });
    connect(m_winCmd, &PngImage::MouseDown, this, [this] { Flash(m_winCmd->x() - 50 / 15 + 3, 32); });
    connect(m_winCmd, &PngImage::MouseUp, this, [this] { FlashOff(10); });

    for (int i = 0; i < 2; ++i) {
        m_cmdOn[i] = new QLabel(m_picTitle);
        m_cmdOn[i]->setGeometry(kTabLeft[i], 0, 65, 41);
        m_cmdOn[i]->setCursor(Qt::PointingHandCursor);
        m_cmdOn[i]->installEventFilter(this);
    }

    m_picAppBox = Fill(this, Qt::white);
    m_picAppBox->setGeometry(0, 41, 185, height() - 41);
    m_picApp = Fill(m_picAppBox, Qt::white);
    m_picApp->setGeometry(0, 0, 185, 30);

    // Row 0, the manager row: its first 28 px and the part right of the pane are cut off.
    auto* manager = new lists::kHisList(m_picApp);
    manager->setGeometry(-28, 0, 257, 30);
    manager->setCaption(ManagerCaption());
    manager->setURL(RunningMark());
    connect(manager, &lists::kHisList::Click, this, [this] { SelectRow(0); });
    m_rows.push_back(manager);

    m_icoApp = new PngImage(this);
    m_icoApp->setGeometry(212, 52, 45, 45);
    m_lbAppName = Label(this, QString(), 10.5, Qt::black, true);
    m_lbAppName->setGeometry(272, 64, 180, 22);
    m_lbUpdate = Label(this, QStringLiteral("检查版本更新"), 9, QColor(81, 166, 242));
    QFont u = m_lbUpdate->font();
    u.setUnderline(true);
    m_lbUpdate->setFont(u);
    m_lbUpdate->setGeometry(464, 68, 80, 17);
    m_lbCompany = Label(this, QString(), 9, Qt::black);
    m_lbCompany->move(224, 104);
    m_lbCompany->setFixedWidth(330);
    Label(this, QStringLiteral("该应用扩展的权限："), 9, Qt::black, true)->setGeometry(224, 164, 140, 17);
    m_lbQx = new PermissionLines(this);
    m_lbQx->setTextFormat(Qt::PlainText);
    m_lbQx->setFont(controls::InterfaceFont(9));
    m_lbQx->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lbQx->setGeometry(232, 184, 216, 117);

    m_endRun = new controls::mButton(this, m_clock);
    m_endRun->SetCaption(QStringLiteral("结束运行"));
    m_endRun->setGeometry(308, 272, 113, 37);
    connect(m_endRun, &controls::mButton::Click, this, &FrmAppManager::EndRunClick);
    m_unInstall = new controls::mButton(this, m_clock);
    m_unInstall->SetCaption(QStringLiteral("卸载应用"));
    m_unInstall->setGeometry(428, 272, 113, 37);
    connect(m_unInstall, &controls::mButton::Click, this, &FrmAppManager::UnInstallClick);
}

void FrmAppManager::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!m_picTitle)
        return;
    m_picTitle->resize(width(), 41);
    m_picAppBox->resize(185, qMax(0, height() - 41));
    // The window button keeps 3⅓ px from the right end.
    m_winCmd->move(int(m_picTitle->width() - m_winCmd->width() - 50.0 / 15), 6);
    // The frame shows less than the designed height: the buttons rise to stay whole on view.
    const int buttonTop = ButtonTop(height());
    m_endRun->move(m_endRun->x(), buttonTop);
    m_unInstall->move(m_unInstall->x(), buttonTop);
}

int FrmAppManager::ButtonTop(int windowHeight)
{
    return qMax(41, qMin(272, windowHeight - 37 - 12));
}

// ---- the list --------------------------------------------------------------------------------

lists::kHisList* FrmAppManager::Row(int i) const
{
    return i >= 0 && i < RowCount() ? m_rows[size_t(i)] : nullptr;
}

void FrmAppManager::ClearRows()
{
    DropRowsFrom(1);
    m_rows[0]->setCaption(ManagerCaption());
    m_rows[0]->setURL(RunningMark());
}

void FrmAppManager::DropRowsFrom(size_t count)
{
    while (m_rows.size() > qMax<size_t>(count, 1)) {
        lists::kHisList* row = m_rows.back();
        m_rows.pop_back();
        // A row's own click may be what clears the list.
        row->setVisible(false);
        row->deleteLater();
    }
    const lists::kHisList* last = m_rows.back();
    m_picApp->resize(185, last->y() + last->height());
}

lists::kHisList* FrmAppManager::AddRow(const QString& caption, const QString& url)
{
    if (caption.isEmpty())
        return nullptr;
    const lists::kHisList* prev = m_rows.back();
    auto* row = new lists::kHisList(m_picApp);
    row->setGeometry(m_rows[0]->x(), prev->y() + prev->height(), m_rows[0]->width(), m_rows[0]->height());
    row->setCaption(caption);
    row->setURL(url);
    connect(row, &lists::kHisList::Click, this, [this, row] {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] == row)
                SelectRow(int(i));
    });
    m_rows.push_back(row);
    row->setVisible(true);
    m_picApp->resize(185, row->y() + row->height());
    return row;
}

void FrmAppManager::LoadApp()
{
    ClearRows();
    for (const QString& name : AppFolderNames())
        AddRow(name, QString());
}

int FrmAppManager::CurrentView() const
{
    return m_lbOn->x() == m_cmdOn[1]->x() ? 1 : 0;
}

QWidget* FrmAppManager::Tab(int i) const
{
    return i == 0 || i == 1 ? m_cmdOn[i] : nullptr;
}

QString FrmAppManager::SelectedApp() const
{
    return m_lbAppName->text();
}
QString FrmAppManager::DetailsText() const
{
    return m_lbCompany->text();
}
QString FrmAppManager::PermissionsText() const
{
    return m_lbQx->text();
}

void FrmAppManager::SelectRow(int i)
{
    const lists::kHisList* row = Row(i);
    if (!row)
        return;
    m_lbAppName->setText(QString());
    m_lbCompany->setText(QString());
    m_lbQx->setText(QString());
    m_icoApp->LoadImage_FromResource(QStringLiteral("THEME"), QStringLiteral("APPICON"));
    m_selectedRow = i;
    const QString name = row->Caption();
    m_lbAppName->setText(name);
    const QString crlf = QStringLiteral("\r\n");
    if (i == 0) {
        m_lbCompany->setText(QStringLiteral("来自于应用开发商：Veltrana Team") + crlf
            + QStringLiteral("应用扩展版本：4.0") + crlf + QStringLiteral("应用扩展类型：VtMode"));
        m_lbQx->setText(QStringLiteral("访问网络权限") + crlf + QStringLiteral("浏览器控制权限") + crlf
            + QStringLiteral("获取用户访问信息权限") + crlf + QStringLiteral("自动启动权限"));
        m_endRun->SetEnabled(false);
        m_lbUpdate->setVisible(false);
        m_unInstall->SetEnabled(false);
    } else {
        const QString icon = AppFolder(name) + QStringLiteral("App_Icon.png");
        const QFileInfo file(icon);
        if (platform::IsInstallName(name) && file.isFile() && file.size() >= 57 && file.size() < 8 * 1024 * 1024)
            m_icoApp->LoadImage_FromFile(icon);
        m_lbCompany->setText(QStringLiteral("来自于应用开发商：") + GetAppCompany(name) + crlf
            + QStringLiteral("应用扩展版本：") + GetAppVersion(name) + crlf + QStringLiteral("应用扩展类型：")
            + GetAppType(name));
        QString qx = QStringLiteral("访问网络权限") + crlf + QStringLiteral("浏览器控制权限") + crlf
            + QStringLiteral("获取用户访问信息权限") + crlf;
        if (GetAppAutorun(name) == QLatin1String("true"))
            qx += QStringLiteral("自动启动权限");
        m_lbQx->setText(qx);
        m_endRun->SetEnabled(row->URL() == RunningMark());
        m_lbUpdate->setVisible(true);
        m_unInstall->SetEnabled(true);
    }
    m_lbCompany->adjustSize();
    m_icoApp->resize(45, 45);
}

void FrmAppManager::ShowManagerType(int tab)
{
    if (tab != 0 && tab != 1)
        return;
    m_lbOn->setGeometry(m_cmdOn[tab]->x(), 0, m_cmdOn[tab]->width(), m_lbOn->height());
    if (tab == 1)
        LoadApp();
    SelectRow(0);
}

void FrmAppManager::TimerTick()
{
    const QStringList running = m_running ? m_running() : QStringList();
    if (CurrentView() == 0) {
        ShowRunningRows(running);
    } else {
        for (size_t i = 1; i < m_rows.size(); ++i) {
            const bool on = running.contains(m_rows[i]->Caption(), Qt::CaseSensitive);
            const QString url = on ? RunningMark() : QString();
            if (m_rows[i]->URL() != url)
                m_rows[i]->setURL(url);
        }
    }
}

void FrmAppManager::ShowRunningRows(const QStringList& running)
{
    // The list is the manager row and a row per running app, in the running list's order. The
    // rows already there take the new captions in place: a tick comes every 400 ms whether or not
    // anything changed, and a row made anew under a pressed button would never see its click.
    if (m_rows[0]->Caption() != ManagerCaption())
        m_rows[0]->setCaption(ManagerCaption());
    if (m_rows[0]->URL() != RunningMark())
        m_rows[0]->setURL(RunningMark());
    size_t shown = 1;
    for (const QString& name : running) {
        if (name.isEmpty())
            continue;
        if (shown == m_rows.size()) {
            AddRow(name, RunningMark());
        } else {
            lists::kHisList* row = m_rows[shown];
            if (row->Caption() != name)
                row->setCaption(name);
            if (row->URL() != RunningMark())
                row->setURL(RunningMark());
        }
        ++shown;
    }
    DropRowsFrom(shown);
}

void FrmAppManager::EndRunClick()
{
    const QString name = SelectedApp();
    if (name.isEmpty() || m_selectedRow == 0)
        return;
    emit SendToManager(AppMessage(name, QStringLiteral("end")));
}

void FrmAppManager::UnInstallClick()
{
    const QString name = SelectedApp();
    if (name.isEmpty() || m_selectedRow == 0)
        return;
    // Only the app's own processes end (those running from its folder), never another program
    // that shares its name; the folder goes without following any link inside it.
    EndAppProcesses(name);
    RemoveAppFolder(name);
    LoadApp();
    emit AppsChanged();
    SelectRow(0);
}

void FrmAppManager::WinCmdClick()
{
    if (m_frame)
        m_frame->setVisible(false);
    setVisible(false);
}

// ---- press flash, tabs and the title bar -------------------------------------------------------

void FrmAppManager::Flash(int left, int width)
{
    m_flash->setGeometry(left, 0, width, m_flash->height());
    m_flash->SetOpacity(40);
}

void FrmAppManager::FlashOff(int step)
{
    m_flash->FadeInOut(0, step);
}

bool FrmAppManager::eventFilter(QObject* watched, QEvent* e)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != m_cmdOn[i])
            continue;
        if (e->type() == QEvent::MouseButtonPress) {
            Flash(m_cmdOn[i]->x(), m_cmdOn[i]->width() + 1);
            // The tab keeps its press: passed on to the title bar under it, it would start a drag
            // of the window, which a loaded browser can begin only once the button is up and down
            // again for the next click, carrying the window off to that click's place.
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            FlashOff(5);
            if (m_cmdOn[i]->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
                ShowManagerType(i);
        }
        return false;
    }
    if (watched == m_picTitle && e->type() == QEvent::MouseButtonPress) {
        if (m_frame)
            m_frame->swD();
    } else if (watched == m_lbTitle && e->type() == QEvent::MouseButtonPress) {
        if (m_frame)
            m_frame->swD();
    }
    return QWidget::eventFilter(watched, e);
}

bool FrmAppManager::event(QEvent* e)
{
    if (e->type() == QEvent::Show) {
        TimerTick();
        m_timApp.start();
    } else if (e->type() == QEvent::Hide) {
        m_timApp.stop();
    }
    if (e->type() == QEvent::WindowActivate && CurrentView() == 1)
        LoadApp();
    return QWidget::event(e);
}

} // namespace apps
