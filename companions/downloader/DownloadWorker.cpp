#include "companions/downloader/DownloadWorker.h"

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/common/HandOverFile.h"
#include "companions/common/ManagerLink.h"
#include "companions/common/SafeNames.h"
#include "companions/downloader/DownloadFormulas.h"
#include "companions/downloader/DownloadReports.h"
#include "platform/AppPath.h"
#include "platform/dde/MessageFields.h"

#include <QFileInfo>

namespace companions {
namespace {

// The stall time can be shortened for tests and slow-link set-ups alike.
int StallTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELTRANA_DOWNLOAD_STALL_MS", &ok);
    return ok && ms > 0 ? ms : CFileDownload::DefaultStallTimeoutMs;
}

} // namespace

DownloadWorker::DownloadWorker(QObject* parent, EndFunction end, Probe managerRunning, Sender send)
    : QObject(parent)
    , m_transfer(std::make_unique<CFileDownload>())
    , m_end(std::move(end))
    , m_managerRunning(std::move(managerRunning))
    , m_send(std::move(send))
{
    if (!m_end)
        m_end = [] { EndProcessNow(0); };
    if (!m_managerRunning)
        m_managerRunning = [] { return IsExeRunning(ManagerProgram()); };
    if (!m_send) {
        m_link = new ManagerLink(this);
        m_send = [this](const QString& text) { m_link->SendMessageToManager(text); };
    }
    m_transfer->SetStallTimeout(StallTimeoutMs());
    connect(m_transfer.get(), &CFileDownload::OnProgress, this,
            [this](qint64 progress, qint64 total, qint64 speed, int, const QString&) {
                OnProgress(progress, total, speed);
            });
    connect(&m_poll, &QTimer::timeout, this, &DownloadWorker::rReadMessage);
}

DownloadWorker::~DownloadWorker() = default;

void DownloadWorker::StartPolling(int intervalMs)
{
    m_poll.start(intervalMs);
}

void DownloadWorker::iGetMessage(const QString& text)
{
    Take(text, false);
}

void DownloadWorker::Take(const QString& text, bool fromHandOver)
{
    if (m_ended)
        return;
    const QString scheme = DownloadReports::ReplySchemeFor(text);
    if (scheme.isEmpty()) {
        End();
        return;
    }
    const QString id = platform::dde::MessageField(text, QStringLiteral("ID"));
    if (m_id.isEmpty())
        m_id = id;
    else if (m_id != id)
        return; // for another download: its own worker takes it from the file
    m_replyScheme = scheme;
    // Only a command taken from the file is removed from it: a worker just started with its
    // request must not delete a command waiting there for another download.
    if (fromHandOver)
        HandOverFile::Remove();

    const QString url = platform::dde::MessageField(text, QStringLiteral("URL"));
    const QString type = platform::dde::MessageField(text, QStringLiteral("TYPE"));
    const QString path = platform::dde::MessageField(text, QStringLiteral("PATH"));
    const QString name = platform::dde::MessageField(text, QStringLiteral("NAME"));

    if (type == QLatin1String("start") || type == QLatin1String("continue")) {
        // A restart asked for while the transfer still runs is refused without a word: it
        // neither disturbs the running transfer nor changes the file it will report.
        if (m_transfer && m_transfer->IsBusy())
            return;
        if (type == QLatin1String("start")) {
            m_targetName = name;
            m_targetFolder = path;
            m_url = url;
        } else {
            // The resume command carries no folder: the file goes where the start put it.
            if (!name.isEmpty())
                m_targetName = name;
            if (!path.isEmpty())
                m_targetFolder = path;
        }
        DownloadStep();
    } else if (type == QLatin1String("stop")) {
        AbortStep();
    } else if (type == QLatin1String("cancel")) {
        AbortStep();
        End();
    }
}

void DownloadWorker::rReadMessage()
{
    if (m_ended)
        return;
    if (const std::optional<QString> text = HandOverFile::Read()) {
        // A command the manager would never write for a download is left alone; only a request on
        // the command line that is no download ends the worker.
        if (!DownloadReports::ReplySchemeFor(*text).isEmpty())
            Take(*text, true);
    }
    if (!m_ended && !m_managerRunning())
        End();
}

void DownloadWorker::DownloadStep()
{
    if (m_ended || !m_transfer || m_transfer->IsBusy())
        return;
    SetDownloadEnabled(false);
    if (m_targetName.isEmpty())
        m_targetName = FileNameFromUrl(m_url);
    const QString folder = platform::ToDiskPath(m_targetFolder);
    m_targetPath = EnsureSuffix(folder, QStringLiteral("/")) + m_targetName;

    bool ok = false;
    if (IsPlainName(m_targetName) && QFileInfo(folder.isEmpty() ? QStringLiteral("/") : folder).isDir())
        ok = m_transfer->StartDownloading(m_url, m_targetPath);
    if (m_ended)
        return;
    if (ok) {
        Report(DownloadReports::Success(m_replyScheme, m_id, m_lastTotal, m_targetPath));
        // One download per process: once its file is complete the worker's job is done.
        End();
        return;
    }
    Report(DownloadReports::Failure(m_replyScheme, m_id, m_lastPercent, m_lastTotal));
    SetDownloadEnabled(true);
}

void DownloadWorker::AbortStep()
{
    if (m_transfer)
        m_transfer->AbortDownloading();
}

void DownloadWorker::OnProgress(qint64 progress, qint64 total, qint64 speed)
{
    if (m_ended)
        return;
    int percent = 0;
    if (total > 0) {
        const double fraction = qMin(1.0, static_cast<double>(progress) / static_cast<double>(total));
        m_progressText = BarText(fraction);
        m_caption = CaptionText(fraction, speed);
        Q_EMIT ProgressTextChanged(m_progressText);
        Q_EMIT CaptionChanged(m_caption);
        percent = PercentOf(fraction);
    }
    rReadMessage();
    if (m_ended)
        return;
    m_lastTotal = total;
    // Success is only ever reported once the transfer has ended with the whole file; until then
    // the percentage stays below 100 however close it gets.
    m_lastPercent = qMin(percent, 99);
    Report(DownloadReports::Progress(m_replyScheme, m_id, m_lastPercent, speed, total));
}

void DownloadWorker::Report(const QString& text)
{
    m_send(text);
}

void DownloadWorker::SetDownloadEnabled(bool enabled)
{
    if (m_downloadEnabled == enabled)
        return;
    m_downloadEnabled = enabled;
    Q_EMIT DownloadEnabledChanged(enabled);
}

void DownloadWorker::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_poll.stop();
    if (m_transfer)
        m_transfer->Discard();
    m_end();
}

} // namespace companions
