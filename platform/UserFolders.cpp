/*
 * Redirects this process's data and cache folders into a scratch folder while remembering the
 * values it was started with. The first redirecting call saves both variables, makes the folders
 * and links, and only then changes the environment. From then on the query functions answer from
 * the saved values, and before it from the live environment. One mutex guards the shared state,
 * and a non-empty scratch path is the sign that the saved values are valid.
 */
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <iterator>
#include <unistd.h>

namespace platform {
namespace {

struct Variable {
    const char* name;
    const char* folder; // below the scratch folder
};
// Entry 0 must stay the data folder: the code below uses index 0 for it, and the saved values are
// kept in this same order.
constexpr Variable kVariables[] = { { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" } };

// What the user's data folder holds that this process reads (its fonts, icon and cursor themes,
// file types) rather than writes.
const char* const kReadFromDataHome[] = { "fonts", "icons", "mime" };

// A variable set to nothing differs from one not set, so the flag is kept beside the value and a
// child gets back exactly what was there.
struct Given {
    bool set = false;
    QByteArray value;
};

struct State {
    QMutex mutex;
    QString scratch; // empty until the scratch folders are in use
    Given given[std::size(kVariables)];
};

State& Folders()
{
    static State state;
    return state;
}

QString DataHomeFrom(const Given& given)
{
    const QString value = QFile::decodeName(given.value);
    // A relative path counts as none, as every reader of the variable takes it.
    if (given.set && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace

QString UseScratchUserFolders(const QString& scratch)
{
    State& state = Folders();
    const QMutexLocker lock(&state.mutex);
    if (!state.scratch.isEmpty())
        return state.scratch;
    // Saved before qputenv below overwrites them; afterwards the original values could not be had
    // from the environment.
    for (size_t i = 0; i < std::size(kVariables); ++i) {
        state.given[i].set = qEnvironmentVariableIsSet(kVariables[i].name);
        state.given[i].value = qgetenv(kVariables[i].name);
        QDir().mkpath(scratch + QLatin1Char('/') + QLatin1String(kVariables[i].folder));
    }
    const QString own = DataHomeFrom(state.given[0]);
    for (const char* name : kReadFromDataHome) {
        const QString mine = own + QLatin1Char('/') + QLatin1String(name);
        // Only folders the user has are linked. With the variable unset and home /home/u,
        // /home/u/.local/share/fonts appears as data/fonts in the scratch folder.
        if (QFileInfo(mine).isDir())
            QFile::link(mine, scratch + QStringLiteral("/data/") + QLatin1String(name));
    }
    for (const Variable& variable : kVariables)
        qputenv(variable.name, QFile::encodeName(scratch + QLatin1Char('/') + QLatin1String(variable.folder)));
    // Stored last, under the same lock, so the other functions see either no redirection or a
    // complete one.
    state.scratch = scratch;
    return scratch;
}

QString ScratchUserFolders()
{
    State& state = Folders();
    const QMutexLocker lock(&state.mutex);
    return state.scratch;
}

QString UserDataHome()
{
    State& state = Folders();
    const QMutexLocker lock(&state.mutex);
    if (!state.scratch.isEmpty())
        return DataHomeFrom(state.given[0]);
    return DataHomeFrom({ qEnvironmentVariableIsSet(kVariables[0].name), qgetenv(kVariables[0].name) });
}

QProcessEnvironment UserEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    State& state = Folders();
    const QMutexLocker lock(&state.mutex);
    if (state.scratch.isEmpty())
        return environment;
    for (size_t i = 0; i < std::size(kVariables); ++i) {
        const QString name = QLatin1String(kVariables[i].name);
        // A variable that was not set at the start is removed, or the child would inherit the
        // scratch path.
        if (state.given[i].set)
            environment.insert(name, QFile::decodeName(state.given[i].value));
        else
            environment.remove(name);
    }
    return environment;
}

QList<QByteArray> UserEnvironmentLines()
{
    State& state = Folders();
    const QMutexLocker lock(&state.mutex);
    QList<QByteArray> lines;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        // The "=" is part of the match, so a longer name that merely begins with XDG_DATA_HOME is
        // passed on untouched.
        const bool replaced = !state.scratch.isEmpty() && std::any_of(std::begin(kVariables), std::end(kVariables),
            [&](const Variable& v) { return line.startsWith(QByteArray(v.name) + '='); });
        if (!replaced)
            lines << line;
    }
    // The entries dropped above come back at the end with their saved bytes, never decoded, so a
    // path that is not valid text survives; one that was unset stays out.
    if (!state.scratch.isEmpty()) {
        for (size_t i = 0; i < std::size(kVariables); ++i) {
            if (state.given[i].set)
                lines << QByteArray(kVariables[i].name) + '=' + state.given[i].value;
        }
    }
    return lines;
}

} // namespace platform
