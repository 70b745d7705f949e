#pragma once

#include <QString>
#include <QtGlobal>

namespace companions {

// The arithmetic and texts of the download worker and its transfer object.

// Whole number nearest to `value`, halves to the even neighbour.
qint64 RoundHalfEven(double value);

// Kilobytes (1024 bytes) per second for `bytes` received in `elapsedMs`: bytes per millisecond
// times 1000 / 1024, cut to two decimals as text, read back in single precision and rounded half
// to even. No time elapsed gives 0.
qint64 SpeedKBps(qint64 bytes, qint64 elapsedMs);

// `fraction` × 100 formatted with two decimals, then rounded half to even (99.50 counts as 100).
int PercentOf(double fraction);

// The progress bar: "■" repeated fraction × 30 times (halves to even).
QString BarText(double fraction);

// The window caption while a transfer runs: "(12.34%,speed = 56KB/S)".
QString CaptionText(double fraction, qint64 speedKBps);

// `text` unchanged when it already ends in `suffix` (letter case ignored), else with it.
QString EnsureSuffix(const QString& text, const QString& suffix);

} // namespace companions
