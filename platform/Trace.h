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

} // namespace platform
