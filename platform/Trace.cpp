#include "platform/Trace.h"

#include <cstdio>

namespace platform {

namespace {
// Keeps a long session's trace from growing without bound.
constexpr int kMaxLines = 5000;

bool EchoAsked()
{
    return qEnvironmentVariableIntValue("VELTRANA_TRACE") != 0;
}
} // namespace

Trace::Trace(QObject* parent)
    : QObject(parent)
    , m_echo(EchoAsked())
{
}

void Trace::AddDebugLine(const QString& line)
{
    m_lines.append(line);
    if (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
    if (m_echo)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    Q_EMIT LineAdded(line);
}

QString Trace::Text() const
{
    // Each line is appended after a line break, as the trace box shows it.
    QString text;
    for (const QString& line : m_lines)
        text += QLatin1String("\r\n") + line;
    return text;
}

bool PaintTraceOn()
{
    static const bool on = EchoAsked();
    return on;
}

void PaintTrace(const QString& line)
{
    if (PaintTraceOn())
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

} // namespace platform
