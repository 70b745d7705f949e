#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// The browser's trace box: sent messages and notable events, newest last. The configuration
// form shows it on "veltrana://monitor/"; every program may also mirror it to stderr with
// VELTRANA_TRACE=1.
class Trace : public QObject
{
    Q_OBJECT
public:
    explicit Trace(QObject* parent = nullptr);

    void AddDebugLine(const QString& line);
    // The box's text: every line after a CR LF, oldest first.
    QString Text() const;
    const QStringList& Lines() const { return m_lines; }

Q_SIGNALS:
    void LineAdded(const QString& line);

private:
    QStringList m_lines;
    bool m_echo = false;
};

// The steps of the animations as they are painted (a fade's opacity, a slide's place, a line of
// progress), one line each to stderr with VELTRANA_TRACE=1, written where the step is drawn: what
// reached the screen can be read back in order however slowly a loaded machine paints. They stay
// out of the trace box, which a fade would flood. Off, a caller pays one look at a flag:
//     if (platform::PaintTraceOn())
//         platform::PaintTrace(QStringLiteral("painted ...").arg(...));
bool PaintTraceOn();
void PaintTrace(const QString& line);

} // namespace platform
