#pragma once

// The message endpoints between the browser, its companion programs and app extensions.
// One endpoint is a local socket named from its service and topic inside a private per-user
// runtime folder; one send carries one text and is answered by the receiver's one-byte
// "accepted".
// The wire format is described in docs/messages.md for extension authors.

#include "platform/process/ProcessList.h"

#include <QObject>
#include <QString>

#include <memory>

namespace platform::dde {

// Private per-user runtime folder: $VELTRANA_RUNTIME_DIR, else $XDG_RUNTIME_DIR/veltrana, else
// /tmp/veltrana-<uid>; created 0700. Empty when the folder is unsafe (another owner, a symbolic
// link, or writable by group or others). A folder of the last two kinds is the programs' own: a
// process that uses it holds it (a shared lock on the folder) from its first call to its end or
// LeaveRuntimeDir, and none takes it away while another holds it.
QString RuntimeDir();

// The process is done with the runtime folder: the programs' own folder goes when it is empty and
// no other process holds it, so that a normal end leaves nothing behind. The folder that
// $VELTRANA_RUNTIME_DIR names is the caller's and stays.
void LeaveRuntimeDir();

// Leaves the runtime folder at the end of a scope (a program's main), after everything of the
// scope that had something in it has gone.
class RuntimeDirUse
{
public:
    RuntimeDirUse() = default;
    ~RuntimeDirUse() { LeaveRuntimeDir(); }
    RuntimeDirUse(const RuntimeDirUse&) = delete;
    RuntimeDirUse& operator=(const RuntimeDirUse&) = delete;
};

// The socket file name (without folder) of the endpoint "service|topic": "dde-" followed by the
// lower-case hex SHA-1 of the UTF-8 text service + "|" + topic. Hostile names cannot leave the
// runtime folder, and any name fits the socket path limit.
QString EndpointFileName(const QString& service, const QString& topic);

// Full path of the endpoint's socket, or "" when the runtime folder is unsafe.
QString EndpointPath(const QString& service, const QString& topic);

// Largest text one frame may carry, in UTF-8 bytes. Larger frames are refused.
constexpr int MaxFrameBytes = 1024 * 1024;

// The one-byte reply that tells a sender its text was taken.
constexpr char AcceptedByte = 0x01;

// One endpoint "service|topic". Each frame received is answered with "accepted" before the
// handler runs, as the receiving side of a message always does; the sender therefore never learns
// whether the text was understood. Slow or stalled clients never block the thread: frames are
// gathered asynchronously and a half frame that stalls past the stall time-out is dropped.
class DdeServer : public QObject
{
    Q_OBJECT
public:
    DdeServer(const QString& service, const QString& topic, QObject* parent = nullptr);
    ~DdeServer() override;

    // False: unsafe runtime folder, or a live endpoint of that name already exists. A socket file
    // left behind by a dead process is replaced.
    bool Listen();
    void Close();
    bool IsListening() const;

    QString Service() const { return m_service; }
    QString Topic() const { return m_topic; }

    // How long a client may take to finish a frame it began (default 3000 ms).
    void SetStallTimeout(int ms) { m_stallTimeoutMs = ms; }
    int StallTimeout() const { return m_stallTimeoutMs; }

    // At most this many clients are connected at once; a newcomer beyond it displaces the one
    // that has been quiet longest (links stay open between sends, so idle clients pile up).
    static constexpr int MaxConnections = 64;
    int ConnectionCount() const;

    // Texts accepted but not yet handled are bounded: beyond this a frame is refused without
    // reply (the sender fails quietly) instead of being accepted and lost.
    static constexpr int MaxWaitingTexts = 65536;

    // Who sent the text whose Execute runs now: the process that opened its link, as the kernel
    // named it (SO_PEERCRED), and the program file that process ran as the link was taken (a
    // sender waits for its first text's answer then, so one that sends and ends at once is still
    // there to be looked at). Empty outside an Execute, or where the kernel could not tell. A
    // receiver that takes some texts only from one program compares that program file.
    struct Sender {
        qint64 process = 0;
        platform::FileIdentity program;
    };
    Sender TextSender() const;

Q_SIGNALS:
    // Emitted after the "accepted" reply has been written, and never while another Execute of
    // this endpoint is still running: texts that arrive meanwhile (a handler that runs an event
    // loop of its own, a dialog) are handled after it returns, in the order they came.
    void Execute(const QString& text);

private:
    void OnNewConnection(int fd);
    void OnReadable(void* link);
    void Dispatch(const QString& text, const Sender& sender);

    QString m_service;
    QString m_topic;
    int m_stallTimeoutMs = 3000;
    struct Private;
    std::unique_ptr<Private> d;
};

// How long a receiver may take to accept one text before the sender gives up on it.
constexpr int DefaultTimeoutMs = 3000;

// The sending side: the hidden text box with its manual link. A send never waits inside an event
// loop and never runs a handler inside another: Post() puts the text on an outgoing queue of its
// destination and returns; the event loop then connects, writes and reads the "accepted" byte.
// Texts to one destination keep their order; each destination has its own queue and its own
// link, so a receiver that is slow, silent or missing costs only the texts queued for it. A link
// stays open after its queue has drained, for the next send to the same endpoint.
class DdeClient : public QObject
{
    Q_OBJECT
public:
    explicit DdeClient(QObject* parent = nullptr);
    // Delivers what is still queued, bounded by one time-out (Flush), so that a program may send
    // its last text and end.
    ~DdeClient() override;

    // Queues one execute string for "service|topic" and returns at once. False when it is refused
    // up front (a text longer than MaxFrameBytes, an unsafe runtime folder, a full queue); every
    // later failure is quiet and reported only through Settled. A receiver that does not accept
    // within timeoutMs fails that text and every text queued behind it for the same endpoint.
    bool Post(const QString& service, const QString& topic, const QString& text,
              int timeoutMs = DefaultTimeoutMs);

    // Blocks until every queued text is accepted or has failed, or timeoutMs has passed (what is
    // left then fails). No event loop runs meanwhile: only this client's own sockets are waited
    // on, so no handler of the caller can run. Meant for a program about to end and for programs
    // that serve no endpoint of their own. True when nothing failed.
    bool Flush(int timeoutMs = DefaultTimeoutMs);

    // Post followed by a blocking wait for this text (see Flush): true once the receiver answered
    // "accepted". For tools, tests and programs without an endpoint of their own; a program that
    // serves an endpoint posts instead, so that it never stalls while its peers wait on it. An
    // endpoint served by the calling thread itself cannot answer during the wait.
    bool Execute(const QString& service, const QString& topic, const QString& text,
                 int timeoutMs = DefaultTimeoutMs);

    // As Execute, to the endpoint whose socket `socketPath` names: one outside this process's
    // runtime folder that the caller found safe (see EndpointFolder). Its texts form a
    // destination of their own, named by the path.
    bool ExecuteAt(const QString& socketPath, const QString& text, int timeoutMs = DefaultTimeoutMs);

    // Texts queued or in flight, all destinations together.
    int Pending() const;

    // "service|topic" of the last send's open link, "" when that link is closed or failed.
    QString LinkTarget() const;

    // Most texts one destination may hold queued; more are refused.
    static constexpr int MaxQueuedTexts = 65536;
    // At most this many idle links stay open; the one idle the longest is closed first.
    static constexpr int MaxIdleLinks = 8;

Q_SIGNALS:
    // One text settled: accepted by "service|topic", or failed. May be emitted from inside Flush
    // or Execute: connect bookkeeping only.
    void Settled(const QString& target, bool accepted);

private:
    struct Destination;
    struct Private;
    // Drives `x` until the text whose outcome this is has settled.
    bool Wait(Destination* x, const std::shared_ptr<int>& outcome, int timeoutMs);

    std::unique_ptr<Private> d;
};

} // namespace platform::dde
