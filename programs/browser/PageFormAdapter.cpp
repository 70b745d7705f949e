#include "programs/browser/PageFormAdapter.h"

#include "imaging/control/PngImage.h"
#include "mainwindow/form/SearchRule.h"
#include "mainwindow/form/frmPage.h"
#include "pageview/PageDialogGate.h"
#include "pageview/mWB.h"
#include "panels/layer/nMenu.h"
#include "programs/browser/PageContainerAdapter.h"
#include "shell/Settings.h"
#include "shell/frame/frmMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace shell {

using mainwindow::TabRecord;

namespace {

const QLatin1String kPageForm("frmpage");

// Addresses a tab holds while it shows nothing of its own.
bool IsEmptyTabAddress(const QString& url)
{
    return url.isEmpty() || url == mainwindow::TabModel::EmptyAddress || url == QLatin1String("about:startpage")
        || url == QLatin1String("about:blank") || url == QLatin1String("about:vtclose");
}

} // namespace

PageFormAdapter::PageFormAdapter(
    mainwindow::frmPage& form, frmMain& frame, Settings& settings, PageContainerAdapter& pages, QObject* parent)
    : QObject(parent)
    , m_form(form)
    , m_frame(frame)
    , m_settings(settings)
    , m_pages(pages)
{
    using mainwindow::frmPage;
    m_pages.LeaveNewPagesToPageForm();
    m_form.hide();
    m_form.installEventFilter(this);
    connect(&m_form, &frmPage::MinimiseRequested, &m_frame, &frmMain::Minimise);
    connect(&m_form, &frmPage::DragRequested, &m_frame, &frmMain::Drag);
    connect(&m_form, &frmPage::MaximiseToggled, &m_frame, &frmMain::ToggleMaximised);
    // Unloading the main frame runs the close decision (the form's close below).
    connect(&m_form, &frmPage::CloseRequested, &m_frame, [this] { m_frame.close(); });
    connect(&m_form, &frmPage::FadeOutRequested, &m_frame, [this] {
        m_settings.MainWindowClosed = true;
        m_frame.UnloadFrmmain();
    });
    connect(&m_form, &frmPage::SettingsPageRequested, &m_frame,
        [this] { m_frame.ChangePage(QStringLiteral("frmoption")); });
    connect(&m_form, &frmPage::WelcomePageRequested, &m_frame,
        [this] { m_frame.ChangePage(QStringLiteral("frmwelpage")); });
    connect(&m_form, &frmPage::NavigationPageRequested, this, &PageFormAdapter::ShowWelcomeNavigation);
}

PageFormAdapter::~PageFormAdapter()
{
    m_form.removeEventFilter(this);
}

void PageFormAdapter::aOpenURL(const QString& url)
{
    // What the user asked for is shown: the page form comes into view first, then the form's
    // own rule decides the tab.
    ShowPage();
    m_form.aOpenURL(url);
}

void PageFormAdapter::ShowWelcomeNavigation()
{
    if (m_welcomeShowNav)
        m_welcomeShowNav();
    m_frame.ChangePage(QStringLiteral("frmwelpage"));
}

void PageFormAdapter::SetExitChooseZero()
{
    m_form.ExitDecision().SetExitChooseZero();
}

void PageFormAdapter::DoLoadTheme()
{
    m_form.DoLoadTheme();
}

void PageFormAdapter::ShowMessageBox(const QString& title, const QString& text)
{
    if (m_settings.CurrentPageName != kPageForm)
        return;
    m_form.mMenu()->ShowWhenFree([this, title, text] { m_form.mMenu()->aShowMsgBox(m_form.Snapshot(), title, text); });
}

void PageFormAdapter::ShowProperty(const QString& title, const QString& url)
{
    m_form.mMenu()->ShowWhenFree([this, title, url] { m_form.mMenu()->aShowPagePPg(m_form.Snapshot(), title, url); });
}

void PageFormAdapter::AppAddNewFav(const QString& url, const QString& title)
{
    m_form.mMenu()->ShowWhenFree([this, title, url] { m_form.mMenu()->aShowAddFav(m_form.Snapshot(), title, url); });
}

void PageFormAdapter::MsgUpdateFinish()
{
    m_form.mMenu()->ShowWhenFree([this] {
        m_form.mMenu()->aShowMsgBox(m_form.Snapshot(), QStringLiteral("有新版本发布"),
            QStringLiteral("星澜浏览器会在您下次启动时更新到最新的版本，如需关闭自动更新请进入浏览器设置。"));
    });
}

void PageFormAdapter::OpenDwmBox()
{
    m_form.mMenu()->ShowWhenFree([this] { m_form.mMenu()->aShowDownload(m_form.Snapshot()); });
}

void PageFormAdapter::OpenAppBox()
{
    m_form.mMenu()->ShowWhenFree([this] { m_form.mMenu()->aShowAppBox(m_form.Snapshot()); });
}

void PageFormAdapter::OpenHisBox()
{
    m_form.mMenu()->ShowWhenFree([this] { m_form.mMenu()->aShowHistory(m_form.Snapshot()); });
}

void PageFormAdapter::SetPrivacyBadgeVisible(bool visible)
{
    m_form.SetPrivacyMode(visible);
}

void PageFormAdapter::ShowPrivacyBanner()
{
    m_form.mMenu()->ShowWhenFree([this] { m_form.mMenu()->aShowYSM(m_form.Snapshot()); });
}

QString PageFormAdapter::AddressText() const
{
    // Address bar: what the bar shows (the words of a search page, the page's address once it
    // has come); a bar that shows nothing yet holds the prompt.
    const QString shown = m_form.LbUrl()->text();
    if (!shown.trimmed().isEmpty())
        return shown;
    const mainwindow::TabModel& tabs = const_cast<mainwindow::frmPage&>(m_form).Tabs();
    const QString url = tabs.Record(tabs.CurrentTabIndex()).URL;
    return IsEmptyTabAddress(url) ? mainwindow::TabModel::EmptyAddress : url;
}

QStringList PageFormAdapter::TabTitles() const
{
    return m_form.TabTitles();
}

void PageFormAdapter::ShowPage()
{
    if (m_settings.CurrentPageName != kPageForm)
        m_frame.ChangePage(kPageForm);
    m_form.update();
}

void PageFormAdapter::Refresh()
{
    m_form.update();
}

QWidget* PageFormAdapter::WelcomePage()
{
    return m_welcome;
}

QWidget* PageFormAdapter::PageForm()
{
    return &m_form;
}

QWidget* PageFormAdapter::OptionPage()
{
    // The settings page is the wrapping page set's.
    return nullptr;
}

void PageFormAdapter::OpenUrl(const QString& url)
{
    m_pages.OpenUrl(url);
}

void PageFormAdapter::SetExitMe()
{
    m_form.ExitDecision().SetExitMe();
    if (m_welcomeExitMe)
        m_welcomeExitMe();
}

void PageFormAdapter::optRefreshMe()
{
    // The settings page is the wrapping page set's.
}

imaging::PngImage* PageFormAdapter::WelcomeMaximiseButton()
{
    return m_welcomeMaximise;
}

imaging::PngImage* PageFormAdapter::PageMaximiseButton()
{
    return m_form.WinCmd(1);
}

mainwindow::CloseDecision::Situation PageFormAdapter::CloseSituation() const
{
    mainwindow::CloseDecision::Situation s;
    s.pageFormShown = m_settings.CurrentPageName == kPageForm;
    s.quickReturn = Settings::IsOn(m_settings.QuickReView);
    s.exitRemind = Settings::IsOn(m_settings.ExitRemind);
    // Only "d" (downloading) counts: a list that cannot tell keeps no one from closing.
    s.downloadsRunning = m_downloadsRunning ? m_downloadsRunning() : m_form.mMenu()->DwnBasy() == QLatin1String("d");
    s.tabCount = const_cast<mainwindow::frmPage&>(m_form).Tabs().Count();
    s.executableExists = QFileInfo::exists(QCoreApplication::applicationFilePath());
    return s;
}

bool PageFormAdapter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_form)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // The frame closes its pages first: the form's decision may keep the browser open. What
        // stands (a card, a page's dialog) answers no first: the close always acts, and the exit
        // question, when the decision asks it, is the one that stands after it.
        // At the program's end (the close goes on without asking) nothing is left to answer to:
        // the page's dialogs were ended with it, and the cards go with the window.
        if (m_form.ExitDecision().Choice() != mainwindow::CloseDecision::LetGo)
            m_form.AnswerNoToAll();
        if (pageview::PageDialogGate::Busy()) {
            // A page's dialog answered no but its call is still on the stack: the close comes
            // again once it has returned, so no page goes from under it.
            event->ignore();
            pageview::PageDialogGate::AfterEndedCalls([frame = QPointer<frmMain>(&m_frame)] {
                if (frame)
                    frame->close();
            });
            return true;
        }
        if (m_form.Unload(CloseSituation()))
            event->ignore();
        else
            event->accept();
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shell
