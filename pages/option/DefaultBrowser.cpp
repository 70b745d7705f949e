/*
 * Makes this program the user's handler for http and https links and tells whether it still is.
 * Register writes the open command to the registry file, then a desktop entry, then names that
 * entry in mimeapps.list. IsDefault reads the three files afresh and compares them with values
 * built by the same methods, so a change to what is written must be made in the check as well. An
 * object holds just the program's folder and file name; the state itself lives in the files.
 */
#include "pages/option/DefaultBrowser.h"

#include "installer/DesktopEntry.h"
#include "installer/DesktopIcon.h"
#include "installer/ModReg.h"
#include "shell/startup/WindowIcon.h"
#include "platform/AppPath.h"
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace pages {

namespace {

const QString kRoot = QStringLiteral("HKEY_CLASSES_ROOT");
// IsDefault looks at this key. The one below it is a key of its own that ends in "default", not
// this key's default value, and it gets the bare program path.
const QString kCommandKey = QStringLiteral("http\\shell\\open\\command");
const QString kCommandDefaultKey = QStringLiteral("http\\shell\\open\\command\\default");
const QString kDdeKey = QStringLiteral("http\\shell\\open\\ddeexec\\Application");
// The store keeps a key's default value under this name, as exported registry files spell it.
const QString kDefaultValue = QStringLiteral("@");
const QString kDefaultsGroup = QStringLiteral("[Default Applications]");
const char* const kSchemes[] = {"x-scheme-handler/http", "x-scheme-handler/https"};

// A link is written through (QSaveFile writes the file it names): a mimeapps.list kept
// elsewhere stays where it is.
bool WriteWhole(const QString& file, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // The bytes go to a temporary file that takes the target's place at commit(), so a failed
    // write leaves the old file whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Gives the lines without their line ends. A file that is missing or cannot be opened gives an
// empty list, just like an empty one.
QStringList ReadLines(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    // Trailing blank lines are dropped because the writers add a final line break themselves;
    // kept, they would pile up with each registration.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// The first handler a mimeapps.list names for `scheme` in its defaults group.
QString DefaultHandler(const QStringList& lines, const QString& scheme)
{
    bool inDefaults = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the defaults, so the same scheme listed under another
            // group is not taken for the default.
            inDefaults = line == kDefaultsGroup;
            continue;
        }
        if (!inDefaults)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != scheme)
            continue;
        // The value is a list: "a.desktop;b.desktop;" gives "a.desktop", and an empty value gives
        // an empty string. The first line for the scheme decides, even when it is empty.
        return line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
    }
    return {};
}

// `lines` with the defaults group naming `handler` for every scheme, other lines kept.
QStringList WithDefaults(QStringList lines, const QString& handler)
{
    int group = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kDefaultsGroup) {
            group = i;
            break;
        }
    }
    if (group < 0) {
        // A blank line parts the new group from what stands before it; an empty file starts with
        // the group itself.
        if (!lines.isEmpty())
            lines << QString();
        lines << kDefaultsGroup;
        group = lines.size() - 1;
    }
    // From here on the group's entries are the lines from group + 1 up to, but not including, end.
    int end = group + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    // New entries go after the group's last entry, before the blank lines that part it from the
    // next group.
    while (end > group + 1 && lines[end - 1].trimmed().isEmpty())
        --end;
    for (const char* scheme : kSchemes) {
        const QString key = QString::fromLatin1(scheme);
        const QString entry = key + QLatin1Char('=') + handler + QLatin1Char(';');
        bool replaced = false;
        // Replaces the first line for the scheme, which is the one DefaultHandler reads back.
        for (int i = group + 1; i < end; ++i) {
            const int eq = lines[i].indexOf(QLatin1Char('='));
            if (eq > 0 && lines[i].left(eq).trimmed() == key) {
                lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines.insert(end++, entry);
    }
    return lines;
}

} // namespace

DefaultBrowser::DefaultBrowser(QString appPath, QString programName)
    : m_appPath(std::move(appPath))
    , m_programName(std::move(programName))
{
    if (m_appPath.isEmpty())
        m_appPath = platform::AppPath();
    // Exe and the file paths are joined to the folder without a separator, so it has to end in
    // one: "/opt/v" becomes "/opt/v/".
    if (!m_appPath.endsWith(QLatin1Char('/')))
        m_appPath += QLatin1Char('/');
    if (m_programName.isEmpty())
        m_programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString DefaultBrowser::Exe() const
{
    return m_appPath + m_programName;
}

QString DefaultBrowser::Command() const
{
    // Both parts are quoted, so a folder name with a space stays one argument; %1 is where the
    // address goes.
    return QLatin1Char('"') + Exe() + QStringLiteral("\" \"%1\"");
}

QString DefaultBrowser::RegistryFile() const
{
    return m_appPath + QStringLiteral("User/Registry.dat");
}

QString DefaultBrowser::DesktopFile() const
{
    // The user's own data folder, whatever the browser's process points at for the web engine.
    return platform::UserDataHome() + QStringLiteral("/applications/") + DesktopFileName();
}

QString DefaultBrowser::MimeAppsFile() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/mimeapps.list");
}

bool DefaultBrowser::IsDefault() const
{
    const installer::RegistryStore store(RegistryFile());
    const QVariant command = store.Value(kRoot, kCommandKey, kDefaultValue);
    // A value of another type does not count, even if its text would match.
    if (command.typeId() != QMetaType::QString || command.toString() != Command())
        return false;
    const QStringList mime = ReadLines(MimeAppsFile());
    // Both schemes must name this entry; holding http alone is not being the default.
    for (const char* scheme : kSchemes) {
        if (DefaultHandler(mime, QString::fromLatin1(scheme)) != DesktopFileName())
            return false;
    }
    // The desktop entry must still start this program.
    const QStringList entry = ReadLines(DesktopFile());
    // The whole line is compared, so an entry left by a copy of the program in another folder
    // fails here.
    return entry.contains(QStringLiteral("Exec=") + installer::DesktopExecValue(Exe(), QStringLiteral("%u")));
}

bool DefaultBrowser::Register() const
{
    installer::RegistryStore store(RegistryFile());
    store.Hold();
    store.SetKeyValue(kRoot, kCommandKey, kDefaultValue, Command(), installer::REG_SZ);
    store.SetKeyValue(kRoot, kCommandDefaultKey, kDefaultValue, Exe(), installer::REG_SZ);
    store.SetKeyValue(kRoot, kDdeKey, kDefaultValue, QStringLiteral("Veltrana"), installer::REG_SZ);
    const bool stored = store.Flush();
    // Tried even when the registry file could not be written; the result is true only if both
    // parts succeeded.
    const bool desktop = RegisterWithDesktop();
    return stored && desktop;
}

bool DefaultBrowser::RegisterWithDesktop() const
{
    // Menus show the entry with the program's icon; without the picture they show none, which
    // does not stop the registration.
    const QString icon = m_appPath + installer::kIconPngFile;
    installer::WriteIconPng(icon, shell::IconResourceBytes());
    QString iconValue = icon;
    // A backslash starts an escape in a desktop entry's values, so each one is doubled.
    iconValue.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QStringList entry;
    entry << QStringLiteral("[Desktop Entry]") << QStringLiteral("Type=Application")
          << QStringLiteral("Name=星澜浏览器") << QStringLiteral("GenericName=网页浏览器")
          << QStringLiteral("Exec=") + installer::DesktopExecValue(Exe(), QStringLiteral("%u"))
          << QStringLiteral("Path=") + m_appPath << QStringLiteral("Icon=") + iconValue
          << QStringLiteral("Terminal=false") << QStringLiteral("Categories=Network;WebBrowser;")
          << QStringLiteral("MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;");
    // Written before mimeapps.list, so that a failure here does not leave the list naming an entry
    // that was never made.
    if (!WriteWhole(DesktopFile(), (entry.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()))
        return false;
    // Starts from the lines already there, so the user's choices for other types are carried over.
    const QStringList mime = WithDefaults(ReadLines(MimeAppsFile()), DesktopFileName());
    return WriteWhole(MimeAppsFile(), (mime.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace pages
