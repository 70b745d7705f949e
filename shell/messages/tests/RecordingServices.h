/*
 * One object implements seven service interfaces for tests. Calls that act append a line to the
 * log and change nothing else; questions answer from public fields and leave no line. No call
 * alters an answer, so a test that needs another state, such as a visible panel, must set the
 * field itself. Since the bundle hands out the same object under every interface, calls to
 * different windows fall into one sequence.
 */
#pragma once

#include "shell/messages/BrowserServices.h"

#include <QStringList>

namespace messages_test {

// Doubles of every window the hub reaches; each call is written to one shared log as
// "owner.Call(args)", so a test sees both what was called and in which order.
class RecordingServices final : public shell::PageFormServices,
                                public shell::PageContainerServices,
                                public shell::PanelLayerServices,
                                public shell::MainFrameServices,
                                public shell::PageWindowsServices,
                                public shell::ConfigFormServices,
                                public shell::EngineDataServices
{
public:
    // Only ever appended to; a test that checks a later step alone has to clear it first.
    QStringList log;
    // What the windows answer.
    bool active = true;
    // Returned by IsVisible as it stands; the panel calls below do not touch it.
    bool panelVisible = false;
    // Independent of `active`: a test can combine the two freely, even in ways a real window would
    // not show.
    bool onView = false; // the main frame stands on the screen at full strength
    QString address = QStringLiteral("http://127.0.0.1/page");
    QString title = QStringLiteral("页面");
    QStringList tabs;
    QString version = QStringLiteral("4.0.1.3");

    // Each `this` converts to the interface expected at its position, so the order here has to
    // follow that of BrowserServices. The bundle points back at this object, which must outlive
    // its use.
    shell::BrowserServices Bundle()
    {
        return {this, this, this, this, this, this, this};
    }

    // page form
    void aOpenURL(const QString& u) override { log << "pageForm.aOpenURL(" + u + ")"; }
    void SetExitChooseZero() override { log << "pageForm.SetExitChooseZero"; }
    void DoLoadTheme() override { log << "pageForm.DoLoadTheme"; }
    // Two arguments are parted by a bar: title "a" and text "b" give
    // "pageForm.ShowMessageBox(a|b)". The bar is not escaped, so one inside an argument looks the
    // same as the separator.
    void ShowMessageBox(const QString& t, const QString& x) override
    {
        log << "pageForm.ShowMessageBox(" + t + "|" + x + ")";
    }
    void ShowProperty(const QString& t, const QString& u) override
    {
        log << "pageForm.ShowProperty(" + t + "|" + u + ")";
    }
    void AppAddNewFav(const QString& u, const QString& t) override
    {
        log << "pageForm.AppAddNewFav(" + u + "|" + t + ")";
    }
    void MsgUpdateFinish() override { log << "pageForm.MsgUpdateFinish"; }
    void OpenDwmBox() override { log << "pageForm.OpenDwmBox"; }
    void OpenAppBox() override { log << "pageForm.OpenAppBox"; }
    void OpenHisBox() override { log << "pageForm.OpenHisBox"; }
    // The flag is written as a number: true gives "pageForm.SetPrivacyBadgeVisible(1)", false
    // gives 0. Expected lines must use the digit, not the word.
    void SetPrivacyBadgeVisible(bool v) override
    {
        log << QStringLiteral("pageForm.SetPrivacyBadgeVisible(%1)").arg(v);
    }
    void ShowPrivacyBanner() override { log << "pageForm.ShowPrivacyBanner"; }
    // Questions are left out of the log, so a test does not depend on how often the hub asks.
    QString AddressText() const override { return address; }
    QStringList TabTitles() const override { return tabs; }
    void ShowPage() override { log << "pageForm.ShowPage"; }
    void Refresh() override { log << "pageForm.Refresh"; }

    // page container
    void OpenUrl(const QString& u) override { log << "pages.OpenUrl(" + u + ")"; }
    void zRefresh() override { log << "pages.zRefresh"; }
    void zSelectRefresh(const QString& t) override { log << "pages.zSelectRefresh(" + t + ")"; }
    void zPrint() override { log << "pages.zPrint"; }
    void zCode() override { log << "pages.zCode"; }
    void zSaveAs() override { log << "pages.zSaveAs"; }
    void zScrollUpMini() override { log << "pages.zScrollUpMini"; }
    void zScrollDownMini() override { log << "pages.zScrollDownMini"; }
    // The value is logged as received, with no range check: 125 gives "pages.zWebZoom(125)", and 0
    // or a negative number is written just the same.
    void zWebZoom(int p) override { log << QStringLiteral("pages.zWebZoom(%1)").arg(p); }
    QString RePageTitle() const override { return title; }
    void ShowBrowserMode() override { log << "pages.ShowBrowserMode"; }
    void UnloadBrowserMode() override { log << "pages.UnloadBrowserMode"; }

    // panel layer
    bool IsVisible() const override { return panelVisible; }
    void GetDwnMessage(const QString& m) override { log << "panels.GetDwnMessage(" + m + ")"; }
    // Up is logged as 1 and down as 0.
    void SetScroll(bool up) override { log << QStringLiteral("panels.SetScroll(%1)").arg(up); }
    void LoadAppData() override { log << "panels.LoadAppData"; }
    void SetAppMsgNum(const QString& a, int n) override
    {
        log << QStringLiteral("panels.SetAppMsgNum(%1|%2)").arg(a).arg(n);
    }

    // main frame
    bool IsActiveWindow() const override { return active; }
    // Leaves `active` and `onView` alone, so the frame answers the same after it as before.
    void RestoreWindowState() override { log << "mainFrame.RestoreWindowState"; }
    void SetFormAlpha(int a) override { log << QStringLiteral("mainFrame.SetFormAlpha(%1)").arg(a); }
    void CentreOnScreen() override { log << "mainFrame.CentreOnScreen"; }
    void ShowFrmmain() override { log << "mainFrame.ShowFrmmain"; }
    bool OnView() const override { return onView; }
    void BringForward() override { log << "mainFrame.BringForward"; }

    // welcome page, about box, app manager
    void ShowWelcomePage() override { log << "pageWindows.ShowWelcomePage"; }
    void HistoryTileMessage(const QString& m) override
    {
        log << "pageWindows.HistoryTileMessage(" + m + ")";
    }
    QString VersionText() const override { return version; }
    void ShowAppManager() override { log << "pageWindows.ShowAppManager"; }

    // configuration form
    void LoadQlPic(const QString& m) override { log << "configForm.LoadQlPic(" + m + ")"; }
    // Titles "a" and "b" are logged as "configForm.WritePageTitles(a|b)"; an empty list leaves the
    // brackets empty. The answer is always true, so a failed write cannot be played through this
    // double.
    bool WritePageTitles(const QStringList& t) override
    {
        log << "configForm.WritePageTitles(" + t.join('|') + ")";
        return true;
    }

    // the web engine's stored data
    void ClearHttpCache() override { log << "engine.ClearHttpCache"; }
    void DeleteAllCookies() override { log << "engine.DeleteAllCookies"; }
    void ClearTemporaryData() override { log << "engine.ClearTemporaryData"; }
};

} // namespace messages_test
