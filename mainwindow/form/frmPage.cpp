#include "mainwindow/form/frmPage.h"

#include "controls/common/SkinCommon.h"
#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "lists/favorites/mFavorite.h"
#include "mainwindow/form/Easing.h"
#include "mainwindow/form/FavouriteStar.h"
#include "mainwindow/form/SearchRule.h"
#include "mainwindow/tabs/TabStripLayout.h"
#include "pageview/mWB.h"
#include "panels/layer/nMenu.h"
#include "platform/AppPath.h"
#include "platform/process/ProcessList.h"
#include "shell/Settings.h"
#include "shell/ThemeFiles.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QShortcut>

namespace mainwindow {

using imaging::PngImage;

namespace {

const QString AddressPlaceholder = QStringLiteral("输入网址或搜索");
const QString ManagerProgram = QStringLiteral("VeltranaManager");

// Solid fills stored with the form (plates, the address field, the progress strip).
QImage Solid(QSize size, const QColor& colour)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

void Fill(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

void TextColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

// Theme colours are 0x00BBGGRR.
QColor FromBgr(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

bool IsBuiltInTheme(const QString& theme)
{
    return theme.isEmpty() || theme == QStringLiteral("默认蓝雅") || theme == QLatin1String("default");
}

// A theme name becomes a folder name: nothing that could leave the theme folder.
bool IsSafeThemeName(const QString& theme)
{
    return !theme.contains(QLatin1Char('/')) && !theme.contains(QLatin1Char('\\'))
        && !theme.contains(QLatin1String("..")) && !theme.isEmpty();
}

bool MiddleCloses(const QString& type)
{
    return type == QStringLiteral("滚轮中键关闭") || type == QStringLiteral("滚轮中键和双击关闭");
}

bool DoubleClickCloses(const QString& type)
{
    return type == QStringLiteral("双击关闭") || type == QStringLiteral("滚轮中键和双击关闭");
}

} // namespace

frmPage::frmPage(pageview::mWB* fWeb, QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_clock(clock)
    , m_ownSettings(std::make_unique<shell::Settings>())
    , m_settings(m_ownSettings.get())
    , m_managerRunning([] { return platform::IsProgramRunning(ManagerProgram); })
    , m_fWeb(fWeb)
    , m_tabs(*this)
{
    setFont(controls::InterfaceFont(9));
    Fill(this, Qt::white);
    PngImage::MarkAsContainer(this);
    PngImage::SetContainerScaleMode(this, 3); // pixels
    resize(925, 577);
    m_fWeb->setParent(this);
    m_fWeb->setGeometry(0, 64, 925, 513);
    m_fWebHeight = 513;
    m_fWeb->show();

    m_timPagePixUI = new controls::mTimer(this);
    m_timPagePixUI->setAsynExecute(true);
    m_timPagePixUI->setInterval(15);
    connect(m_timPagePixUI, &controls::mTimer::RaiseTimer, this, [this] { ProgressTick(); });
    m_timFavSH.setInterval(15);
    connect(&m_timFavSH, &QTimer::timeout, this, [this] { FavBarTick(); });

    BuildControls();
    BuildShortcuts();

    connect(m_fWeb, &pageview::mWB::NewPage, this,
        [this](qint16 index, const QString& url, const QString& type, qint16 zoom) {
            const int before = m_tabs.Count();
            const int selectedPage = m_tabs.Record(m_tabs.CurrentTabIndex()).PageIndex;
            m_tabs.NewPage(index, url, type, zoom);
            while (m_strip.size() < m_tabs.Count())
                AddTabControls();
            if (m_tabs.Count() > before) {
                SyncStrip();
                if (m_tabs.Record(m_tabs.CurrentTabIndex()).PageIndex != selectedPage)
                    ShowSelection();
            }
            // Without a slide no switch-finished report comes: open the address now.
            if (m_fWeb->rNoAnimation())
                OpenPendingUrl();
        });
    connect(m_fWeb, &pageview::mWB::ChangeUIFinish, this, [this] { OpenPendingUrl(); });
    connect(m_fWeb, &pageview::mWB::UrlATitleChange, this,
        [this](qint16 pageIndex, const QString& url, const QString& title) { OnPageReport(pageIndex, url, title); });
    connect(m_fWeb, &pageview::mWB::QuickTitleChange, this,
        [this](qint16 pageIndex, const QString& title) { OnQuickTitle(pageIndex, title); });

    m_mMenu = new panels::nMenu(this, clock);
    m_mMenu->hide();
    connect(m_mMenu, &panels::nMenu::MsgBoxChoose, this, [this](bool ok, const QString& flag) {
        if (flag != CloseDecision::DownloadsBox.flag && flag != CloseDecision::ExitBox.flag)
            return;
        m_exit.Answer(flag, ok);
        Q_EMIT CloseRequested(); // the decision runs again with the answer
    });
    connect(m_mMenu, &panels::nMenu::ChangeSize, this, [this] {
        m_mMenu->setGeometry(0, 0, width(), height());
    });
    connect(m_mMenu, &panels::nMenu::ChangeVisible, this, [this](bool shown) {
        m_mMenu->setVisible(shown);
        if (shown)
            m_mMenu->raise();
        // Enter belongs to the open panel's default button, and to the page otherwise.
        m_enterKey->setEnabled(shown);
        m_returnKey->setEnabled(shown);
    });
    ShowSelection();
}

frmPage::~frmPage() = default;

void frmPage::SetSettings(shell::Settings* settings)
{
    m_settings = settings ? settings : m_ownSettings.get();
    DofPageResize();
    DofTabResize();
}

void frmPage::SetBrowsingData(const shell::BrowsingData* data)
{
    m_data = data;
    m_mFav->SetData(data);
    if (data)
        m_mFav->AddFavorites();
    ShowFavCmd();
}

void frmPage::SetShowFav(bool shown)
{
    m_settings->ShowFav = shown ? shell::Settings::On : shell::Settings::Off;
    DofPageResize();
}

bool frmPage::FavBarShown() const
{
    return m_settings->ShowFav == shell::Settings::On;
}

PngImage* frmPage::Image(int x, int y, int w, int h)
{
    auto* img = new PngImage(this);
    if (m_clock)
        img->SetClock(m_clock);
    img->setGeometry(x, y, w, h);
    return img;
}

PngImage* frmPage::Skin(int x, int y, int w, int h, const char* name)
{
    PngImage* img = Image(x, y, w, h);
    img->LoadImage_FromResource(QStringLiteral("FRMPAGE"), QString::fromLatin1(name));
    return img;
}

QWidget* frmPage::Line(QWidget*& slot, const QColor& colour)
{
    slot = new QWidget(this);
    Fill(slot, colour);
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    return slot;
}

void frmPage::BuildControls()
{
    // The theme's background picture lies behind everything and lets presses through to the
    // form, whose background is the title area.
    m_imgBj = new QLabel(this);
    m_imgBj->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap builtIn(QStringLiteral(":/res/FRMPAGE/IMGBJ.png"));
    m_imgBj->setPixmap(builtIn);
    m_imgBj->setGeometry(272, 0, builtIn.isNull() ? 640 : builtIn.width(), builtIn.isNull() ? 181 : builtIn.height());
    m_imgBj->lower();

    m_settingYanChi = Image(956, 104, 16, 16);
    m_settingYanChi->LoadImage_FromStdPicture(Solid(QSize(16, 16), Qt::transparent));
    m_settingYanChi->SetOpacity(0);
    m_settingYanChi->stackUnder(m_fWeb);
    connect(m_settingYanChi, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 0)
            m_mMenu->aShowSettingTip(Snapshot());
    });

    m_cmdBackBj = Skin(0, 0, 106, 64, "BACKBJ");
    m_cmdBack = Skin(0, 0, 106, 64, "BACK");
    auto* lbBj = new QLabel(this);
    lbBj->setGeometry(80, 0, 45, 65);
    lbBj->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_tabBackBj = Image(36, 0, 93, 34);
    m_tabBackBj->SetScaleMethod(1);
    m_tabBackBj->LoadImage_FromStdPicture(Solid(QSize(213, 29), QColor(0, 0, 0, 64)));
    m_tabBackBj->SetOpacity(0);
    m_tabBack = Skin(92, 2, 30, 30, "TABBACK");
    m_tabBack->SetOpacity(10);
    connect(m_tabBack, &PngImage::Click, this, [this](qint16 b) { TabBackClick(b); });
    connect(m_tabBack, &PngImage::MouseEnter, this, [this] { ReopenButtonLook(true); });
    connect(m_tabBack, &PngImage::MouseExit, this, [this] { ReopenButtonLook(false); });
    connect(m_tabBack, &PngImage::MouseDown, this, [this](qint16, qint16, float, float) {
        ReopenButtonLook(true);
        m_tabBackBj->FadeInOut(50);
    });
    connect(m_tabBack, &PngImage::MouseUp, this, [this](qint16, qint16, float, float) {
        m_tabBackBj->FadeInOut(0);
        ReopenButtonLook(false);
    });

    m_cmdAdd = Skin(340, 4, 22, 30, "ADD");
    m_cmdAdd->SetOpacity(60);
    connect(m_cmdAdd, &PngImage::Click, this, [this](qint16) {
        m_fWeb->OpenNewPage(QStringLiteral("about:startpage"));
    });

    m_cmdToolBj = Image(64, 34, 100, 30);
    m_cmdToolBj->SetScaleMethod(1);
    m_cmdToolBj->LoadImage_FromStdPicture(Solid(QSize(100, 30), Qt::white));
    m_cmdToolBj->SetOpacity(0);

    m_urlBj = Image(130, 35, 2046, 28);
    m_urlBj->SetScaleMethod(1);
    m_urlBj->LoadImage_FromStdPicture(Solid(QSize(64, 28), Qt::white));
    m_urlBj->SetOpacity(50);
    m_imgPix = Image(130, 35, 200, 28);
    m_imgPix->SetScaleMethod(1);
    m_imgPix->LoadImage_FromStdPicture(Solid(QSize(64, 28), QColor(134, 186, 135)));
    m_imgPix->SetOpacity(0);

    const struct { int x, y, w, h; const char* skin; } tools[6] = {
        { 68, 33, 30, 30, "FORWARD" }, { 98, 33, 30, 30, "HOME" }, { 130, 33, 30, 30, nullptr },
        { 836, 33, 65, 29, "TOOLBOX" }, { 740, 33, 30, 30, nullptr }, { 712, 33, 30, 30, "PRIVACY" },
    };
    for (int i = 0; i < 6; ++i) {
        m_cmdTool[i] = tools[i].skin ? Skin(tools[i].x, tools[i].y, tools[i].w, tools[i].h, tools[i].skin)
                                     : Image(tools[i].x, tools[i].y, tools[i].w, tools[i].h);
        m_cmdTool[i]->SetOpacity(60);
    }
    m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), QStringLiteral("ADDFAV2"));
    m_cmdTool[2]->setToolTip(QStringLiteral("添加新的收藏"));
    m_cmdTool[4]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("REFRESH"));
    m_cmdTool[5]->hide();

    m_lbUrl = new QLabel(QString(17, QLatin1Char(' ')), this);
    QFont urlFont(QStringLiteral("Verdana"));
    urlFont.setPointSizeF(10.5);
    m_lbUrl->setFont(urlFont);
    TextColour(m_lbUrl, QColor(0x2B, 0x4A, 0x6B));
    m_lbUrl->setGeometry(160, 40, 85, 17);
    m_lbAppMsgNum = new QLabel(this);
    m_lbAppMsgNum->setGeometry(716, 10, 22, 17);

    Line(m_lineBj[0], m_lineColour)->setGeometry(0, 34, 900, 1);
    Line(m_lineBj[1], m_lineColour)->setGeometry(32, 63, 868, 1);
    Line(m_lineBj[2], m_lineColour)->setGeometry(256, 34, 900, 1);
    Line(m_lineBjH[0], m_lineColour)->setGeometry(129, 0, 1, 64);
    Line(m_lineBjH[1], QColor(234, 234, 234))->setGeometry(824, 34, 1, 30);
    // The back button's round tile lies over the lines that run into it.
    for (QWidget* line : { m_lineBj[0], m_lineBj[1], m_lineBj[2] })
        line->stackUnder(m_cmdBackBj);

    BuildWindowButtons();
    AddTabControls();
    m_strip[0].bj->SetOpacity(30);
    m_strip[0].fadeTarget = 30;
    m_tabs.SetCaption(0, TabModel::NewTabCaption);

    m_mFav = new lists::mFavorite(nullptr, this);
    m_mFav->setGeometry(0, 9999, 949, lists::mFavorite::kHeight);
    SyncStrip();
}

void frmPage::BuildWindowButtons()
{
    m_winCmdBj = Image(754, 0, 29, 34);
    m_winCmdBj->SetScaleMethod(1);
    m_winCmdBj->LoadImage_FromStdPicture(Solid(QSize(29, 34), QColor(255, 255, 255, 95)));
    m_winCmdBj->SetOpacity(0);
    const int lefts[4] = { 752, 776, 801, 728 };
    const char* skins[4] = { "MIN", nullptr, "CLOSE", "APPS" };
    for (int i = 0; i < 4; ++i) {
        PngImage* b = skins[i] ? Skin(lefts[i], 2, 30, 30, skins[i]) : Image(lefts[i], 2, 30, 30);
        m_winCmd[i] = b;
        b->SetOpacity(50);
        // A soft white glow lifts the glyphs off a theme's background picture.
        const int depth = i == 3 ? 4 : 6;
        b->SetShadowColor(0xFFFFFF);
        b->SetShadowDepth(depth);
        b->SetShadowOffsetX(-depth);
        b->SetShadowOffsetY(-depth);
        b->SetShadowOpacity(100);
        b->SetShadowEnabled(true);
        connect(b, &PngImage::MouseEnter, this, [this, i] { ShowWindowButtonHover(i); });
        connect(b, &PngImage::MouseExit, this, [this, i] {
            m_winCmd[i]->FadeInOut(50);
            m_winCmdBj->FadeInOut(0, 5);
        });
        connect(b, &PngImage::MouseDown, this, [this, i](qint16, qint16, float, float) {
            ShowWindowButtonHover(i);
            m_winCmdBj->SetShadowEnabled(true);
        });
        connect(b, &PngImage::MouseUp, this, [this, i](qint16, qint16, float, float) {
            m_winCmdBj->SetShadowEnabled(false);
            m_winCmd[i]->FadeInOut(50);
            m_winCmdBj->FadeInOut(0, 5);
        });
        connect(b, &PngImage::Click, this, [this, i](qint16 button) { WinCmdClick(i, button); });
    }
    m_winCmd[1]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("MAXSIZE"));
    m_winCmd[1]->setToolTip(QStringLiteral("最大化窗口"));
}

void frmPage::BuildShortcuts()
{
    // Window-wide, so that they also work while a web view holds the focus; a hidden form
    // (the welcome page is shown) takes none of them.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, action);
        return s;
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { m_fWeb->OpenNewPage(QStringLiteral("about:startpage")); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { CloseTab(m_tabs.CurrentTabIndex()); });
    // Enter answers the open panel; a text box of the panel that has the focus still gets its
    // Enter as well, as if the key had gone on to it.
    const auto enter = [this] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        m_mMenu->setOKCommand();
        if (edit && m_mMenu->isAncestorOf(edit))
            Q_EMIT edit->returnPressed();
    };
    m_enterKey = shortcut(QKeySequence(Qt::Key_Enter), enter);
    m_returnKey = shortcut(QKeySequence(Qt::Key_Return), enter);
    m_enterKey->setEnabled(false);
    m_returnKey->setEnabled(false);
}

void frmPage::WinCmdClick(int i, int button)
{
    switch (i) {
    case 0: Q_EMIT MinimiseRequested(); break;
    case 1: Q_EMIT MaximiseToggled(); break;
    case 2: Q_EMIT CloseRequested(); break;
    default:
        if (button == 1)
            OpenAppBox();
        else if (button == 2)
            OpenDwmBox();
    }
}

void frmPage::ShowWindowButtonHover(int i)
{
    m_winCmdBj->resize(30, m_winCmdBj->height());
    m_winCmd[i]->FadeInOut(100);
    m_winCmdBj->move(m_winCmd[i]->x(), m_winCmdBj->y());
    m_winCmdBj->FadeInOut(50, 5);
}

void frmPage::ReopenButtonLook(bool hover)
{
    const bool any = !m_tabs.ClosedUrls().isEmpty();
    if (hover) {
        m_tabBack->FadeInOut(any ? 50 : 20);
        m_tabBackBj->FadeInOut(10);
    } else {
        m_tabBack->FadeInOut(any ? 20 : 10);
        m_tabBackBj->FadeInOut(0, 5);
    }
}

void frmPage::AddTabControls()
{
    const int n = m_strip.size();
    TabControls t;
    t.bj = Image(130, 0, 206, 35);
    t.bj->SetScaleMethod(1);
    t.bj->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("BJ"));
    t.bj->SetOpacity(0);
    // The caption lets the mouse through to the tab background under it, so its presses,
    // clicks, double clicks and hovering are the tab's own.
    t.cap = new QLabel(this);
    t.cap->setAlignment(Qt::AlignCenter);
    t.cap->setGeometry(152, 9, 156, 17);
    t.cap->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextColour(t.cap, m_captionColour);
    t.close = Image(312, 2, 22, 30);
    t.close->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("CLOSE"));
    t.close->SetOpacity(n == 0 ? 10 : 20);
    t.ico = Image(136, 10, 16, 16);
    t.ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
    t.ico->SetOpacity(70);
    t.line = new QWidget(this);
    Fill(t.line, m_tabLineColour);
    t.line->setAttribute(Qt::WA_TransparentForMouseEvents);
    t.line->setGeometry(336, 0, 1, 35);
    m_strip.push_back(t);

    connect(t.bj, &PngImage::MouseDown, this, [this, n](qint16 button, qint16, float, float) { TabPress(n, button); });
    connect(t.bj, &PngImage::MouseUp, this, [this, n](qint16, qint16, float, float) { TabExitLook(n); });
    connect(t.bj, &PngImage::DblClick, this, [this](qint16) { TabDoubleClick(); });
    connect(t.bj, &PngImage::MouseEnter, this, [this, n] { TabEnterLook(n); });
    connect(t.bj, &PngImage::MouseExit, this, [this, n] { TabExitLook(n); });
    connect(t.close, &PngImage::MouseEnter, this, [this, n] {
        TabEnterLook(n);
        m_strip[n].close->FadeInOut(30);
    });
    connect(t.close, &PngImage::MouseExit, this, [this, n] {
        TabExitLook(n);
        m_strip[n].close->FadeInOut(20);
    });
    connect(t.close, &PngImage::MouseDown, this, [this, n](qint16, qint16, float, float) { m_strip[n].close->FadeInOut(50); });
    connect(t.close, &PngImage::MouseUp, this, [this, n](qint16, qint16, float, float) { m_strip[n].close->FadeInOut(10); });
    connect(t.close, &PngImage::Click, this, [this, n](qint16) { CloseTab(n); });
    connect(t.ico, &PngImage::Click, this, [this, n](qint16) {
        Q_EMIT ManagerMessage(QStringLiteral("成功"));
        TabPress(n, 1);
    });
}

void frmPage::RemoveLastTabControls()
{
    const TabControls t = m_strip.takeLast();
    for (QWidget* w : { static_cast<QWidget*>(t.bj), static_cast<QWidget*>(t.cap),
             static_cast<QWidget*>(t.close), static_cast<QWidget*>(t.ico), t.line })
        w->deleteLater();
}

void frmPage::FadeTab(int position, int opacity, int step)
{
    if (position < 0 || position >= m_strip.size())
        return;
    m_strip[position].fadeTarget = opacity;
    m_strip[position].bj->FadeInOut(opacity, step);
}

void frmPage::TabEnterLook(int position)
{
    FadeTab(position, position == m_tabs.CurrentTabIndex() ? 40 : 15, 1);
}

void frmPage::TabExitLook(int position)
{
    FadeTab(position, position == m_tabs.CurrentTabIndex() ? 30 : 0, 1);
}

void frmPage::TabPress(int position, int button)
{
    if (position >= m_tabs.Count())
        return;
    if (button == 1)
        SelectTab(position);
    else if (button == 4 && MiddleCloses(m_settings->ClosePageType))
        CloseTab(position);
    if (position < m_strip.size())
        TabEnterLook(position);
}

void frmPage::TabDoubleClick()
{
    // The first press of the double click has already selected the tab.
    if (DoubleClickCloses(m_settings->ClosePageType))
        CloseTab(m_tabs.CurrentTabIndex());
}

void frmPage::SyncStrip()
{
    while (m_strip.size() > m_tabs.Count())
        RemoveLastTabControls();
    for (int i = 0; i < m_strip.size(); ++i) {
        m_strip[i].cap->setText(m_tabs.Record(i).Caption);
        m_strip[i].bj->setToolTip(m_tabs.Record(i).Caption);  // icon-only tabs still name their page
        m_strip[i].bj->show();
        m_strip[i].line->show();
    }
    for (int i = 0; i < m_strip.size(); ++i) {
        // Compared with the last fade asked for, not the opacity: a tab deselected while it
        // still fades in must turn back.
        const int target = i == m_tabs.CurrentTabIndex() ? 30 : 0;
        if (m_strip[i].fadeTarget != target && !(target == 30 && m_strip[i].fadeTarget == 40)
            && !(target == 0 && m_strip[i].fadeTarget == 15 && m_strip[i].bj->isMouseOver()))
            FadeTab(i, target);
    }
    DofTabResize();
}

// What a selection shows besides the strip: the address, the icons, the page type.
void frmPage::ShowSelection()
{
    const int i = m_tabs.CurrentTabIndex();
    const TabRecord& r = m_tabs.Record(i);
    m_cmdTool[4]->LoadImage_FromResource(QStringLiteral("PAGE"), QStringLiteral("REFRESH"));
    m_pageLoading = false;
    const QString lower = r.URL.toLower();
    m_lbUrl->setText(lower == QLatin1String("about:startpage") || lower.isEmpty() ? AddressPlaceholder : r.URL);
    if (i < m_strip.size())
        m_strip[i].ico->setVisible(r.Caption != TabModel::NewTabCaption);
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
    m_mMenu->ToolSetSearchType();
    DecidePageType(r.URL);
    mDecideSearchType(i, r.Caption);
    m_timPagePixUI->setEnabled(false);
    m_imgPix->FadeInOut(0);
}

void frmPage::OnPageReport(int pageIndex, const QString& url, const QString& title)
{
    // Internal addresses read as the address bar shows them.
    QString address = url == QLatin1String("about:startpage") ? AddressPlaceholder
        : url == QLatin1String("about:blank")                 ? QString()
                                                               : url;
    address.remove(QLatin1String("about:"));
    QString caption = title == QLatin1String("about:startpage") ? TabModel::NewTabCaption
        : title == QLatin1String("about:blank")                 ? QStringLiteral("空白页")
                                                                 : title;
    if (caption != QLatin1String("about:vtclose"))
        caption.remove(QLatin1String("about:"));
    const int current = m_tabs.CurrentTabIndex();
    for (int i = 0; i < m_tabs.Count(); ++i) {
        if (m_tabs.Record(i).PageIndex != pageIndex)
            continue;
        m_tabs.SetCaption(i, caption);
        m_tabs.SetUrl(i, address);
        if (i == current)
            DecidePageType(address);
    }
    SyncStrip();
    if (m_tabs.Record(current).PageIndex == pageIndex) {
        const QString shown = m_tabs.Record(current).URL;
        m_lbUrl->setText(shown.isEmpty() ? AddressPlaceholder : shown);
        DecidePageType(shown);
        mDecideSearchType(current, m_tabs.Record(current).Caption);
    }
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
    Q_EMIT PageFinished(caption, address);
}

void frmPage::OnQuickTitle(int pageIndex, const QString& title)
{
    QString caption = title == QLatin1String("about:startpage") ? TabModel::NewTabCaption : title;
    if (caption != QLatin1String("about:vtclose"))
        caption.remove(QLatin1String("about:"));
    for (int i = 0; i < m_tabs.Count(); ++i) {
        if (m_tabs.Record(i).PageIndex != pageIndex)
            continue;
        m_tabs.SetCaption(i, caption);
        mDecideSearchType(i, caption);
    }
    SyncStrip();
}

void frmPage::OpenPendingUrl()
{
    // The page that has slid in opens its address; a page whose slide was cut short by the
    // next new tab opens its own too, where it stands.
    const int current = m_fWeb->CurrentPageIndex();
    const QString url = m_tabs.TakePendingUrl(current);
    if (!url.isEmpty())
        m_fWeb->OpenUrl(url);
    for (int index : m_tabs.PendingPages()) {
        if (m_fWeb->Page(index))
            m_fWeb->OpenUrl(m_tabs.TakePendingUrl(index), static_cast<qint16>(index));
    }
}

QPixmap frmPage::Snapshot()
{
    return grab();
}

bool frmPage::Unload(const CloseDecision::Situation& situation, CloseDecision::Action* taken)
{
    using Action = CloseDecision::Action;
    const Action action = m_exit.Decide(situation);
    if (taken)
        *taken = action;
    switch (action) {
    case Action::LetGo:
        return false;
    case Action::FadeOut:
        Q_EMIT FadeOutRequested();
        return true;
    case Action::AskDownloads:
    case Action::AskExit: {
        const CloseDecision::Box& box =
            action == Action::AskDownloads ? CloseDecision::DownloadsBox : CloseDecision::ExitBox;
        m_mMenu->aShowMsgBox(Snapshot(), box.title, box.text, true, box.flag);
        return true;
    }
    case Action::Stay:
        return true;
    }
    return true;
}

void frmPage::SetFrameWidthTwips(int twips)
{
    m_frameWidthTwips = twips;
    DofTabResize();
}

void frmPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DofPageResize();
    DofTabResize();
}

void frmPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A restored window is not a new showing of the page.
    if (!event->spontaneous())
        Activate();
}

void frmPage::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    Q_EMIT DragRequested();
}

void frmPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    WinCmdClick(1, 1);
}

void frmPage::Activate()
{
    DoLoadTheme();
    m_settings->CurrentPageName = QStringLiteral("frmpage");
    m_exit.SetExitChooseZero();
    if (m_managerRunning && !m_managerRunning()) {
        m_mMenu->aShowMsgBox(Snapshot(), QStringLiteral("警告"),
            QStringLiteral("无法连接到星澜浏览器管理器，部分功能可能运行不正常，请检查您的安全软件拦截列表或者重新安装星澜浏览器！"));
        // A manager that cannot be started is not reported; the next activation asks again.
        platform::StartProgram(platform::AppPath() + ManagerProgram, {}, platform::AppPath());
    }
    if (m_showSettingTipPending) {
        m_settingYanChi->SetOpacity(100);
        m_settingYanChi->FadeInOut(0);
        m_showSettingTipPending = false;
    }
    update();
}

void frmPage::DofPageResize()
{
    const int W = width();
    const int H = height();
    m_lineBj[0]->setGeometry(0, 34, W, 1);
    m_lineBj[1]->setGeometry(32, 63, std::max(0, W - 32), 1);
    m_urlBj->resize(W - m_cmdTool[3]->width() - m_urlBj->x() - 2, m_urlBj->height());
    m_cmdTool[3]->move(W - m_cmdTool[3]->width() - 1, m_cmdTool[3]->y());
    m_cmdTool[4]->move(m_urlBj->x() + m_urlBj->width() - m_cmdTool[4]->width() - 1, m_cmdTool[4]->y());
    m_cmdTool[5]->move(m_cmdTool[4]->x() - m_cmdTool[5]->width() + 3, m_cmdTool[5]->y());
    m_lineBjH[1]->move(m_urlBj->x() + m_urlBj->width(), m_lineBjH[1]->y());
    m_winCmd[2]->move(W - m_winCmd[2]->width() + 1, 2);
    m_winCmd[1]->move(m_winCmd[2]->x() - 24, 2);
    m_winCmd[0]->move(m_winCmd[2]->x() - 50, 2);
    m_winCmd[3]->move(m_winCmd[0]->x() - 24, 2);
    m_lbAppMsgNum->move(m_winCmd[3]->x() - 12, m_lbAppMsgNum->y());
    const QString align = m_settings->BackPicAlign;
    if (align == QLatin1String("left"))
        m_imgBj->move(0, 0);
    else if (align == QLatin1String("center"))
        m_imgBj->move(W / 2 - m_imgBj->width() / 2, 0);
    else
        m_imgBj->move(W - m_imgBj->width(), 0);
    const int fav = FavBarShown() ? m_mFav->height() : 0;
    m_fWebHeight = H - m_fWeb->y() - fav;
    m_fWeb->setGeometry(m_fWeb->x(), m_fWeb->y(), W - m_fWeb->x(), std::max(0, H - m_fWeb->y() - fav));
    if (m_urlBj->width() < m_imgPix->width()) {
        m_imgPix->resize(1, m_imgPix->height());
        m_progressTarget = 1;
    }
    if (m_mMenu && m_mMenu->isVisible())
        m_mMenu->HideControl();
    m_timFavSH.stop();
    m_favTop = FavBarShown() ? H - m_mFav->height() : H;
    m_mFav->setGeometry(0, static_cast<int>(m_favTop), W, m_mFav->height());
    if (FavBarShown())
        m_mFav->show();
    m_lbUrl->resize(m_urlBj->width() - 60, m_lbUrl->height());
}

void frmPage::DofTabResize()
{
    const int twips = m_frameWidthTwips > 0 ? m_frameWidthTwips : width() * 15;
    const TabStripPlaces places = TabStripLayout::Lay(twips, m_tabs.Captions());
    for (int i = 0; i < places.tabs.size() && i < m_strip.size(); ++i) {
        const TabPlace& p = places.tabs[i];
        TabControls& t = m_strip[i];
        const int left = RoundHalfEven(p.left);
        const int right = RoundHalfEven(p.left + p.width);
        t.bj->setGeometry(left, 0, right - left, 35);
        t.cap->setGeometry(RoundHalfEven(p.captionLeft), 9, std::max(0, RoundHalfEven(p.captionWidth)), 17);
        t.ico->move(RoundHalfEven(p.iconLeft), 10);
        t.close->move(right - t.close->width() - 2, 2);
        t.line->move(right - 1, 0);
        t.cap->setVisible(p.captionVisible);
        t.close->setVisible(p.closeVisible);
        t.ico->setVisible(p.iconVisible);
        t.cap->raise();
    }
    m_lineBj[2]->setGeometry(0, 34, places.underlineEnd, 1);
    m_cmdAdd->move(RoundHalfEven(places.addLeft), m_cmdAdd->y());
}

void frmPage::DoLoadTheme()
{
    const QString theme = m_settings->Theme;
    const bool builtIn = IsBuiltInTheme(theme);
    const QString folder = builtIn ? shell::ThemeFolderPath(QStringLiteral("默认蓝雅"))
                                   : (IsSafeThemeName(theme) ? shell::ThemeFolderPath(theme) : QString());
    const QString picture = folder.isEmpty() ? QString() : folder + QStringLiteral("backpicture.jpg");
    QPixmap pix;
    if (!picture.isEmpty() && QFileInfo::exists(picture))
        pix.load(picture);
    if (!pix.isNull()) {
        m_imgBj->setPixmap(pix);
        m_imgBj->resize(pix.size());
        if (builtIn) {
            m_lineColour = QColor(231, 231, 231);
            m_captionColour = Qt::black;
            Fill(this, Qt::white);
        } else {
            m_lineColour = FromBgr(shell::GetWebPageLineColor(theme));
            m_captionColour = FromBgr(shell::GetWebPageFontColor(theme));
            Fill(this, FromBgr(shell::GetWebPageBackColor(theme)));
        }
        m_tabLineColour = m_lineColour;
        for (QWidget* line : { m_lineBj[0], m_lineBj[1], m_lineBj[2], m_lineBjH[0], m_lineBjH[1] })
            Fill(line, m_lineColour);
        // Every tab's separator and caption, so that tabs beyond the third match too.
        for (const TabControls& t : m_strip) {
            Fill(t.line, m_lineColour);
            TextColour(t.cap, m_captionColour);
        }
    }
    const QString align = builtIn ? QStringLiteral("right") : (IsSafeThemeName(theme) ? shell::GetBackPicAlign(theme) : QString());
    m_fWeb->DoWebZephLoadTheme();
    // The pages apply the theme too; the form's own reading decides where its picture goes.
    m_settings->BackPicAlign = align;
    update();
    DofPageResize();
    DofTabResize();
    Q_EMIT ThemeApplied();
}

void frmPage::ProgressTick()
{
    const mainwindow::ProgressTick tick = ProgressStep(m_imgPix->width(), m_progressTarget);
    m_imgPix->resize(std::max(1, tick.width), m_imgPix->height());
    if (tick.stop)
        m_timPagePixUI->setEnabled(false);
}

void frmPage::SlideFavBar(bool show)
{
    m_mFav->show();
    m_mFav->raise();
    m_favBarTarget = show ? ClientHeight() - m_mFav->height() : ClientHeight();
    m_favTop = m_mFav->y();
    m_fWebHeight = m_fWeb->height();
    m_timFavSH.start();
}

void frmPage::FavBarTick()
{
    const mainwindow::FavBarTick tick = FavBarStep(m_favTop, m_favBarTarget);
    m_favTop = tick.top;
    if (tick.done) {
        m_mFav->move(0, m_favBarTarget);
        m_settings->ShowFav = m_favBarTarget == ClientHeight() - m_mFav->height() ? shell::Settings::On : shell::Settings::Off;
        m_timFavSH.stop();
        m_settings->SaveSettings();
        DofPageResize();
        DofTabResize();
        return;
    }
    m_fWebHeight += tick.step;
    m_mFav->move(0, RoundHalfEven(m_favTop));
    m_fWeb->resize(m_fWeb->width(), std::max(0, RoundHalfEven(m_fWebHeight)));
}

void frmPage::SelectTab(int position)
{
    if (position < 0 || position >= m_tabs.Count())
        return;
    m_tabs.Select(position);
    SyncStrip();
    ShowSelection();
}

void frmPage::DecidePageType(const QString& url)
{
    if (url.startsWith(QLatin1String("https://"))) {
        m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), QStringLiteral("HTTPS"));
        m_cmdTool[2]->setToolTip(QStringLiteral("您与该网站建立的是加密连接"));
        m_pageTypeTag = QStringLiteral("https");
        return;
    }
    m_cmdTool[2]->setToolTip(QStringLiteral("添加新的收藏"));
    ShowFavCmd();
    m_pageTypeTag.clear();
}

void frmPage::mDecideSearchType(int position, const QString& title)
{
    if (position < 0 || position >= m_tabs.Count())
        return;
    PngImage* ico = m_strip.value(position).ico;
    if (m_settings->SearchPage != shell::Settings::On) {
        if (ico)
            ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
        return;
    }
    const SearchEngineMatch match = MatchSearchTitle(title);
    const bool current = position == m_tabs.CurrentTabIndex();
    if (match.suffix.isEmpty()) {
        if (ico)
            ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("ICO"));
        if (current) {
            ShowFavCmd();
            m_pageTypeTag.clear();
        }
        return;
    }
    QString words = title;
    words.remove(match.suffix);
    m_tabs.SetUrl(position, words);
    if (ico)
        ico->LoadImage_FromResource(QStringLiteral("TABBUTTON"), QStringLiteral("QICO"));
    if (current) {
        m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("SEARCHICON"), match.logo);
        m_cmdTool[2]->setToolTip(QStringLiteral("切换搜索引擎"));
        m_pageTypeTag = QStringLiteral("search");
        m_searchEngineKey = match.key;
        if (!words.isEmpty())
            m_lbUrl->setText(words);
    }
}

void frmPage::SetFavouriteUrls(const QStringList& favUrls)
{
    m_favUrls = favUrls;
}

QStringList frmPage::FavouriteUrls() const
{
    return m_data ? m_data->Fav().Urls() : m_favUrls;
}

void frmPage::ShowFavCmd()
{
    const bool favourite = IsFavouriteUrl(m_tabs.Record(m_tabs.CurrentTabIndex()).URL, FavouriteUrls());
    m_cmdTool[2]->LoadImage_FromResource(QStringLiteral("CMDFAV"), favourite ? QStringLiteral("ADDFAV") : QStringLiteral("ADDFAV2"));
    m_cmdTool[2]->setToolTip(favourite ? QStringLiteral("编辑这个收藏") : QStringLiteral("添加新的收藏"));
}

void frmPage::aOpenURL(const QString& url)
{
    const QString address = IsSearchWords(url) ? SearchAddress(url, m_settings->SearchUrl) : url;
    const QString shown = m_lbUrl->text();
    if (shown == AddressPlaceholder || shown.isEmpty()) {
        const int i = m_tabs.CurrentTabIndex();
        m_tabs.SetUrl(i, url);
        DecidePageType(url);
        m_lbUrl->setText(url);
        m_tabs.SetCaption(i, url);
        SyncStrip();
        m_fWeb->OpenUrl(address);
        return;
    }
    m_fWeb->OpenNewPage(address);
}

void frmPage::OpenDwmBox()
{
    m_mMenu->aShowDownload(Snapshot());
}

void frmPage::OpenAppBox()
{
    m_mMenu->aShowAppBox(Snapshot());
}

void frmPage::OpenHisBox()
{
    m_mMenu->aShowHistory(Snapshot());
}

void frmPage::AppAddNewFav(const QString& iUrl, const QString& iTitle)
{
    m_mMenu->aShowAddFav(Snapshot(), iTitle, iUrl);
}

void frmPage::ShowProperty(const QString& spTitle, const QString& spUrl)
{
    m_mMenu->aShowPagePPg(Snapshot(), spTitle, spUrl);
}

void frmPage::ShowMessageBox(const QString& mTitle, const QString& mText)
{
    if (m_settings->CurrentPageName != QLatin1String("frmpage"))
        return;
    m_mMenu->aShowMsgBox(Snapshot(), mTitle, mText);
}

void frmPage::MsgUpdateFinish()
{
    m_mMenu->aShowMsgBox(Snapshot(), QStringLiteral("有新版本发布"),
        QStringLiteral("星澜浏览器会在您下次启动时更新到最新的版本，如需关闭自动更新请进入浏览器设置。"));
}

void frmPage::CloseTab(int position)
{
    if (position < 0 || position >= m_tabs.Count())
        return;
    m_tabs.Close(position);
    m_tabBack->FadeInOut(m_tabs.ClosedUrls().isEmpty() ? 10 : 20);
    SyncStrip();
    ShowSelection();
}

void frmPage::CloseAllPage()
{
    m_tabs.CloseAll();
    SyncStrip();
    ShowSelection();
}

QMenu* frmPage::ClosedPagesMenu()
{
    delete m_closedMenu;
    if (m_tabs.ClosedCaptions().isEmpty())
        return nullptr;
    m_closedMenu = new QMenu(QStringLiteral("最近关闭"), this);
    const QStringList captions = m_tabs.ClosedCaptions();
    for (int k = 0; k < captions.size(); ++k) {
        connect(m_closedMenu->addAction(captions.at(k)), &QAction::triggered, this, [this, k] {
            const QString url = m_tabs.TakeClosed(k);
            if (m_tabs.ClosedUrls().isEmpty())
                m_tabBack->FadeInOut(10);
            if (!url.isEmpty())
                aOpenURL(url);
        });
    }
    return m_closedMenu;
}

void frmPage::TabBackClick(int button)
{
    QMenu* menu = ClosedPagesMenu();
    if (button == 2) {
        if (menu)
            menu->popup(mapToGlobal(QPoint(m_tabBack->x(), m_tabBack->y() + m_tabBack->height())));
        return;
    }
    if (button != 1)
        return;
    const QString url = m_tabs.TakeClosed();
    if (url.isEmpty())
        return;
    if (m_tabs.ClosedUrls().isEmpty())
        m_tabBack->FadeInOut(10);
    aOpenURL(url);
}

void frmPage::ChangePage(int pageIndex, int direction, const QString& url)
{
    m_fWeb->ChangePage(static_cast<qint16>(pageIndex), static_cast<qint16>(direction), url);
}

void frmPage::OpenUrl(const QString& url, int pageIndex)
{
    m_fWeb->OpenUrl(url, static_cast<qint16>(pageIndex));
}

void frmPage::LoadNewIndex(int pageIndex)
{
    m_fWeb->LoadNewIndex(static_cast<qint16>(pageIndex));
}

void frmPage::Zoom(int percent, int pageIndex)
{
    m_fWeb->zWebZoom(static_cast<qint16>(percent), static_cast<qint16>(pageIndex));
}

void frmPage::ShowWelcomePage()
{
    Q_EMIT WelcomePageRequested();
}

} // namespace mainwindow
