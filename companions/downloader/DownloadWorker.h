#pragma once

#include "companions/downloader/CFileDownload.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace companions {

class ManagerLink;

// The download worker's logic: one download per process. It takes its first request from the
// command line and later commands for its ID from the hand-over file, runs the transfer, and
// reports progress, success or failure to the manager. The window of the program only shows
// what this object holds (caption, progress bar, the address) and forwards its two buttons.
class DownloadWorker : public QObject
{
    Q_OBJECT
public:
    using EndFunction = std::function<void()>;
    using Probe = std::function<bool()>;
    using Sender = std::function<void(const QString&)>;

    // `end` ends the process (the default does so at once); `managerRunning` is the manager
    // watch's test; `send` delivers one report (the default sends it to the manager).
    explicit DownloadWorker(QObject* parent = nullptr, EndFunction end = {}, Probe managerRunning = {},
                            Sender send = {});
    ~DownloadWorker() override;

    // Starts the 10 ms poll of the hand-over file and the manager watch.
    void StartPolling(int intervalMs = 10);

    // One request or command (iGetMessage). A text that starts with none of the three request
    // schemes ends the worker.
    void iGetMessage(const QString& text);

    // The poll (rReadMessage): a waiting command from the hand-over file, then the manager test.
    void rReadMessage();

    // The two buttons: the download step and the abort step.
    void DownloadStep();
    void AbortStep();

    void SetUrl(const QString& url) { m_url = url; } // txtURL
    QString Url() const { return m_url; }
    QString Id() const { return m_id; } // LbID
    QString Caption() const { return m_caption; }
    QString ProgressText() const { return m_progressText; } // labProgress
    bool DownloadEnabled() const { return m_downloadEnabled; } // cmdDownload
    bool HasEnded() const { return m_ended; }
    QString TargetPath() const { return m_targetPath; }

    static QString InitialCaption() { return QStringLiteral("Veltrana安全下载模块"); }

Q_SIGNALS:
    void CaptionChanged(const QString& caption);
    void ProgressTextChanged(const QString& text);
    void DownloadEnabledChanged(bool enabled);

private:
    void Take(const QString& text, bool fromHandOver);
    void OnProgress(qint64 progress, qint64 total, qint64 speed);
    void Report(const QString& text);
    void SetDownloadEnabled(bool enabled);
    void End();
    // The name the reports carry while the worker chose it (the server's once it gave one).
    QString ShownName() const;

    std::unique_ptr<CFileDownload> m_transfer; // oDownload
    ManagerLink* m_link = nullptr;
    EndFunction m_end;
    Probe m_managerRunning;
    Sender m_send;
    QTimer m_poll; // TimReadMessage

    QString m_id;
    QString m_url;
    QString m_replyScheme;
    QString m_targetName;
    QString m_targetFolder;
    QString m_targetPath;
    QString m_caption = InitialCaption();
    QString m_progressText;
    int m_lastPercent = 0;
    qint64 m_lastTotal = 0;
    bool m_nameFromAddress = false;
    bool m_downloadEnabled = true;
    bool m_ended = false;
};

} // namespace companions
