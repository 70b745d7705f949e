#pragma once

#include "companions/repairnet/EngineDataCleaner.h"
#include "companions/repairnet/RepairLog.h"

#include <QObject>
#include <QString>

#include <functional>

namespace companions::repairnet {

// The repair worker's form: it takes one "veltranarepairnet://TYPE=...\\\" request, runs the
// repair steps it names and reports each with one word to the manager. Nothing here needs a
// window, so the form is a plain object.
//
// What each step does on this system:
// - RepairCache empties the browser's web-engine disk caches under User/WebData/.
// - CleanTemp empties the engine's temporary data under User/WebData/ (shader cache, blob
//   storage, service-worker caches).
// - CleanCookies removes the engine's cookie store under User/WebData/.
//   While the browser of this program folder runs, these three leave the files alone: its
//   engine holds them open, and the browser clears the same data through the engine when the
//   step's report reaches it. Files deleted beside an open engine would change nothing until
//   its next start and lose what it writes meanwhile.
// - RepairDNS flushes the system's resolver cache with "resolvectl flush-caches" when that tool
//   is there and allowed to, then writes Temp/repairdns.bat (a shell script, see
//   DnsRepairScript) and starts it unseen.
// A step that cannot act is noted in Temp/repairnet.log; its report is sent all the same.
class FrmMain : public QObject
{
    Q_OBJECT
public:
    using Sender = std::function<void(const QString&)>;
    using Waiter = std::function<void(int ms)>;
    using BrowserCheck = std::function<bool()>;

    // The pause between the steps of a whole repair; the worker blocks meanwhile.
    static constexpr int StepSpacingMs = 200;
    // How long the resolver flush may take before it is given up.
    static constexpr int FlushTimeoutMs = 2000;

    // `programFolder` ends with '/'; `send` carries the reports to the manager.
    FrmMain(const QString& programFolder, Sender send, QObject* parent = nullptr);

    // Replaces the blocking pause (tests record it instead).
    void SetWaiter(Waiter wait) { m_wait = std::move(wait); }
    // Names the resolver tool; empty means "not on this system". Defaults to the one on PATH.
    void SetResolverTool(const QString& program) { m_resolverTool = program; }
    // Tells whether the browser of this program folder runs (tests answer themselves).
    void SetBrowserCheck(BrowserCheck check) { m_browserRuns = std::move(check); }

    // Takes the request and runs its steps. A text of another scheme ends the worker at once.
    void iGetMessage(const QString& text);

    void CleanCookies();
    void RepairCache();
    void CleanTemp();
    // The last step of a repair: ends the worker.
    void RepairDNS();

    QString ScriptPath() const;
    const RepairLog& Log() const { return m_log; }

Q_SIGNALS:
    // The worker's job is over; the cookie, cache and temp steps alone leave it running.
    void Ended();

private:
    void Report(const char* word);
    void FlushResolverCache();
    void RunScript();
    // True when the engine's files are the running browser's to clear; noted in the log.
    bool LeftToBrowser(const QString& step);

    QString m_programFolder;
    Sender m_send;
    Waiter m_wait;
    QString m_resolverTool;
    BrowserCheck m_browserRuns;
    EngineDataCleaner m_cleaner;
    RepairLog m_log;
};

} // namespace companions::repairnet
