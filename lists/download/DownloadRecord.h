#pragma once

// What one download item knows of its download, free of widgets: its identifier, its state, the
// percentage, size and speed of the last report, and the full path of the saved file. The item
// feeds it the reports the manager relays from the download worker and the user's start, pause
// and delete clicks; it shows what the record says.

#include <QString>
#include <QtGlobal>

namespace lists {

class DownloadRecord
{
public:
    enum class State { New, Downloading, Paused, Finished, Failed, Cancelled };
    // How a report asks the item to look.
    enum class Look { Unchanged, Running, Stopped, Finished };

    QString Id;

    State state() const { return m_state; }
    // The state word the download panel and the exit check read: "d" while the download runs
    // (started, not finished, paused, failed or cancelled), "success" once finished, "paused"
    // while it waits to be continued (paused by the user, or failed), "cancelled" once deleted,
    // and "s" before it has started.
    QString Word() const;
    // Percentage of the last report that carried one (0..100 as the worker sends it).
    int Percent() const { return m_percent; }
    void SetPercent(int percent) { m_percent = percent; }
    // Bytes of the last report; 1 when the report had none.
    qint64 Size() const { return m_size; }
    // "1.50": the size in megabytes with two decimals.
    QString SizeText() const;
    // "35.0": the speed in kilobytes per second with one decimal.
    QString SpeedText() const { return m_speedText; }
    // "1.50MB  35.0 KB/S"
    QString RunningText() const;
    // The saved file named by the success report (empty before).
    QString SavedFilePath() const { return m_savedPath; }
    // The name the worker gave the file when the request named none (the server's, or one made
    // from the address); empty until a report carries one.
    QString ReportedName() const { return m_reportedName; }
    // Why the download failed, as the failure report says; empty unless it failed on its own.
    QString FailureText() const { return m_failure; }

    // Applies one report. False, with nothing changed, when it belongs to another download
    // (exact comparison of the ID field). `look` receives what the buttons should show;
    // `hasPercent` whether the percentage was a number.
    bool Apply(const QString& message, Look& look, bool& hasPercent);

    // The user's clicks, before any report confirms them.
    void Started();
    void Paused();
    void Cancelled();
    // A new file name shown: the item starts over as a download not yet started.
    void Renamed();

private:
    State m_state = State::New;
    int m_percent = 0;
    qint64 m_size = 1;
    QString m_speedText = QStringLiteral("0");
    QString m_savedPath;
    QString m_reportedName;
    QString m_failure;
    // The user paused: the worker then stops the transfer and reports it as failed.
    bool m_pauseAsked = false;
};

} // namespace lists
