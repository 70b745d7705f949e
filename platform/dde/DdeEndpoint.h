#pragma once

// The message endpoints between the browser, its companion programs and app extensions.
// One endpoint is a local socket named from its service and topic inside a private per-user
// runtime folder; one send carries one text and waits for the receiver's one-byte "accepted".
// The wire format is described in docs/messages.md for extension authors.

#include <QObject>
#include <QString>

#include <memory>

namespace platform::dde {

// Private per-user runtime folder: $VELTRANA_RUNTIME_DIR, else $XDG_RUNTIME_DIR/veltrana, else
// /tmp/veltrana-<uid>; created 0700. Empty when the folder is unsafe (another owner, a symbolic
// link, or writable by group or others).
QString RuntimeDir();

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

Q_SIGNALS:
    void Execute(const QString& text); // emitted after the "accepted" reply has been written

private:
    void OnNewConnection();

    QString m_service;
    QString m_topic;
    int m_stallTimeoutMs = 3000;
    struct Private;
    std::unique_ptr<Private> d;
};

// The sending side: the hidden text box with its manual link. It keeps its link to the last
// endpoint it sent to open until a send to another endpoint re-points it.
class DdeClient : public QObject
{
    Q_OBJECT
public:
    explicit DdeClient(QObject* parent = nullptr);
    ~DdeClient() override;

    // One execute string, synchronous: true once the receiver answered "accepted". While waiting
    // the caller's own endpoints keep being served (local event loop; user input waits). An
    // unreachable or silent receiver is a quiet false after timeoutMs; so is a text longer than
    // MaxFrameBytes. A send made while another send of this client is still waiting (from a
    // handler run by that wait) uses a link of its own and leaves the open link alone.
    bool Execute(const QString& service, const QString& topic, const QString& text,
                 int timeoutMs = 3000);

    // "service|topic" of the open link, "" when none.
    QString LinkTarget() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::dde
