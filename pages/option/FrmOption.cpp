/*
 * Builds a four-tab settings screen from the OptionRows table and moves values between its rows
 * and the shared Settings object. Showing the page loads the rows; edits stay in the rows until
 * the back button runs SaveSetting, except the night level, which RowAction also applies at once.
 * The title strip turns a press and release on a tab into CmdOnClick, which starts a timer-driven
 * slide that SlideTick carries to its end. Rows are found by position, so the constructor creates
 * the tab pages first, then the rows, then their choices.
 */
#include "pages/option/FrmOption.h"

#include "controls/common/SkinCommon.h"
#include "controls/option/mOptBtn.h"
#include "imaging/control/PngImage.h"
#include "pages/option/OptionRows.h"
#include "shell/Settings.h"

#include <QIcon>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace pages {

namespace {

// Colours of the page (the title strip's blue, the shown tab's marker, the others' captions).
const QColor kTitleBlue(0x69, 0x99, 0xD3);
const QColor kMarkerBlue(0x65, 0x88, 0xC2);
const QColor kCaptionPale(0xDE, 0xE9, 0xF5);

// The tabs' click areas in the title strip (pixels).
const QRect kTabs[FrmOption::kTabCount] = {
    {208, 0, 80, 41}, {288, 0, 80, 41}, {368, 0, 80, 41}, {448, 0, 91, 41}};
// Same order as kTabs, since both are indexed by tab number.
const char* const kTabCaptions[FrmOption::kTabCount] = {"基本设置", "页面设置", "扩展设置", "安全和其他"};

constexpr int kBackWidth = 101;
// Narrower than the plate: a release at x 92 to 100 clears the pressed look but does not leave the
// page.
constexpr int kBackClickWidth = 92;
constexpr int kRowHeightWithTip = 69;
// Neighbouring rows overlap by one pixel, so a row advances the layout by 68 or 48.
constexpr int kRowHeightPlain = 49;

// White glow for a pressed tab: alpha falls from 230 at the centre to 0 at radius 44. The sides
// are only 41 pixels away, so they keep a faint tint.
QImage GlowPicture()
{
    QImage img(82, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(41, 30), 44);
    g.setColorAt(0, QColor(255, 255, 255, 230));
    g.setColorAt(0.6, QColor(255, 255, 255, 90));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), g);
    return img;
}

} // namespace

// The title strip: icon, page title, the four tabs with the shown tab's marker; pressing
// anywhere else drags the main frame.
class FrmOption::TitleBar : public QWidget
{
public:
    explicit TitleBar(FrmOption* page)
        : QWidget(page)
        , m_page(page)
    {
        // Qt does not clear the widget before painting, so paintEvent has to cover the whole
        // rectangle, as its first fill does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), kTitleBlue);
        // Drawn before the captions so that it lies under them. CmdOnClick moves it in one jump;
        // it does not slide with the pages.
        p.fillRect(m_page->m_marker, kMarkerBlue);
        p.setOpacity(0.8);
        const QIcon icon(QStringLiteral(":/res/ICO/ICO"));
        icon.paint(&p, QRect(8, 4, 32, 32));
        // Without this the texts would be drawn at 0.8 as well.
        p.setOpacity(1);
        p.setFont(controls::InterfaceFont(11));
        p.setPen(Qt::white);
        p.drawText(QRect(45, 0, 160, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("设定浏览器"));
        p.setFont(controls::InterfaceFont(9.5));
        for (int i = 0; i < kTabCount; ++i) {
            p.setPen(m_page->TabCaptionColour(i));
            p.drawText(kTabs[i], Qt::AlignCenter, QString::fromUtf8(kTabCaptions[i]));
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_pressedTab = TabAt(e->position().toPoint());
        if (m_pressedTab >= 0) {
            m_page->TabPressed(m_pressedTab);
            return;
        }
        if (m_page->m_actions.drag)
            m_page->m_actions.drag();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_pressedTab < 0)
            return;
        // Qt sends the release here even when the pointer has left the strip, so the tab comes
        // from the press and the position only decides whether the click counts.
        const int tab = m_pressedTab;
        m_pressedTab = -1;
        m_page->TabReleased(tab, kTabs[tab].contains(e->position().toPoint()));
    }

private:
    static int TabAt(QPoint pos)
    {
        for (int i = 0; i < kTabCount; ++i) {
            if (kTabs[i].contains(pos))
                return i;
        }
        return -1;
    }
    FrmOption* m_page;
    int m_pressedTab = -1;
};

// The back button "返回浏览" at the right end of the title strip.
class FrmOption::BackPlate : public QWidget
{
public:
    explicit BackPlate(FrmOption* page, QWidget* parent)
        : QWidget(parent)
        , m_page(page)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::PointingHandCursor);
    }
    bool Pressed() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), m_pressed ? kMarkerBlue : kTitleBlue);
        p.setFont(controls::InterfaceFont(9.5));
        p.setPen(kCaptionPale);
        p.drawText(QRect(6, 0, 62, height()), Qt::AlignCenter, QStringLiteral("返回浏览"));
        // A round arrow pointing back to the pages.
        const QRectF disc(71, 9.5, 22, 22);
        p.setPen(QPen(kCaptionPale, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
        QPainterPath arrow;
        arrow.moveTo(disc.center() + QPointF(-5, 0));
        arrow.lineTo(disc.center() + QPointF(5, 0));
        arrow.moveTo(disc.center() + QPointF(1, -4));
        arrow.lineTo(disc.center() + QPointF(5, 0));
        arrow.lineTo(disc.center() + QPointF(1, 4));
        p.drawPath(arrow);
    }
    // The press is accepted here, so it does not pass on to the title strip underneath and start a
    // drag.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_pressed = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_pressed)
            return;
        m_pressed = false;
        update();
        const QPoint pos = e->position().toPoint();
        if (pos.x() >= 0 && pos.x() < kBackClickWidth && rect().contains(pos))
            m_page->BackClick();
    }

private:
    FrmOption* m_page;
    bool m_pressed = false;
};

FrmOption::FrmOption(shell::Settings& settings, Actions actions, QWidget* parent, DefaultBrowser defaultBrowser)
    : QWidget(parent)
    , m_settings(settings)
    , m_actions(std::move(actions))
    , m_defaultBrowser(std::move(defaultBrowser))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(controls::InterfaceFont(9));

    // Made before the title strip, which is therefore stacked above them. They start hidden; tab 0
    // is shown once its rows exist.
    for (int i = 0; i < kTabCount; ++i) {
        auto* page = new QWidget(this);
        page->setAutoFillBackground(true);
        page->setPalette(pal);
        page->hide();
        m_pages[i] = page;
    }
    m_title = new TitleBar(this);
    m_back = new BackPlate(this, m_title);
    m_glow = new imaging::PngImage(m_title);
    // The glow covers the tab while it is held; without this it would take mouse events meant for
    // the strip.
    m_glow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_glow->SetScaleMethod(1);
    m_glow->LoadImage_FromStdPicture(GlowPicture());
    m_glow->SetOpacity(0);
    m_glow->setGeometry(-9999, 0, 82, 60);

    // Rows need the pages as parents, and the choices need the rows.
    BuildRows();
    AddComboBoxList();

    m_marker = kTabs[0];
    m_pages[0]->show();
    m_slide.setInterval(kSlideMilliseconds);
    connect(&m_slide, &QTimer::timeout, this, &FrmOption::SlideTick);
    resize(1000, 700);
}

FrmOption::~FrmOption() = default;

// Rows are appended in table order, so a row's position in m_rows[tab] equals its index only while
// the table lists each tab's rows from 0 upwards without gaps. Row and LayoutRows depend on this.
// The design value stands until LoadSetting replaces it.
void FrmOption::BuildRows()
{
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    for (int i = 0; i < count; ++i) {
        const OptionRow& def = rows[i];
        auto* row = new controls::mOptBtn(m_pages[def.tab]);
        row->SetaCaption(QString::fromUtf8(def.caption));
        row->SetaTipText(QString::fromUtf8(def.tip));
        row->SetaValue(def.kind);
        row->SetaReValue(QString::fromUtf8(def.designValue));
        if (def.hidden())
            row->hide();
        const int tab = def.tab;
        const int index = def.index;
        connect(row, &controls::mOptBtn::OptClick, this, [this, tab, index] { RowAction(tab, index); });
        m_rows[def.tab].push_back(row);
    }
    for (int tab = 0; tab < kTabCount; ++tab)
        LayoutRows(tab);
}

// Stacks the rows from the top. A first row with a tip is 69 high, so the second starts at 68; if
// that one has no tip, the third starts at 116.
void FrmOption::LayoutRows(int tab)
{
    int top = 0;
    const int width = this->width();
    for (int i = 0; i < int(m_rows[tab].size()); ++i) {
        controls::mOptBtn* row = m_rows[tab][i];
        const int h = row->aTipText().isEmpty() ? kRowHeightPlain : kRowHeightWithTip;
        // The hidden row lies at the place of the one after it and takes no room.
        const OptionRow* def = FindOptionRow(tab, i);
        row->setGeometry(0, top, width, h);
        if (def && def->hidden())
            continue;
        top += h - 1;
    }
}

void FrmOption::AddComboBoxList()
{
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    for (int i = 0; i < count; ++i) {
        for (const QString& choice : rows[i].choices())
            Row(rows[i].tab, rows[i].index)->AddComboBox(choice);
    }
}

// Null outside the table. Callers in this class use the result untested, so the fixed indexes they
// pass must stay valid when rows are moved or removed.
controls::mOptBtn* FrmOption::Row(int tab, int index) const
{
    if (tab < 0 || tab >= kTabCount || index < 0 || index >= int(m_rows[tab].size()))
        return nullptr;
    return m_rows[tab][index];
}

// Unlike Row, this does not check its argument: tab must be 0 to 3.
QRect FrmOption::TabRect(int tab) const
{
    return kTabs[tab];
}

QColor FrmOption::TabCaptionColour(int tab) const
{
    return tab == m_current ? QColor(Qt::white) : kCaptionPale;
}

// Overwrites what the rows hold, so edits not yet saved are lost when the page is shown again.
// Rows without a setting member are skipped by the loop; night level and theme are filled
// separately below.
void FrmOption::LoadSetting()
{
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].setting)
            Row(rows[i].tab, rows[i].index)->SetaReValue(m_settings.*rows[i].setting);
    }
    Row(1, OptionRowIds::kNightLevel)->SetaReValue(NightLevelName(m_settings.NightOnciont));
    const QString theme = m_settings.Theme.isEmpty() ? QStringLiteral("默认蓝雅") : m_settings.Theme;
    Row(0, OptionRowIds::kTheme)->SetaReValue(theme);
}

// Indexes are written out here while LoadSetting walks the table, so a new or moved row with a
// setting needs its line here changed too. Command rows are not copied back, so saving leaves the
// theme as it was.
void FrmOption::SaveSetting()
{
    // Values go back as the rows hold them; a typed text loses what could break the file's lines.
    auto value = [this](int tab, int index) { return shell::Settings::CleanText(Row(tab, index)->aReValue()); };
    m_settings.StartPage = value(0, 0);
    m_settings.HomePage = value(0, 1);
    m_settings.AddCmd = value(0, 2);
    m_settings.SearchName = value(0, 4);
    m_settings.SearchPage = value(0, 5);
    m_settings.AutoUpDataVt = value(0, 6);
    m_settings.MouseSign = value(0, 7);
    // The search address follows the chosen engine; a name without a template keeps the address
    // already stored.
    const QString search = SearchTemplateFor(m_settings.SearchName);
    if (!search.isEmpty())
        m_settings.SearchUrl = search;
    m_settings.ComicPage = value(1, 0);
    m_settings.NoSilent = value(1, 1);
    m_settings.TouchMode = value(1, 2);
    m_settings.SaveRAM = value(1, 3);
    // Saving normalises the level: a stored 50 is shown as 中等 and goes back as 66. An unknown name
    // leaves the stored level alone.
    const QString night = NightLevelValue(value(1, 4));
    if (!night.isEmpty())
        m_settings.SetNightOnciont(night);
    m_settings.NightAI = value(1, 5);
    m_settings.ClosePageType = value(1, 6);
    m_settings.ExitRemind = value(1, 7);
    m_settings.AutoRunApp = value(2, 0);
    m_settings.TestAppSafe = value(2, 1);
    m_settings.AutoUpdataApp = value(2, 4);
    m_settings.WebApp = value(2, 5);
    m_settings.AppAllPower = value(2, 6);
    m_settings.AutoNavigate = value(3, 0);
    m_settings.PageSafe = value(3, 1);
    m_settings.NoAutoNewpage = value(3, 2);
    m_settings.QuickReView = value(3, 7);
}

// LoadSetting does not fill this row, which has no setting member, so optRefreshMe calls both.
void FrmOption::NormalWebB()
{
    Row(3, OptionRowIds::kDefaultBrowser)
        ->SetaReValue(m_defaultBrowser.IsDefault() ? kIsDefaultBrowserText : kSetDefaultBrowserText);
}

// Handles the rows that act when clicked. Clicks on other rows fall through without effect here,
// and their values wait for SaveSetting.
void FrmOption::RowAction(int tab, int index)
{
    using namespace OptionRowIds;
    if (tab == 0 && index == kTheme) {
        if (m_actions.changePage)
            m_actions.changePage(QStringLiteral("frmpage"), ThemePageAddress());
    } else if (tab == 1 && index == kNightLevel) {
        const QString night = NightLevelValue(Row(tab, index)->aReValue());
        if (!night.isEmpty())
            m_settings.SetNightOnciont(night);
    } else if (tab == 2 && (index == kAllApps || index == kRunningApps)) {
        if (m_actions.showAppManager)
            m_actions.showAppManager(index == kAllApps ? 1 : 0);
    } else if (tab == 3 && index == kDefaultBrowser) {
        m_defaultBrowser.Register();
        // Whatever the writes said, the row shows what is recorded now.
        NormalWebB();
    } else if (tab == 3 && index == kEngineOptions) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("浏览器内核设置"),
            QStringLiteral("此系统没有独立的浏览器内核设置。"),
            QMessageBox::Ok, this);
        // open() returns at once, so the box has to delete itself when it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("EngineOptionsNote"));
        box->open();
    } else if (tab == 3 && index == kFeedback) {
        if (m_actions.changePage)
            m_actions.changePage(QStringLiteral("frmpage"), FeedbackPageAddress());
    }
}

// Hiding every page first removes one left over from an interrupted slide; then the outgoing and
// incoming pages are shown. Choosing the current tab again moves nothing, and a slide already
// running carries on.
void FrmOption::CmdOnClick(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    for (QWidget* page : m_pages)
        page->hide();
    m_marker = kTabs[index];
    m_title->update();
    const int w = width();
    const int h = qMax(0, height() - kTitleHeight);
    m_pages[m_current]->show();
    m_pages[index]->show();
    m_pages[index]->raise();
    if (index == m_current)
        return;
    // The new page enters from the side its tab lies on. At width 1000, going from tab 0 to tab 2
    // starts it at x 1000; going back starts it at -1000.
    const int left = index < m_current ? -w : w;
    m_pages[index]->setGeometry(left, kTitleHeight, w, h);
    m_currentLeft = float(left);
    // Read from the page's real position, so a click during a slide continues from where that page
    // is.
    m_previousLeft = float(m_pages[m_current]->x());
    m_slideTarget = 0;
    m_previous = m_current;
    m_current = index;
    m_title->update();
    m_slide.stop();
    m_slide.start();
}

// Moves both pages by a quarter of the remaining distance, so the slide slows down towards its
// end. From 1000 the first step is 250, putting the pages at 750 and -250; the next is 187.5,
// giving 562.5 and -437.5. The floats keep the fractions that rounding for move() drops.
void FrmOption::SlideTick()
{
    const float step = (m_currentLeft - m_slideTarget) / 4.0f;
    m_currentLeft -= step;
    m_previousLeft -= step;
    m_pages[m_current]->move(int(std::lround(m_currentLeft)), kTitleHeight);
    m_pages[m_previous]->move(int(std::lround(m_previousLeft)), kTitleHeight);
    // A step under one pixel either way ends the slide.
    if (std::trunc(step) != 0)
        return;
    // Quartering leaves a small remainder, so the last few pixels are closed with a jump. Both tab
    // numbers are equal until the first tab change, and then the page must stay visible.
    m_slide.stop();
    m_currentLeft = m_slideTarget;
    m_pages[m_current]->move(int(m_slideTarget), kTitleHeight);
    if (m_previous != m_current)
        m_pages[m_previous]->hide();
}

void FrmOption::TabPressed(int tab)
{
    const QRect r = kTabs[tab];
    m_glow->setGeometry(r.x(), 0, r.width() + 1, 60);
    m_glow->SetOpacity(40);
    m_glow->raise();
}

void FrmOption::TabReleased(int tab, bool inside)
{
    // The glow fades even when the release was outside the tab and no click follows.
    m_glow->FadeInOut(0, 5);
    if (inside)
        CmdOnClick(tab);
}

// Sizes the current page only; another page gets its full geometry in CmdOnClick when it is
// chosen.
void FrmOption::DoOptPageResize()
{
    QWidget* page = m_pages[m_current];
    page->raise();
    // A slide under way keeps its place; it reaches the left edge by itself.
    const int left = m_slide.isActive() ? page->x() : 0;
    page->setGeometry(left, kTitleHeight, width(), qMax(0, height() - kTitleHeight));
    m_title->raise();
}

// The rows must reach m_settings before the file is written, and the page is left last. An empty
// action is skipped, except that an empty saveSettings falls back to the Settings object's own
// save.
void FrmOption::BackClick()
{
    SaveSetting();
    if (m_actions.saveSettings)
        m_actions.saveSettings();
    else
        m_settings.SaveSettings();
    if (m_actions.setShowSettingTip)
        m_actions.setShowSettingTip();
    if (m_actions.changePage)
        m_actions.changePage(QStringLiteral("frmpage"), QString());
}

// The tab is chosen first because DoOptPageResize works on the current page. Coming from another
// tab, this starts a slide back to tab 0.
void FrmOption::optRefreshMe()
{
    CmdOnClick(0);
    DoOptPageResize();
    LoadSetting();
    NormalWebB();
}

void FrmOption::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_settings.CurrentPageName = QStringLiteral("frmoption");
    if (!m_slide.isActive()) {
        m_pages[m_current]->setGeometry(0, kTitleHeight, width(), qMax(0, height() - kTitleHeight));
        m_currentLeft = 0;
    }
    m_pages[m_current]->raise();
    m_title->raise();
    m_slideTarget = 0;
    LoadSetting();
    // With the page already at 0 the step is 0, so the first tick stops the timer and hides the
    // previous page.
    if (!m_slide.isActive())
        m_slide.start();
}

void FrmOption::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_title->setGeometry(0, 0, width(), kTitleHeight);
    m_back->setGeometry(width() - kBackWidth, 0, kBackWidth, kTitleHeight);
    DoOptPageResize();
    // Rows on hidden tabs follow the new width too. Page heights are left as they are here.
    for (int tab = 0; tab < kTabCount; ++tab) {
        m_pages[tab]->resize(width(), m_pages[tab]->height());
        LayoutRows(tab);
    }
}

} // namespace pages
