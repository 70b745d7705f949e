/*
 * Fills the surface a failed page shows with a title, an explanation, a reload button and an
 * optional network repair. The constructor builds two sets of widgets on that surface, and one
 * switch decides which set shows. Starting a repair sends a request through a hook, then a timer
 * polls a status string in the shared settings until the progress object reports the end, after
 * which leftovers are removed and the page reloads. The running timer is itself the mark of a
 * repair under way. Mouse presses and releases on the surface and its large labels are passed on
 * as signals.
 */
#include "pageview/panels/ErrorPanel.h"

#include "controls/button/mButton.h"
#include "imaging/control/ScreenPaint.h"
#include "pageview/panels/StartPanel.h"
#include "pageview/panels/StartPanelLayout.h"
#include "platform/AppPath.h"
#include "platform/Trace.h"
#include "shell/Settings.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

namespace pageview {
namespace {

// The size is a double set with setPointSizeF because the panel uses 10.5 points, which the
// whole-number setter could not hold.
QFont PanelFont(double points)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSizeF(points);
    return font;
}

// `parent` owns the label, so callers keep the pointer without deleting it. Text starts at the top
// left of `place`; a label's default would centre it vertically and leave short texts floating in
// the tall boxes.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text, double points,
                  const QColor& colour = QColor(0, 0, 0))
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setFont(PanelFont(points));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QString LoadFailedText()
{
    const QString indent(8, QLatin1Char(' '));
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("呜哇~星澜浏览器在载入这个网页时遇到了一些问题！") + crlf + indent + crlf + indent +
           QStringLiteral("有可能是您断开了网络连接。试着去访问下别的网页看看能不能打开呢？") + crlf + indent +
           QStringLiteral("如果打得开，可能是这张网页被限制访问了，尝试搜索下相关网页？") + crlf + indent +
           QStringLiteral("有些网络防火墙也可能限制着网站的访问，您可以尝试一下调整防火墙设定。") + crlf + indent +
           QStringLiteral("最后，重新载入这个网页试试看吧：");
}

QString RendererGoneText()
{
    const QString indent(8, QLatin1Char(' '));
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("呜哇~显示这个网页的程序意外退出了！") + crlf + indent + crlf + indent +
           QStringLiteral("同一个网站的其他标签页也可能一起受到了影响。") + crlf + indent +
           QStringLiteral("网页里还没有提交的内容可能已经丢失了。") + crlf + indent +
           QStringLiteral("重新载入这个网页试试看吧：");
}

const QString kLoadFailedTitle = QStringLiteral("无法载入这个网页");
const QString kRendererGoneTitle = QStringLiteral("无法显示这个网页");

} // namespace

// Each escaped pair is one backslash, so the six written here send three after "all".
const QString ErrorPanel::kRepairRequest = QStringLiteral("veltranarepairnet://TYPE=all\\\\\\");

// `surface` owns this object and the widgets built here, so all go together. `settings` is held by
// reference and must outlive the panel.
ErrorPanel::ErrorPanel(QWidget* surface, shell::Settings& settings, Hooks hooks)
    : QObject(surface)
    , m_surface(surface)
    , m_settings(settings)
    , m_hooks(std::move(hooks))
{
    m_back = new QLabel(surface);
    m_back->setObjectName(QStringLiteral("ImgErrorBj"));
    // Starts 64 pixels above the surface, so the picture's top strip is cut off. Layout changes
    // only the horizontal place and keeps this offset.
    m_back->setGeometry(0, -64, kBackWidth, kBackHeight);
    m_back->setPixmap(BuiltInPanelBackground());

    m_title = MakeLabel(surface, "LbErrorTitle", QRect(108, 40, 256, 41), kLoadFailedTitle, 24,
                        QColor(101, 129, 175));
    m_text = MakeLabel(surface, "LbErrorText", QRect(136, 120, 649, 121), LoadFailedText(), 10.5);
    m_reload = new controls::mButton(surface);
    m_reload->setObjectName(QStringLiteral("LbErrorReFreshCnd"));
    m_reload->setGeometry(164, 256, 153, 37);
    m_reload->SetCaption(QStringLiteral("重新载入"));
    m_reload->SetFont(PanelFont(9));
    m_reload->SetzOnFocus(true);
    m_reload->SetEnabled(true);
    m_reload->SetForeColor(0xFFFFFF);
    m_reload->SetHotColor(0xFFFFFF);
    m_reload->SetPressedColor(0xFFFFFF);
    m_tip = MakeLabel(surface, "LbRpTip", QRect(140, 316, 649, 121),
                      QStringLiteral("怎么都打不开网页？有可能是因为网络设置出现了问题，您可以尝试修复您的网络："), 10.5);
    m_repair = new controls::mButton(surface);
    m_repair->setObjectName(QStringLiteral("CmdRepairNet"));
    m_repair->setGeometry(164, 352, 153, 37);
    m_repair->SetCaption(QStringLiteral("修复网络"));
    m_repair->SetFont(PanelFont(9));
    m_repair->SetEnabled(true);
    // Shares the corner (136, 120) with the explanation text, so the two must never show together;
    // ShowRepairFace sees to that.
    m_repairing = MakeLabel(surface, "LbRepairNet", QRect(136, 120, 530, 20),
                            QStringLiteral("正在尝试修复您的网络链接，暂时请问做任何其他操作，稍后本页面将自动重新加载 :)"), 10.5);
    m_progress = MakeLabel(surface, "LbRpGs", QRect(164, 160, 121, 20), RepairProgress::kChecking, 10.5,
                           QColor(128, 128, 128));
    // The progress texts are longer than the box the layout gives them; let them show whole.
    m_progress->setMinimumWidth(121);
    m_progress->adjustSize();
    m_repairing->adjustSize();
    m_repairing->hide();
    m_progress->hide();

    // Must run before Clock is first read, since elapsed() means nothing on a timer that was not
    // started.
    m_steady.start();
    Clock = [this] { return m_steady.elapsed(); };
    m_timRpGs = new QTimer(this);
    m_timRpGs->setInterval(25);
    connect(m_timRpGs, &QTimer::timeout, this, &ErrorPanel::RepairTick);
    connect(m_reload, &controls::mButton::Click, this, &ErrorPanel::ReloadClicked);
    connect(m_repair, &controls::mButton::Click, this, &ErrorPanel::RepairClicked);

    // The casts give the list one element type; QWidget* and QLabel* side by side would not
    // deduce.
    for (QObject* watched : {static_cast<QObject*>(surface), static_cast<QObject*>(m_back),
                             static_cast<QObject*>(m_text), static_cast<QObject*>(m_title)})
        watched->installEventFilter(this);
    // Each progress line as it is drawn, for the debug trace (see eventFilter).
    if (platform::PaintTraceOn())
        m_progress->installEventFilter(this);
}

// A null picture brings back the built-in one. The label takes the new picture's size but is not
// moved, so a picture of another width needs a Layout call afterwards.
void ErrorPanel::SetBackground(const QPixmap& picture)
{
    const QPixmap shown = picture.isNull() ? BuiltInPanelBackground() : picture;
    m_back->setPixmap(shown);
    m_back->resize(shown.size());
}

void ErrorPanel::ShowCause(Cause cause)
{
    // Kept even during a repair: when the repair ends, ShowRepairFace reads it to decide whether
    // to offer the repair again.
    m_cause = cause;
    const bool failed = cause == Cause::LoadFailed;
    m_title->setText(failed ? kLoadFailedTitle : kRendererGoneTitle);
    m_text->setText(failed ? LoadFailedText() : RendererGoneText());
    if (!Repairing())
        ShowRepairFace(false);
}

QString ErrorPanel::TitleText() const
{
    return m_title->text();
}

QString ErrorPanel::ExplanationText() const
{
    return m_text->text();
}

// Rounds to the nearest pixel where a bare cast would cut towards zero: -100.6 becomes -101, not
// -100. Lowering the picture keeps it behind the texts and buttons, its siblings on the surface.
void ErrorPanel::Layout(const QString& align)
{
    m_back->move(static_cast<int>(std::lround(BackgroundLeft(m_surface->width(), align, m_back->width()))),
                 m_back->y());
    m_back->lower();
}

void ErrorPanel::ReloadClicked()
{
    // Hidden first, so a reload that fails again brings the panel back.
    m_surface->hide();
    if (m_hooks.Reload)
        m_hooks.Reload();
}

void ErrorPanel::RepairClicked()
{
    // A report left from an earlier repair must not end this one: it waits for its own.
    m_settings.RepairStatus.clear();
    if (m_hooks.SendToManager)
        m_hooks.SendToManager(kRepairRequest);
    // Start and the later Poll calls must read the same Clock, as the progress steps are timed by
    // the values passed in.
    m_progressSteps.Start(Clock());
    m_progress->setText(m_progressSteps.Text());
    m_progress->adjustSize();
    ShowRepairFace(true);
    m_timRpGs->stop();
    m_timRpGs->start();
}

// Switches between two faces. Repairing shows just the two repair lines; otherwise the explanation
// and reload button show, joined by the tip and repair button when the load failed. Title and
// background are left alone.
void ErrorPanel::ShowRepairFace(bool repairing)
{
    m_repairing->setVisible(repairing);
    m_progress->setVisible(repairing);
    m_text->setVisible(!repairing);
    m_reload->setVisible(!repairing);
    // The repair is offered where the network may be at fault.
    const bool offerRepair = !repairing && m_cause == Cause::LoadFailed;
    m_tip->setVisible(offerRepair);
    m_repair->setVisible(offerRepair);
}

// No separate flag exists, so whoever starts or stops the timer also changes what ShowCause does.
bool ErrorPanel::Repairing() const
{
    return m_timRpGs->isActive();
}

QString ErrorPanel::ProgressText() const
{
    return m_progress->text();
}

// Runs on each timeout. The label is rewritten only when Poll returns true, and everything below
// the Finished check happens once per repair, because the timer is stopped there.
void ErrorPanel::RepairTick()
{
    if (m_progressSteps.Poll(m_settings.RepairStatus, Clock())) {
        m_progress->setText(m_progressSteps.Text());
        m_progress->adjustSize();
    }
    if (!m_progressSteps.Finished())
        return;
    ShowRepairFace(false);
    // Stopped before the reload hook runs: if that load fails and ShowCause is called, Repairing()
    // is already false and the panel can take the face for the new cause.
    m_timRpGs->stop();
    // The names are appended directly, so this relies on the path ending in a separator. The
    // results of remove are ignored; a file that was never written does not hold up the reload.
    const QString folder = platform::AppPath();
    QFile::remove(folder + QStringLiteral("Temp/repairdns.bat"));
    QFile::remove(folder + QStringLiteral("dns.txt"));
    if (m_hooks.Reload)
        m_hooks.Reload();
}

// Only observes: each path ends in the base filter, which returns false, so the watched widget
// still gets its event.
bool ErrorPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The progress line is watched for paint tracing alone and leaves here before the mouse
    // signals.
    if (watched == m_progress) {
        if (event->type() == QEvent::Paint && platform::PaintTraceOn())
            imaging::TracePaint(imaging::PaintReachesScreen(m_progress), QStringLiteral("repair line ") + m_progress->text());
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Right gives 2, left 1 and any other button 4. The position is global because the watched
        // widgets have different origins.
        emit SurfacePress(mouse->button() == Qt::RightButton ? 2 : mouse->button() == Qt::LeftButton ? 1 : 4,
                          mouse->globalPosition().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        emit SurfaceRelease(mouse->button() == Qt::RightButton ? 2 : 1);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pageview
