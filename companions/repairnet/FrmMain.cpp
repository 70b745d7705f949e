/*
 * Turns one request text into repair steps that run one after another inside iGetMessage. The
 * three clean-up steps first ask whether the browser runs and only then call the cleaner, while
 * the DNS step flushes the resolver cache and starts a script. Failures go to the log and do not
 * stop the sequence.
 */
#include "companions/repairnet/FrmMain.h"

#include "companions/repairnet/BrowserCheck.h"
#include "companions/repairnet/DnsRepairScript.h"
#include "platform/dde/MessageFields.h"
#include "platform/process/ProcessList.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace companions::repairnet {

// The browser check captures the folder by copy, because it is called long after the reference
// passed in may have gone. The setters that replace these defaults must be called before
// iGetMessage.
FrmMain::FrmMain(const QString& programFolder, Sender send, QObject* parent)
    : QObject(parent)
    , m_programFolder(programFolder)
    , m_send(std::move(send))
    , m_wait([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
    , m_resolverTool(QStandardPaths::findExecutable(QStringLiteral("resolvectl")))
    , m_browserRuns([programFolder] { return BrowserRunsFrom(programFolder); })
    , m_cleaner(programFolder)
    , m_log(programFolder)
{
}

QString FrmMain::ScriptPath() const
{
    return m_programFolder + QStringLiteral("Temp/repairdns.bat");
}

void FrmMain::iGetMessage(const QString& text)
{
    static const QString scheme = QStringLiteral("veltranarepairnet://");
    // A text shorter than the scheme, the empty one included, cannot match and ends the worker
    // too.
    if (text.left(scheme.size()).toLower() != scheme) {
        Q_EMIT Ended();
        return;
    }
    const QString type = platform::dde::MessageField(text, QStringLiteral("TYPE"));
    // Only the scheme is lowered above; the type words must match exactly, so a value "Cache"
    // would get the whole repair.
    if (type == QLatin1String("cookies")) {
        CleanCookies();
    } else if (type == QLatin1String("dns")) {
        RepairDNS();
    } else if (type == QLatin1String("cache")) {
        RepairCache();
    } else if (type == QLatin1String("temp")) {
        CleanTemp();
    } else {
        // The whole repair ("all", and any type not known here).
        RepairCache();
        m_wait(StepSpacingMs);
        CleanTemp();
        m_wait(StepSpacingMs);
        // Must stay last, since it emits Ended. The two pauses add 400 ms, and cookies are not
        // touched by a whole repair.
        RepairDNS();
    }
}

void FrmMain::Report(const char* word)
{
    // Calling an empty std::function would throw, so without a sender the report is skipped.
    if (m_send)
        m_send(QStringLiteral("veltranarepairnetre://") + QLatin1String(word));
}

bool FrmMain::LeftToBrowser(const QString& step)
{
    // With no check set, the browser counts as not running and the clean-up goes ahead.
    if (!m_browserRuns || !m_browserRuns())
        return false;
    m_log.Append(step + QStringLiteral(": the browser runs and clears its engine's data itself"));
    return true;
}

void FrmMain::CleanCookies()
{
    // The cleaner is not called when the step is left to the browser. Only -1 is logged; 0 means
    // that nothing was removed.
    if (!LeftToBrowser(QStringLiteral("cookies"))
        && m_cleaner.RemoveFiles(EngineDataCleaner::CookieFileNames()) < 0)
        m_log.Append(QStringLiteral("cookies: no engine data folder User/WebData to clean"));
    Report("cleancookies");
}

void FrmMain::RepairCache()
{
    if (!LeftToBrowser(QStringLiteral("cache"))
        && m_cleaner.EmptyFolders(EngineDataCleaner::CacheFolderNames()) < 0)
        m_log.Append(QStringLiteral("cache: no engine data folder User/WebData to clean"));
    Report("repaircachefinish");
}

void FrmMain::CleanTemp()
{
    if (!LeftToBrowser(QStringLiteral("temporary files"))
        && m_cleaner.EmptyFolders(EngineDataCleaner::TemporaryFolderNames()) < 0)
        m_log.Append(QStringLiteral("temporary files: no engine data folder User/WebData to clean"));
    Report("cheantempfinish");
}

void FrmMain::FlushResolverCache()
{
    if (m_resolverTool.isEmpty()) {
        m_log.Append(QStringLiteral("resolver cache not flushed: resolvectl is not on this system"));
        return;
    }
    QProcess flush;
    flush.setProgram(m_resolverTool);
    // Never ask for a password: nobody would see the question.
    flush.setArguments({QStringLiteral("--no-ask-password"), QStringLiteral("flush-caches")});
    // Puts error output into the same stream, so that readAll below also picks up the tool's
    // complaint.
    flush.setProcessChannelMode(QProcess::MergedChannels);
    flush.start();
    if (!flush.waitForStarted(FlushTimeoutMs)) {
        m_log.Append(QStringLiteral("resolver cache not flushed: resolvectl could not be started"));
        return;
    }
    if (!flush.waitForFinished(FlushTimeoutMs)) {
        flush.kill();
        // Waits for the killed process to end before `flush` is destroyed. With the two waits
        // above, the worker can block for up to 6 seconds.
        flush.waitForFinished(FlushTimeoutMs);
        m_log.Append(QStringLiteral("resolver cache not flushed: resolvectl did not answer"));
        return;
    }
    // The exit code means something only after a normal exit, so the status is tested first.
    if (flush.exitStatus() != QProcess::NormalExit || flush.exitCode() != 0) {
        // Line breaks become spaces and the text is cut to 200 characters, which keeps the log
        // entry to one short line.
        const QString said = QString::fromLocal8Bit(flush.readAll()).simplified().left(200);
        m_log.Append(QStringLiteral("resolver cache not flushed (not permitted or no resolver "
                                    "service): ")
                     + said);
    }
}

void FrmMain::RunScript()
{
    // Only a script written just now is run: an old file of that name could hold anything.
    if (!QDir().mkpath(m_programFolder + QStringLiteral("Temp"))
        || !DnsRepairScript::Write(ScriptPath())) {
        m_log.Append(QStringLiteral("DNS repair script could not be written"));
        return;
    }
    // The program folder is passed as working directory because the script writes dns.txt and
    // Temp/repairnet.log by relative path.
    if (!platform::StartProgram(DnsRepairScript::Shell(), {ScriptPath()}, m_programFolder))
        m_log.Append(QStringLiteral("DNS repair script could not be started"));
}

void FrmMain::RepairDNS()
{
    FlushResolverCache();
    Report("cleandnscachefinish");
    RunScript();
    Report("repairdnsfinish");
    // Comes after both reports have been handed over, since whoever receives it may end the
    // worker.
    Q_EMIT Ended();
}

} // namespace companions::repairnet
