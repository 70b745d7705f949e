#include "shell/data/RunningApps.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/process/ProcessList.h"
#include "shell/data/AppFolderList.h"

#include <QDir>

namespace shell {

RunningApps::RunningApps(QObject* parent)
    : QObject(parent)
    , m_isRunning([](const QString& executable) { return platform::IsProgramRunning(executable); })
    , m_appType(&RunningApps::AppTypeFromDescriptor)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RunningApps::Refresh);
}

void RunningApps::SetProcessQuery(ProcessQuery query)
{
    if (query)
        m_isRunning = std::move(query);
}

void RunningApps::SetAppTypeQuery(AppTypeQuery query)
{
    if (query)
        m_appType = std::move(query);
}

QString RunningApps::AppTypeFromDescriptor(const QString& name)
{
    const QString text = platform::ReadAnsiFile(
        platform::AppFile(QStringLiteral("Apps\\") + name + QStringLiteral("\\app.ini")));
    return platform::KeyValue(text, QStringLiteral("type="));
}

void RunningApps::Refresh()
{
    QStringList running;
    for (const QString& name : AppFolderNames()) {
        // An app's program is Apps/<name>/<name>: the executable is named after the folder.
        if (m_appType(name) == QLatin1String("EXE") && m_isRunning(name))
            running.append(name);
    }
    if (running != m_running) {
        m_running = std::move(running);
        Q_EMIT Changed();
    }
}

} // namespace shell
