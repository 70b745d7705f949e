#include "mainwindow/form/frmPage.h"


#include "controls/capture/mScreenshot.h"
#include "controls/common/SkinCommon.h"
#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "lists/favorites/mFavorite.h"
#include "mainwindow/form/Easing.h"
#include "mainwindow/form/FormLooks.h"
#include "mainwindow/tabs/TabStripLayout.h"
#include "pageview/PageDialogGate.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/nMenu.h"
#include "platform/AppPath.h"
#include "platform/InstallName.h"
#include "platform/TextFile.h"
#include "platform/process/ProcessList.h"
#include "shell/Settings.h"
#include "shell/ThemeFiles.h"
#include "shell/ThemePicture.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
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

const QString ManagerProgram = QStringLiteral("VeltranaManager");

// Solid fills stored with the form (plates, the address field, the progress strip).
QImage Solid(QSize size, const QColor& colour)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

// Theme colours are 0x00BBGGRR.
QColor FromBgr(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

bool IsBuiltInTheme(const QString& theme)
{
    return shell::IsDefaultTheme(theme);
}

} // namespace

frmPage::frmPage(pageview::mWB* fWeb, QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_clock(clock)
    , m_ownSettings(std::make_unique<shell::Settings>())
    , m_settings(m_ownSettings.get())
    // The manager of this program folder: another installation's does not serve this browser.
    , m_managerRunning([] { return !platform::ProcessIdsOfProgramAt(platform::AppPath() + ManagerProgram).isEmpty(); })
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
            const int position = m_tabs.NewPage(index, url, type, zoom);
            while (m_strip.size() < m_tabs.Count())
                AddTabControls();
            if (m_tabs.Count() > before) {
                // The tabs right of an inserted one moved along: their icons follow their pages.
                for (int i = position + 1; i < m_tabs.Count(); ++i)
                    mDecideSearchType(i, m_tabs.Record(i).Caption);
                SyncStrip();
                if (m_tabs.Record(m_tabs.CurrentTabIndex()).PageIndex != selectedPage)
                    ShowSelection();
            }
            // The new tab's address is opened at once, also while its slide runs: the engine
            // fetches the page meanwhile, and the slide's strip covers the page view until the
            // slide has ended and shows it (without a slide it is shown at once).
            OpenPendingUrl();
        });
    connect(m_fWeb, &pageview::mWB::ChangeUIFinish, this, [this] {
        OpenPendingUrl();
        // The slide is over: the tab on view rests at its quiet look.
        FadeTab(m_tabs.CurrentTabIndex(), 20);
    });
    connect(m_fWeb, &pageview::mWB::UrlATitleChange, this,
        [this](qint16 pageIndex, const QString& url, const QString& title) { OnPageReport(pageIndex, url, title); });
    connect(m_fWeb, &pageview::mWB::QuickTitleChange, this,
        [this](qint16 pageIndex, const QString& title) { OnQuickTitle(pageIndex, title); });

    // The cards are built once the window is on the screen, or when one is first needed.
    m_mMenu = new panels::nMenu(this, clock, panels::nMenu::Build::OnFirstNeed);
    m_mMenu->hide();
    // The dialogs' veil covers the page view, not the strip and the tool bar above it.
    m_mMenu->NewDownload().SetPageTop(m_fWeb->y());
    // No card and no page dialog keeps the person in: the window's close, and the close of the
    // tab whose page asks, stay in reach; Ctrl+W in a page's dialog closes that page's tab.
    m_mMenu->SetWayOut([this](const QPoint& at) { return IsWayOut(at); });
    pageview::PageDialogGate::SetCloseHook([form = QPointer<frmPage>(this)](QWidget* view) {
        if (!form)
            return;
        for (int i = 0; i < form->m_tabs.Count(); ++i) {
            if (pageview::mWN* page = form->TabPage(i); page && page->isAncestorOf(view)) {
                form->CloseTab(i);
                return;
            }
        }
    });
    connect(m_mMenu, &panels::nMenu::MsgBoxChoose, this, [this](bool ok, const QString& flag) {
        // Only 确定 lets what waits for the box follow it.
        if (const auto then = m_afterConfirmed.take(flag); then && ok)
            then();
        if (flag != CloseDecision::DownloadsBox.flag && flag != CloseDecision::ExitBox.flag)
            return;
        m_exit.Answer(flag, ok);
        Q_EMIT CloseRequested(); // the decision runs again with the answer
    });
    connect(m_mMenu, &panels::nMenu::MsgBoxAnswered, this, [this](bool ok, const QString& flag) {
        if (ok && (flag == CloseDecision::DownloadsBox.flag || flag == CloseDecision::ExitBox.flag))
            Q_EMIT EndConfirmed();
    });
    connect(m_mMenu, &panels::nMenu::ChangeSize, this, [this] {
        m_mMenu->setGeometry(0, 0, width(), height());
    });
    connect(m_mMenu, &panels::nMenu::ChangeVisible, this, [this](bool shown) {
        // Closing a panel gives the keys back to the page (which a store question held off).
        if (!shown)
            m_fWeb->setEnabled(true);
        if (!shown && m_mMenu->isVisible())
            m_fWeb->SetNowpageFocus();
        m_mMenu->setVisible(shown);
        if (shown)
            m_mMenu->raise();
        // Enter belongs to the open panel's default button, and to the page otherwise.
        m_enterKey->setEnabled(shown);
        m_returnKey->setEnabled(shown);
    });
    BuildRouting();
    ShowSelection();
}

frmPage::~frmPage() = default;

void frmPage::SetSettings(shell::Settings* settings)
{
    m_settings = settings ? settings : m_ownSettings.get();
    DofPageResize();
    DofTabResize();
}

namespace {

// The configuration form's closed-pages lists: the tabs record their closes there, so that the
// data window and the closed-page menu show the same list the reopen button takes from.
class SharedClosedPages : public ClosedPages
{
public:
    explicit SharedClosedPages(shell::PairedList& list)
        : m_list(list)
    {
    }
    QStringList Captions() const override { return m_list.Names(); }
    QStringList Urls() const override { return m_list.Urls(); }
    void Append(const QString& caption, const QString& url) override { m_list.Append(caption, url); }
    void RemoveAt(int k) override { m_list.RemoveAt(k); }

private:
    shell::PairedList& m_list;
};

} // namespace

void frmPage::SetBrowsingData(shell::BrowsingData* data)
{
    m_data = data;
    m_mFav->SetData(data);
    m_tabs.SetClosedPages(nullptr);
    m_sharedClosed.reset();
    if (data) {
        m_sharedClosed = std::make_unique<SharedClosedPages>(data->LstClose());
        m_tabs.SetClosedPages(m_sharedClosed.get());
        m_mFav->AddFavorites();
        // The history takes no page while the privacy badge shows.
        data->SetPrivacyMode([form = QPointer<frmPage>(this)] { return form && form->PrivacyMode(); });
    }
    ShowFavCmd();
}

void frmPage::FinishStartUp()
{
    m_mMenu->BuildCards();
    m_mFav->FinishMeasuring();
}

bool frmPage::PrivacyMode() const
{
    return !m_cmdTool[5]->isHidden();
}

void frmPage::SetPrivacyMode(bool on)
{
    if (on == PrivacyMode())
        return;
    m_cmdTool[5]->setVisible(on);
    m_tabs.SetRecordClosed(!on);
    Q_EMIT PrivacyModeChanged(on);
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

// Notes a press of a mouse button or a key on the window of `form`, from its making on.
class frmPage::InputWatch : public QObject
{
public:
    explicit InputWatch(QWidget* form)
        : QObject(form)
        , m_form(form)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!m_seen && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
            && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_form->window())
            m_seen = true;
        return false;
    }

private:
    QWidget* m_form;
    bool m_seen = false;
};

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

    m_mSC = new controls::mScreenshot(this);
    m_mSC->setObjectName(QStringLiteral("mSC"));
    m_mSC->hide();

    m_settingYanChi = Image(956, 104, 16, 16);
    m_settingYanChi->LoadImage_FromStdPicture(Solid(QSize(16, 16), Qt::transparent));
    m_settingYanChi->SetOpacity(0);
    m_settingYanChi->stackUnder(m_fWeb);
    connect(m_settingYanChi, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity != 0)
            return;
        // A person who has pressed or typed in the window by the time the tip would come is
        // already at work (a click on the address bar opens the address box): the tip would close
        // what that opened and leave the keys to the page. Asked when it comes, also after a box.
        m_mMenu->ShowWhenFree([this] {
            const bool atWork = m_settingTipWatch && m_settingTipWatch->Seen();
            delete m_settingTipWatch;
            if (!atWork)
                m_mMenu->aShowSettingTip(Snapshot());
        }, 0, panels::Opening::SettingTip);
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
    // The address text reaches under the privacy badge and the refresh button at the right end
    // of the field: they lie over it and take their own clicks.
    m_cmdTool[5]->raise();
    m_cmdTool[4]->raise();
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
    m_mFav->LeaveMeasuringToLater(true); // until FinishStartUp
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
    // The key itself goes on, so that a box that reads its keys (the address box) sees it.
    const auto enter = [this](Qt::Key key) {
        QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        m_mMenu->setOKCommand();
        if (edit && m_mMenu->isAncestorOf(edit)) {
            // Without the form's own Enter keys meanwhile: they would take the key again.
            const bool enterOn = m_enterKey->isEnabled(), returnOn = m_returnKey->isEnabled();
            m_enterKey->setEnabled(false);
            m_returnKey->setEnabled(false);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(edit, &press);
            const bool shown = m_mMenu->isVisible();
            m_enterKey->setEnabled(enterOn && shown);
            m_returnKey->setEnabled(returnOn && shown);
        }
    };
    m_enterKey = shortcut(QKeySequence(Qt::Key_Enter), [enter] { enter(Qt::Key_Enter); });
    m_returnKey = shortcut(QKeySequence(Qt::Key_Return), [enter] { enter(Qt::Key_Return); });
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
        else if (button == 2 && !m_mMenu->Shown(QStringLiteral("Dwn_Bj")))
            OpenDwmBox(); // while the panel stands, its opener's click has closed it: it stays closed
    }
}

void frmPage::ShowWindowButtonHover(int i)
{
    m_winCmdBj->resize(30, m_winCmdBj->height());
    m_winCmd[i]->FadeInOut(100);
    m_winCmdBj->move(m_winCmd[i]->x(), m_winCmdBj->y());
    m_winCmdBj->FadeInOut(50, 5);
}

bool frmPage::IsWayOut(const QPoint& at) const
{
    const auto over = [&](const QWidget* control) {
        return control && control->isVisible() && control->geometry().contains(control->parentWidget()->mapFrom(this, at));
    };
    if (over(m_winCmd[2]))
        return true;
    const panels::PageKey asking = m_mMenu->StandsFor();
    for (int i = 0; asking != 0 && i < m_tabs.Count() && i < m_strip.size(); ++i)
        if (panels::KeyOf(TabPage(i)) == asking && over(m_strip[i].close))
            return true;
    return false;
}

void frmPage::AnswerNoToAll()
{
    m_mMenu->AnswerNoToAll();
    pageview::PageDialogGate::DismissAll();
}

QPixmap frmPage::Snapshot()
{
    return m_mSC->aCutScreenshot(this, 0, 0, width(), height());
}

void frmPage::AfterSlide(std::function<void()> then)
{
    if (!m_fWeb->Sliding()) {
        then();
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_fWeb, &pageview::mWB::ChangeUIFinish, this, [once, then = std::move(then)] {
        QObject::disconnect(*once);
        then();
    });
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
        delete m_settingTipWatch;
        m_settingTipWatch = new InputWatch(this);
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

void frmPage::DoLoadTheme()
{
    const QString theme = m_settings->Theme;
    const bool builtIn = IsBuiltInTheme(theme);
    const QString folder = builtIn ? shell::ThemeFolderPath(QStringLiteral("默认蓝雅"))
                                   : (platform::IsInstallName(theme) ? shell::ThemeFolderPath(theme) : QString());
    const QString picture = folder.isEmpty() ? QString() : folder + QStringLiteral("backpicture.jpg");
    QImage pix;
    // Only a regular file is read: a pipe in the picture's place would keep the start waiting.
    QFile file;
    if (!picture.isEmpty() && platform::OpenRegularFile(file, picture))
        pix.loadFromData(file.readAll());
    const QString align = builtIn ? QStringLiteral("right") : (platform::IsInstallName(theme) ? shell::GetBackPicAlign(theme) : QString());
    if (!pix.isNull()) {
        m_themePicture = pix;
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
    // The picture's sides that meet the form's colour melt into it: no seam where it ends.
    if (!m_themePicture.isNull())
        m_imgBj->setPixmap(QPixmap::fromImage(shell::MeltedThemePicture(m_themePicture, align)));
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
    m_mMenu->ShowWhenFree([this, mTitle, mText] { m_mMenu->aShowMsgBox(Snapshot(), mTitle, mText); });
}

void frmPage::ShowMessageBox(const QString& mTitle, const QString& mText, std::function<void()> confirmed)
{
    if (m_settings->CurrentPageName != QLatin1String("frmpage"))
        return;
    const QString flag = QStringLiteral("confirmed-%1").arg(++m_confirmedBoxes);
    m_afterConfirmed.insert(flag, std::move(confirmed));
    m_mMenu->ShowWhenFree([this, mTitle, mText, flag] { m_mMenu->aShowMsgBox(Snapshot(), mTitle, mText, false, flag); });
}

void frmPage::MsgUpdateFinish()
{
    m_mMenu->ShowWhenFree([this] {
        m_mMenu->aShowMsgBox(Snapshot(), QStringLiteral("有新版本发布"),
            QStringLiteral("星澜浏览器会在您下次启动时更新到最新的版本，如需关闭自动更新请进入浏览器设置。"));
    });
}

QColor frmPage::BackgroundColour() const
{
    return palette().color(QPalette::Window);
}

} // namespace mainwindow
