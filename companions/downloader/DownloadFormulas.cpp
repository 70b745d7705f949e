/*
 * Turns byte counts and fractions into the rounded numbers and texts of the progress display;
 * speed, percentage and bar share one half-to-even rounding.
 */
#include "companions/downloader/DownloadFormulas.h"

#include <cmath>

namespace companions {

qint64 RoundHalfEven(double value)
{
    // Casting infinity or NaN to an integer would be undefined.
    if (!std::isfinite(value))
        return 0;
    const double whole = std::floor(value);
    const double rest = value - whole;
    qint64 n = static_cast<qint64>(whole);
    // The floor keeps the rest non-negative: -2.5 splits into -3 and 0.5, and as -3 is odd it ends
    // at -2.
    if (rest > 0.5 || (rest == 0.5 && (n % 2) != 0))
        ++n;
    return n;
}

qint64 SpeedKBps(qint64 bytes, qint64 elapsedMs)
{
    if (elapsedMs <= 0 || bytes <= 0)
        return 0;
    const double kbps = static_cast<double>(bytes) / static_cast<double>(elapsedMs) * 1000.0 / 1024.0;
    const float asText = QString::number(kbps, 'f', 2).toFloat();
    return RoundHalfEven(static_cast<double>(asText));
}

int PercentOf(double fraction)
{
    // Rounds twice: 0.99496 becomes "99.50" and then 100, though 99.496 rounded directly would
    // give 99.
    const double twoDecimals = QString::number(fraction * 100.0, 'f', 2).toDouble();
    return static_cast<int>(RoundHalfEven(twoDecimals));
}

QString BarText(double fraction)
{
    // Clamped, so a fraction above 1 still draws 30 blocks and a negative one none.
    const qint64 count = qBound(qint64(0), RoundHalfEven(fraction * 30.0), qint64(30));
    return QString(static_cast<int>(count), QChar(0x25A0));
}

QString CaptionText(double fraction, qint64 speedKBps)
{
    return QStringLiteral("(") + QString::number(fraction * 100.0, 'f', 2) + QStringLiteral("%,speed = ")
        + QString::number(speedKBps) + QStringLiteral("KB/S)");
}

QString EnsureSuffix(const QString& text, const QString& suffix)
{
    if (text.endsWith(suffix, Qt::CaseInsensitive))
        return text;
    return text + suffix;
}

} // namespace companions
