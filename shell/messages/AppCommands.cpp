/*
 * Carries out the text commands that app extensions send to the browser. SendAppActive takes the
 * sender's name and the command out of a message, walks one static table from the top and runs the
 * handler of the first keyword the command starts with. Handlers pass the work to the window
 * services, change Settings, or answer through Reply, which addresses the text to the sender's
 * name and hands it to the message sender. Keywords reads the same table, so the list it gives and
 * the commands tried cannot differ.
 */
#include "shell/messages/AppCommands.h"

#include "shell/OpenedBy.h"
#include "platform/Trace.h"
#include "platform/dde/MessageFields.h"
#include "shell/Settings.h"
#include "shell/messages/MessageSender.h"

namespace shell {

namespace {

// A whole number, or nothing: "12" is 12, "12a", "" and "a" are not numbers.
bool ToWholeNumber(const QString& text, int* value)
{
    bool ok = false;
    // Spaces around the number are allowed and a sign is accepted; a number too large for an int
    // fails like any other bad text.
    const int n = text.trimmed().toInt(&ok);
    // Written only on success, so a caller's variable keeps its earlier value when the text is
    // refused.
    if (ok)
        *value = n;
    return ok;
}

// The text after the first `marker` up to the next ";" (or the end), CR LF pairs removed.
QString TextAfter(const QString& text, const QString& marker)
{
    // With "title=News;.url=abc" and the marker ".url=", the marker is found at 11, the value
    // starts at 16, and with no later ";" it runs to the end: "abc".
    const int at = text.indexOf(marker);
    if (at < 0)
        return {};
    const int start = at + int(marker.size());
    const int end = text.indexOf(QLatin1Char(';'), start);
    QString value = end < 0 ? text.mid(start) : text.mid(start, end - start);
    return value.remove(QStringLiteral("\r\n"));
}

} // namespace

// One row of the table. The handlers capture nothing, which lets them be plain function pointers;
// whatever they work on comes in through `self`.
struct AppCommands::Command
{
    const char* keyword;
    // app name, the whole MSG, and MSG with the keyword removed
    void (*run)(AppCommands& self, const QString& app, const QString& msg, const QString& rest);
};

const AppCommands::Command* AppCommands::Table(int* count)
{
    // Built once and kept for the life of the program, so the returned pointer stays valid. No
    // keyword here is the start of another; one that were would have to stand below the longer
    // one, or it would take its messages.
    static const Command table[] = {
        {"app.msgnum=",
         [](AppCommands& s, const QString& app, const QString&, const QString& rest) {
             int n = 0;
             if (ToWholeNumber(rest, &n))
                 s.m_services.panels->SetAppMsgNum(app, n);
         }},
        {"veltrana.do.openurl=",
         [](AppCommands& s, const QString& app, const QString&, const QString& rest) {
             // A named object, so that it lives until the handler returns and still stands while
             // the address is opened.
             const OpenedBy asker(OpenedBy::App(app));
             s.m_services.pageForm->aOpenURL(rest);
         }},
        {"veltrana.do.eyemode",
         [](AppCommands& s, const QString&, const QString&, const QString&) { s.SetBrowserMode(1); }},
        {"veltrana.do.nightmode",
         [](AppCommands& s, const QString&, const QString&, const QString&) { s.SetBrowserMode(-1); }},
        {"veltrana.do.normalmode",
         [](AppCommands& s, const QString&, const QString&, const QString&) { s.SetBrowserMode(0); }},
        {"veltrana.do.privacymode",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             // Does not pass through SetBrowserMode and its check for an unchanged state, so a
             // repeated command makes both calls again.
             s.m_services.pageForm->SetPrivacyBadgeVisible(true);
             s.m_services.pageForm->ShowPrivacyBanner();
         }},
        {"veltrana.go.home",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pages->OpenUrl(s.m_settings.HomePage);
         }},
        {"veltrana.open.appbox",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pageForm->OpenAppBox();
         }},
        {"veltrana.open.historybox",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pageForm->OpenHisBox();
         }},
        {"veltrana.open.downloadbox",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pageForm->OpenDwmBox();
         }},
        {"veltrana.open.appmanager",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pageWindows->ShowAppManager();
         }},
        {"veltrana.re.allpagetitle",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             // Sends no reply: the titles come from the page form and go into the file the
             // configuration form writes.
             s.m_services.configForm->WritePageTitles(s.m_services.pageForm->TabTitles());
         }},
        {"veltrana.do.refreshpage",
         [](AppCommands& s, const QString&, const QString& msg, const QString&) {
             // Looks at the whole command: "veltrana.do.refreshpage;title=News" refreshes by the
             // title "News", while the bare keyword takes the other branch.
             if (msg.contains(QStringLiteral(";title="))) {
                 const QString title =
                     QString(msg).remove(QStringLiteral("veltrana.do.refreshpage;title="));
                 s.m_services.pages->zSelectRefresh(title);
                 s.m_trace.AddDebugLine(QStringLiteral(">>>") + title);
             } else {
                 s.m_services.pages->zRefresh();
             }
         }},
        {"veltrana.re.url",
         [](AppCommands& s, const QString& app, const QString&, const QString&) {
             s.Reply(app, QStringLiteral("url=") + s.m_services.pageForm->AddressText());
         }},
        {"veltrana.re.title",
         [](AppCommands& s, const QString& app, const QString&, const QString&) {
             s.Reply(app, QStringLiteral("title=") + s.m_services.pages->RePageTitle());
         }},
        {"veltrana.do.printpage",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pages->zPrint();
         }},
        {"veltrana.do.closeprivacymode",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pageForm->SetPrivacyBadgeVisible(false);
         }},
        {"veltrana.do.property",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             // The same two sources that answer the title and url queries.
             s.m_services.pageForm->ShowProperty(s.m_services.pages->RePageTitle(),
                                                 s.m_services.pageForm->AddressText());
         }},
        {"veltrana.re.version",
         [](AppCommands& s, const QString& app, const QString&, const QString&) {
             s.Reply(app, QStringLiteral("version=") + s.m_services.pageWindows->VersionText());
         }},
        {"veltrana.do.viewcode",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pages->zCode();
         }},
        {"veltrana.do.savepage",
         [](AppCommands& s, const QString&, const QString&, const QString&) {
             s.m_services.pages->zSaveAs();
         }},
        {"veltrana.do.nightconcentration=",
         [](AppCommands& s, const QString&, const QString&, const QString& rest) {
             // A number, kept in the tint's alpha range; anything else changes nothing, so
             // no text from an extension ever reaches the settings file.
             s.m_settings.SetNightOnciont(rest);
         }},
        {"veltrana.do.pagezoom=",
         [](AppCommands& s, const QString&, const QString&, const QString& rest) {
             int percent = 0;
             // "125" passes 125 on; text that is not a number leaves the zoom alone.
             if (ToWholeNumber(rest, &percent))
                 s.m_services.pages->zWebZoom(percent);
         }},
        {"veltrana.do.addnewfav.",
         [](AppCommands& s, const QString&, const QString&, const QString& rest) {
             s.AddNewFavourite(rest);
         }},
    };
    *count = int(sizeof table / sizeof table[0]);
    return table;
}

AppCommands::AppCommands(const BrowserServices& services, Settings& settings,
                         MessageSender& sender, platform::Trace& trace)
    : m_services(services), m_settings(settings), m_sender(sender), m_trace(trace)
{
}

QStringList AppCommands::Keywords()
{
    int count = 0;
    const Command* table = Table(&count);
    QStringList keywords;
    for (int i = 0; i < count; ++i)
        keywords << QString::fromLatin1(table[i].keyword);
    return keywords;
}

QString AppCommands::ReplyMessage(const QString& appName, const QString& answer)
{
    return QStringLiteral("veltranasendtoapp://NAME=") + appName + QStringLiteral("\\\\\\MSG=")
           + answer + QStringLiteral("\\\\\\");
}

void AppCommands::SendAppActive(const QString& text)
{
    const QString app = platform::dde::MessageField(text, QStringLiteral("APPNAME"));
    const QString msg = platform::dde::MessageField(text, QStringLiteral("MSG"));
    int count = 0;
    const Command* table = Table(&count);
    for (int i = 0; i < count; ++i) {
        const QString keyword = QString::fromLatin1(table[i].keyword);
        if (msg.startsWith(keyword, Qt::CaseSensitive)) {
            // The keyword is taken out of a copy, since remove() changes its string and the
            // handler also gets the whole command. "veltrana.do.pagezoom=125" leaves "125" as the
            // rest.
            table[i].run(*this, app, msg, QString(msg).remove(keyword, Qt::CaseSensitive));
            // At most one handler runs for a message.
            return;
        }
    }
}

void AppCommands::Reply(const QString& appName, const QString& answer)
{
    m_sender.SendMessageToManager(ReplyMessage(appName, answer));
}

void AppCommands::SetBrowserMode(qint16 state)
{
    // A command for the mode already set does no work on the pages.
    if (m_settings.BrowserModeState == state)
        return;
    // Stored before the pages are told, because ShowBrowserMode is given no mode. Going from 1 to
    // -1 calls it again without unloading first.
    m_settings.BrowserModeState = state;
    if (state == 0)
        m_services.pages->UnloadBrowserMode();
    else
        m_services.pages->ShowBrowserMode();
}

void AppCommands::AddNewFavourite(const QString& rest)
{
    const QString title = TextAfter(rest, QStringLiteral("title="));
    const QString url = TextAfter(rest, QStringLiteral(".url="));
    // The address goes first and the title second; both are strings, so the compiler would not
    // notice a swap. A part whose marker is absent is passed on empty.
    m_services.pageForm->AppAddNewFav(url, title);
}

} // namespace shell
