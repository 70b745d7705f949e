#include "companions/downloader/DownloadWorker.h"

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/common/DownloadNames.h"
#include "companions/common/HandOverFile.h"
#include "companions/common/ManagerLink.h"
#include "companions/downloader/DownloadFormulas.h"
#include "companions/common/DownloadReports.h"
#include "platform/AnsiCodec.h"
#include "platform/AppPath.h"
#include "platform/FetchTrust.h"
#include "platform/FolderIdentity.h"
#include "platform/InstallName.h"
#include "platform/OwnFile.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/MessageFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace companions {
namespace {

// The stall time can be shortened for tests and slow-link set-ups alike.
int StallTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELTRANA_DOWNLOAD_STALL_MS", &ok);
    return ok && ms > 0 ? ms : CFileDownload::DefaultStallTimeoutMs;
}

// A name or folder read back from the hand-over file is GBK text: when it is what the code page
// made of the one the worker holds, the worker keeps its own.
QString KeptThroughCodePage(const QString& held, const QString& read)
{
    if (!held.isEmpty() && read != held && platform::FromAnsi(platform::ToAnsi(held)) == read)
        return held;
    return read;
}

bool IsInstallerScheme(const QString& replyScheme)
{
    return replyScheme == QLatin1String("veltranainstallappback://")
        || replyScheme == QLatin1String("veltranadownloadthemeback://");
}

// The program's update, fetched by the manager: "veltranaupdate.exe" straight in the program
// folder, as the manager's request names it, under the ID "update". Any other request under that
// ID is a download like any other.
bool IsUpdatePlace(const QString& id, const QString& folder, const QString& name)
{
    return id == QLatin1String("update") && name == UpdateFileName()
        && QDir::cleanPath(folder) == QDir::cleanPath(platform::AppPath());
}

const QString kProgramFolderRefused = QStringLiteral("不能保存到浏览器的程序文件夹");

// A person's download never lands in the program folder nor in any folder below it, however the
// folder is reached: everything there (Qt loads every file of its plugin folders, whatever its
// name) is the program's own.
QString ProgramFolderCheck(int folderFd)
{
    return platform::IsInProgramFolder(folderFd) ? kProgramFolderRefused : QString();
}

// The request head the browser handed over for a start: the file `name` of the runtime folder
// (never through a link, this user's own), read and removed at once. Only the fields a page's
// own request carries are taken, each on one line.
CFileDownload::Headers TakeRequestHead(const QString& name)
{
    CFileDownload::Headers headers;
    const QString folder = platform::dde::RuntimeDir();
    if (folder.isEmpty() || !platform::IsPathElement(name) || !name.startsWith(QLatin1String("downloadhead-")))
        return headers;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return headers;
    ::unlink(path.constData());
    struct stat st {};
    QByteArray content;
    constexpr qsizetype MaxHeadBytes = 64 * 1024;
    const bool known = ::fstat(fd, &st) == 0;
    if (known && platform::IsOwnAndClosed(st, S_IFREG) && st.st_size <= MaxHeadBytes) {
        content.resize(qsizetype(st.st_size));
        const ssize_t n = ::read(fd, content.data(), size_t(content.size()));
        content.resize(n > 0 ? qsizetype(n) : 0);
    } else if (known && platform::IsOwnAndClosed(st, S_IFIFO)) {
        // A private session's head comes through a pipe, never written to a disk: all of it
        // waits in the pipe already (its writer keeps it open until the name is gone).
        char block[4096];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (content.size() + n > MaxHeadBytes) {
                content.clear(); // no head of a page is that long
                break;
            }
            content.append(block, qsizetype(n));
        }
    }
    ::close(fd);
    static const QByteArray allowed[] = {"cookie", "user-agent", "accept-language", "referer"};
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.contains('\r') || line.contains('\0'))
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!value.isEmpty() && std::find(std::begin(allowed), std::end(allowed), key.toLower()) != std::end(allowed))
            headers.append({key, value});
    }
    return headers;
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

    const QString url = platform::dde::MessageField(text, QStringLiteral("URL"));
    const QString type = platform::dde::MessageField(text, QStringLiteral("TYPE"));
    const QString path = platform::dde::MessageField(text, QStringLiteral("PATH"));
    // Control characters (terminal escapes among them) never reach a file name.
    const QString name = WithoutControlCharacters(platform::dde::MessageField(text, QStringLiteral("NAME")));

    if (type == QLatin1String("start") || type == QLatin1String("continue")) {
        // The page's session, when the browser handed it over (an app's start has none): taken
        // out of the runtime folder at once, whether the command is carried out or refused.
        const QString headName = platform::dde::MessageField(text, QStringLiteral("HEAD"));
        const CFileDownload::Headers head = TakeRequestHead(headName);
        // A restart asked for while the transfer still runs is refused: the running transfer
        // goes on with its own file, and the refused start gets its failure report.
        if (m_transfer && m_transfer->IsBusy()) {
            Report(DownloadReports::Failure(m_replyScheme, m_id, m_lastPercent, m_lastTotal));
            return;
        }
        if (type == QLatin1String("start")) {
            m_targetName = fromHandOver ? KeptThroughCodePage(m_targetName, name) : name;
            m_nameFromAddress = false;
            m_targetFolder = fromHandOver ? KeptThroughCodePage(m_targetFolder, path) : path;
            m_url = url;
            m_transfer->SetRequestHeaders(head);
        } else {
            // A resume goes where the start put it, under the start's name: a name read back from
            // the file has lost every character the code page cannot hold. A worker started for
            // the resume (the one of the start has ended) takes the row's name, folder and address
            // from the command.
            if (m_targetName.isEmpty())
                m_targetName = name;
            if (m_targetFolder.isEmpty())
                m_targetFolder = path;
            if (m_url.isEmpty())
                m_url = url;
            // The session as the page has it now.
            if (!headName.isEmpty())
                m_transfer->SetRequestHeaders(head);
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
    // Only this download's command is taken; a worker that has no ID yet takes none.
    if (!m_id.isEmpty() && HandOverFile::HasCommandFor(m_id)) {
        if (const std::optional<QString> text = HandOverFile::Take(m_id)) {
            // A command the manager would never write for a download is dropped; only a request
            // on the command line that is no download ends the worker.
            if (!DownloadReports::ReplySchemeFor(*text).isEmpty())
                Take(*text, true);
        }
    }
    if (!m_ended && !m_managerRunning())
        End();
}

void DownloadWorker::DownloadStep()
{
    if (m_ended || !m_transfer || m_transfer->IsBusy())
        return;
    SetDownloadEnabled(false);
    if (m_targetName.isEmpty()) {
        // Named by the worker: the server's name stands in for this one once the answer gives it.
        m_targetName = DownloadNameFromAddress(m_url);
        if (m_targetName.isEmpty())
            m_targetName = FallbackDownloadName(m_url);
        m_nameFromAddress = true;
    }
    // Used by hand, the worker saves into the user's download folder.
    if (m_targetFolder.isEmpty() && m_replyScheme.isEmpty())
        m_targetFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString folder = platform::ToDiskPath(m_targetFolder);
    // The browser's own fetches keep their one place each: an installer under Apps/ or Theme/,
    // the update in the program folder. They carry a record of where they came from and of their
    // bytes, which is checked before they run: an old record never stands for a new file.
    const bool installer = IsInstallerScheme(m_replyScheme);
    const bool runnable = installer || IsUpdatePlace(m_id, folder, m_targetName);
    // A file the user has is never replaced by a download: the name is looked at now, and again
    // when the finished file is put in place.
    const bool keep = !runnable;
    m_transfer->SetKeepExisting(keep);
    m_transfer->SetNameFromServer(keep && m_nameFromAddress);
    const QString base = EnsureSuffix(folder, QStringLiteral("/"));
    m_targetPath = base + (keep && platform::IsPathElement(m_targetName) ? FreeFileName(base, m_targetName) : m_targetName);

    // A request without a folder is refused like a bad name: the file never lands elsewhere. An
    // installer is fetched only to its one place, the one the browser runs it from.
    const bool placeOk = platform::IsPathElement(m_targetName) && !folder.isEmpty() && QFileInfo(folder).isDir()
        && (!installer
            || !platform::InstallerPlace(m_replyScheme != QLatin1String("veltranainstallappback://"),
                                         base + m_targetName).isEmpty());
    // Any other download is refused in the program folder through the very folder the file goes
    // into: as the transfer starts (before anything is asked of the server), and again as the
    // file is put in place.
    m_transfer->SetFolderCheck(runnable ? CFileDownload::FolderCheck() : ProgramFolderCheck);
    if (runnable && placeOk)
        QFile::remove(platform::FetchRecordPath(m_targetPath));
    bool ok = false;
    QString why = QStringLiteral("保存位置无效");
    if (placeOk) {
        ok = m_transfer->StartDownloading(m_url, m_targetPath);
        why = m_transfer->IsBusy() ? QString() : m_transfer->FailureText();
    }
    if (runnable && ok)
        platform::WriteFetchRecord(m_transfer->SavedPath(), m_transfer->Sources());
    if (m_ended)
        return;
    if (ok) {
        m_targetPath = m_transfer->SavedPath();
        Report(DownloadReports::Success(m_replyScheme, m_id, m_lastTotal, m_targetPath));
        // One download per process: once its file is complete the worker's job is done.
        End();
        return;
    }
    // An installer's failure names the place it was asked for: the browser takes back what it
    // made there for the install.
    Report(DownloadReports::Failure(m_replyScheme, m_id, m_lastPercent, m_lastTotal, why, ShownName())
           + (installer ? QStringLiteral("PATH=") + base + m_targetName + QStringLiteral("\\\\\\") : QString()));
    SetDownloadEnabled(true);
}

QString DownloadWorker::ShownName() const
{
    // Only a name the worker chose is told: the browser shows the one it asked for otherwise.
    if (!m_nameFromAddress)
        return QString();
    const QString server = m_transfer ? m_transfer->ServerName() : QString();
    return server.isEmpty() ? m_targetName : server;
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
    Report(DownloadReports::Progress(m_replyScheme, m_id, m_lastPercent, speed, total, ShownName()));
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
