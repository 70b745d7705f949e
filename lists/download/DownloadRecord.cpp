/*
 * Keeps the state of one download up to date from two sources: worker reports parsed by Apply, and
 * clicks recorded by Started, Paused and Cancelled. A click changes the state at once, and the
 * next matching report may replace it. The pause flag links the two, since it decides whether a
 * later "failed" report counts as a pause or as a real failure.
 */
#include "lists/download/DownloadRecord.h"

#include "lists/common/ListLook.h"
#include "platform/dde/MessageFields.h"

#include <cmath>
#include <limits>

namespace lists {

namespace {

// A decimal text as a whole number (a half to the even neighbour) within [lo, hi].
bool WholeNumber(const QString& text, double lo, double hi, qint64& out)
{
    // Empty text, words, infinities and NaN all fail here, and `out` then keeps the value the
    // caller gave it.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // The range is tested on the rounded double before the conversion, so an oversized number is
    // refused instead of overflowing the integer.
    const double r = std::nearbyint(v);
    if (r < lo || r > hi)
        return false;
    out = RoundHalfEven(v);
    return true;
}

} // namespace

QString DownloadRecord::Word() const
{
    switch (m_state) {
    case State::New:
        return QStringLiteral("s");
    case State::Downloading:
        return QStringLiteral("d");
    case State::Paused:
    case State::Failed:
        return QStringLiteral("paused");
    case State::Finished:
        return QStringLiteral("success");
    case State::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("s");
}

QString DownloadRecord::SizeText() const
{
    return QString::number(double(m_size) / 1024.0 / 1024.0, 'f', 2);
}

QString DownloadRecord::RunningText() const
{
    return SizeText() + QStringLiteral("MB  ") + m_speedText + QStringLiteral(" KB/S");
}

bool DownloadRecord::Apply(const QString& message, Look& look, bool& hasPercent)
{
    using platform::dde::MessageField;
    look = Look::Unchanged;
    hasPercent = false;
    // The ID test comes before any member is written, so a foreign report leaves the record
    // untouched.
    if (MessageField(message, QStringLiteral("ID")) != Id)
        return false;
    const QString pgs = MessageField(message, QStringLiteral("PGS"));
    const QString spd = MessageField(message, QStringLiteral("SPD"));
    const QString tp = MessageField(message, QStringLiteral("TP"));
    const QString size = MessageField(message, QStringLiteral("SIZE"));

    qint64 speed = 0;
    // The speed is rounded to a whole number first, so "35.4" is shown as "35.0".
    m_speedText
        = WholeNumber(spd, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), speed)
        ? QString::number(double(speed), 'f', 1)
        : QStringLiteral("0");
    // Sizes are 64-bit: files past 2 GiB are common downloads.
    qint64 bytes = 0;
    // The limits lie just inside the range of a qint64.
    if (!WholeNumber(size, -9.0e18, 9.0e18, bytes) || bytes == 0)
        bytes = 1;
    m_size = bytes;
    qint64 percent = 0;
    // An unreadable percentage keeps the previous one and leaves hasPercent false, so the caller
    // does not move its bar.
    if (WholeNumber(pgs, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), percent)) {
        m_percent = int(percent);
        hasPercent = true;
    }

    const QString name = MessageField(message, QStringLiteral("NAME"));
    if (!name.isEmpty())
        m_reportedName = name;
    // Cleared on each matching report, so an old cause does not outlive the failure it belongs to.
    m_failure.clear();
    if (tp == QLatin1String("success")) {
        m_state = State::Finished;
        m_savedPath = MessageField(message, QStringLiteral("PATH"));
        m_pauseAsked = false;
        look = Look::Finished;
    } else if (tp == QLatin1String("paused") || tp == QLatin1String("failed")) {
        // After a pause the worker's stopped transfer reports "failed": still a pause.
        m_state = (tp == QLatin1String("paused") || m_pauseAsked) ? State::Paused : State::Failed;
        if (m_state == State::Failed)
            m_failure = MessageField(message, QStringLiteral("ERR"));
        look = Look::Stopped;
    } else if (tp == QLatin1String("Downloading")) {
        m_state = State::Downloading;
        look = Look::Running;
    }
    return true;
}

void DownloadRecord::Started()
{
    m_state = State::Downloading;
    m_failure.clear();
    m_pauseAsked = false;
}

void DownloadRecord::Paused()
{
    m_state = State::Paused;
    // Stays set until a start, a rename or a success report clears it.
    m_pauseAsked = true;
}

void DownloadRecord::Cancelled()
{
    m_state = State::Cancelled;
}

void DownloadRecord::Renamed()
{
    m_state = State::New;
    m_pauseAsked = false;
}

} // namespace lists
