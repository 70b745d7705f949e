#include "installer/InstallSteps.h"

#include "installer/DesktopEntry.h"
#include "installer/DesktopIcon.h"
#include "installer/InstallTexts.h"
#include "installer/ModReg.h"
#include "installer/ModSystemPath.h"
#include "platform/ProductVersion.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace installer {

namespace {

// Files the programs make beside themselves while they run: the window icon, the menus' icon
// (the setup program writes it too) and the downloader's hand-over file with its lock. They go
// with the program.
const QStringList& RuntimeFiles()
{
    static const QStringList names{kIconFile, kIconPngFile, QStringLiteral("dwnmessage.ini"),
        QStringLiteral("dwnmessage.ini.lock")};
    return names;
}

// The names of one of the folder's lists (none without it).
QStringList ReadList(const QString& target, const QString& list)
{
    QStringList names;
    QFile file(target + list);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                names << QString::fromUtf8(line);
    }
    return names;
}

// The names of the folder's list of an earlier installation (none without one).
QStringList ReadInstalledList(const QString& target)
{
    return ReadList(target, kInstalledList);
}

// Whether `path` names anything, a link that leads nowhere too.
bool Present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Every entry below `folder` of `target` ("" for the whole target), relative to the target,
// folders ending in "/", whatever letters a name holds; a link is an entry of its own and never
// followed. None when the folder is not there or is a link.
QStringList EntriesBelow(const QString& target, const QString& folder)
{
    QStringList names;
    const QFileInfo top(target + folder);
    if (!top.isDir() || top.isSymLink())
        return names;
    QDirIterator it(top.filePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    const qsizetype base = WithSeparator(QFileInfo(target).filePath()).size();
    while (it.hasNext()) {
        QString name = it.next().mid(base);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            name += QLatin1Char('/');
        names << name;
    }
    return names;
}

// The person's list: each name followed by a NUL byte.
QStringList ReadPersonsList(const QString& target)
{
    QStringList names;
    QFile file(target + kPersonsList);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& name : file.readAll().split('\0'))
            if (!name.isEmpty())
                names << QString::fromUtf8(name);
    }
    return names;
}

// A name of a list without the "/" that marks a folder, for comparing names of lists of either kind.
QString Bare(QString name)
{
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    while (name.startsWith(QStringLiteral("./")))
        name.remove(0, 2);
    return name;
}

QSet<QString> BareSet(const QStringList& names)
{
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(Bare(name));
    return set;
}

// Makes `folder` and every missing folder above it. "" when the folder is there; otherwise the
// problem line naming the first folder that could not be made and the system's reason.
QString MakeFolders(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    qsizetype at = 0;
    while (at >= 0) {
        at = path.indexOf(QLatin1Char('/'), at + 1);
        const QString part = at < 0 ? path : path.left(at);
        const QByteArray name = QFile::encodeName(part);
        struct stat info{};
        if (::stat(name.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            return FolderProblem(part, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        }
        if (::mkdir(name.constData(), 0755) != 0 && errno != EEXIST)
            return FolderProblem(part, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
}

// The driver's own switch, when the setup program set it rather than the person.
bool& DriverShadersTurnedOff()
{
    static bool off = false;
    return off;
}

const char kDriverShaderCacheOff[] = "MESA_SHADER_CACHE_DISABLE";

} // namespace

void InstallSteps::KeepDriverShadersOff()
{
    for (const char* chosen : { kDriverShaderCacheOff, "MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DISABLE" })
        if (qEnvironmentVariableIsSet(chosen))
            return;
    qputenv(kDriverShaderCacheOff, "true");
    DriverShadersTurnedOff() = true;
}

InstallSteps::InstallSteps(InstallSource source, int majorVersion, QString documents, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_major(majorVersion)
    , m_documents(std::move(documents))
    , m_menuFolder(GetSystemPath(2))
    , m_desktopFolder(GetSystemPath(0))
{
}

InstallSteps::~InstallSteps()
{
    // The unpacker goes on by itself when the setup program ends before it.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->setParent(nullptr);
    }
    if (m_lister && m_lister->state() != QProcess::NotRunning) {
        m_lister->disconnect(this);
        m_lister->kill();
        m_lister->waitForFinished(1000);
    }
}

void InstallSteps::SetUnpacker(const QString& program, const QStringList& arguments)
{
    m_unpacker = program;
    m_unpackerArgs = arguments;
}

void InstallSteps::SetLinkFolders(const QString& menu, const QString& desktop)
{
    m_menuFolder = menu;
    m_desktopFolder = desktop;
}

void InstallSteps::Tick(const QString& target)
{
    if (!m_running)
        return;
    m_target = WithSeparator(target);
    if (RunStep(m_step))
        ++m_step;
}

void InstallSteps::SetProgress(int progress)
{
    m_progress = progress;
    emit ProgressChanged(progress);
}

void InstallSteps::RaiseError(int error, const QString& problem)
{
    m_error = error;
    emit ErrorRaised(error, ErrorTitle(error), ErrorText(error, m_target, problem));
}

bool InstallSteps::RunStep(int step)
{
    switch (step) {
    case 0:
        emit VisitDownloads();
        if (BreaksDriveRule(m_major, m_target, m_documents)) {
            m_running = false;
            RaiseError(1);
            return false;
        }
        SetProgress(10);
        return true;
    case 1: {
        // A name of the programs' own files that the folder already held is not ours to list for
        // the uninstaller, unless an earlier installation wrote it (its list says so, or it
        // predates the lists).
        m_foreignNames.clear();
        const QStringList earlier = ReadInstalledList(m_target);
        const bool unlisted = earlier.isEmpty() && ProgramFilesPresent(m_target);
        for (const QString& name : RuntimeFiles()) {
            if (QFileInfo::exists(m_target + name) && !unlisted && !earlier.contains(name))
                m_foreignNames << name;
        }
        // What the folder holds already, at any depth, is the person's where it held other files
        // too (the question was asked). Where an earlier installation left its list of the
        // person's files (with the data kept), that list says it, as far as its names are still
        // there: what came since (themes from the store) is the browser's. Over an earlier
        // installation without that list, what its own list names is the browser's and
        // everything else the person's (its forerunner said it for Theme/ and Customize/ alone).
        // In a folder of this browser alone (its data kept by an uninstallation) nothing else is
        // the person's. The names the installation writes itself are taken out once it is known
        // which they are.
        m_personsNames.clear();
        m_before.clear();
        m_browsersBefore = false;
        if (Present(m_target + kPersonsList)) {
            for (const QString& name : ReadPersonsList(m_target))
                if (Present(m_target + name))
                    m_personsNames << name;
        } else {
            const bool asked = !IsInstallFolder(m_target);
            const bool oldList = Present(m_target + kOldPersonsList);
            const QStringList older = ReadList(m_target, kOldPersonsList);
            for (const QString& name : older)
                if (Present(m_target + name))
                    m_personsNames << name;
            if (asked || ProgramFilesPresent(m_target) || Present(m_target + kInstalledList)) {
                const QSet<QString> earlierSet = BareSet(earlier);
                const QSet<QString> olderSet = BareSet(older);
                for (const QString& name : EntriesBelow(m_target, QString())) {
                    const QString bare = Bare(name);
                    const bool shared = bare.startsWith(QStringLiteral("Theme/")) || bare.startsWith(QStringLiteral("Customize/"));
                    if (!asked && (earlierSet.contains(bare) || (oldList && shared && !olderSet.contains(bare))))
                        continue;
                    m_before << name;
                }
                // Without its own list, an earlier installation wrote what this one writes.
                m_browsersBefore = !asked && earlier.isEmpty();
            }
        }
        // Every missing folder of the path is made (a fresh account may have no documents
        // folder yet); an existing folder is used as it is.
        m_problem = MakeFolders(m_target);
        const QString movie = m_target + kIntroVideo;
        QFile file(movie);
        // Truncated: an older, longer video must not keep its tail.
        if (!m_source.movie.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(m_source.movie);
            file.close();
            emit PlayMovie(movie);
        }
        SetProgress(20);
        return true;
    }
    case 2:
        if (!m_problem.isEmpty() || !WriteArchive()) {
            m_running = false;
            RaiseError(2, m_problem);
            return false;
        }
        SetProgress(30);
        return true;
    case 3:
        if (!QFileInfo::exists(m_target + kArchiveFile) || !StartUnpacker()) {
            m_running = false;
            RaiseError(3);
            return false;
        }
        SetProgress(90);
        return true;
    case 4: {
        if (m_process && m_process->state() != QProcess::NotRunning)
            return false; // still unpacking: wait for it, quietly
        if (m_lister && m_lister->state() != QProcess::NotRunning)
            return false;
        if (!m_unpackerFailed && ProgramFilesPresent(m_target)) {
            Complete();
            return true;
        }
        if (m_error != 4)
            RaiseError(4);
        // A failed unpacker will not bring the files; a missing one may still arrive.
        if (m_unpackerFailed)
            m_running = false;
        return false;
    }
    default:
        return false;
    }
}

bool InstallSteps::WriteArchive()
{
    const QString path = m_target + kArchiveFile;
    if (!m_source.writeArchive) {
        // Nothing to unpack: an archive left by an earlier run must not stand in for it.
        QFile::remove(path);
        return true;
    }
    // Truncated: no older, longer archive keeps its tail. A short write fails the step.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_problem = FileProblem(path, file.errorString());
        return false;
    }
    if (!m_source.writeArchive(file)) {
        m_problem = FileProblem(path, file.errorString());
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        m_problem = FileProblem(path, file.errorString());
        return false;
    }
    return true;
}

bool InstallSteps::StartUnpacker()
{
    delete m_process;
    m_process = new QProcess(this);
    m_unpackerFailed = false;
    m_process->setWorkingDirectory(m_target);
    m_process->setProgram(m_unpacker);
    m_process->setArguments(QStringList(m_unpackerArgs) << kArchiveFile);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_unpackerFailed = status != QProcess::NormalExit || code != 0;
    });
    m_process->start();
    if (!m_process->waitForStarted(10000))
        return false;

    delete m_lister;
    m_lister = new QProcess(this);
    m_archiveNames.clear();
    m_listed = false;
    m_lister->setWorkingDirectory(m_target);
    m_lister->setStandardErrorFile(QProcess::nullDevice());
    connect(m_lister, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const QByteArray out = m_lister->readAllStandardOutput();
        m_listed = status == QProcess::NormalExit && code == 0;
        if (!m_listed)
            return;
        for (const QByteArray& line : out.split('\n')) {
            if (!line.isEmpty())
                m_archiveNames << QFile::decodeName(line);
        }
    });
    // Names as they are, whatever the locale (no quoting of other letters).
    m_lister->start(QStringLiteral("tar"), {QStringLiteral("-tzf"), kArchiveFile, QStringLiteral("--quoting-style=literal")});
    return true;
}

void InstallSteps::WriteInstalledList()
{
    // Without the archive's names the uninstaller falls back to the names it knows.
    if (!m_listed)
        return;
    QStringList names;
    auto add = [&names](QString name) {
        while (name.startsWith(QStringLiteral("./")))
            name.remove(0, 2);
        // Only names inside the folder.
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name == QStringLiteral("..")
            || name.startsWith(QStringLiteral("../")) || name.contains(QStringLiteral("/../"))
            || name.endsWith(QStringLiteral("/..")) || name.contains(QLatin1Char('\n')))
            return;
        names << name;
    };
    for (const QString& name : std::as_const(m_archiveNames))
        add(name);
    for (const QString& name : {kIntroVideo, kArchiveFile, QStringLiteral("User/"), kRegistryFile, kShortcutList, kInstalledList})
        add(name);
    add(kPersonsList);
    for (const QString& name : RuntimeFiles())
        if (!m_foreignNames.contains(name))
            add(name);
    // An earlier installation into the same folder wrote these; whatever of them is still
    // there belongs to the browser, not to the user.
    for (const QString& name : ReadInstalledList(m_target)) {
        if (QFileInfo::exists(m_target + name))
            add(name);
    }
    names.sort();
    names.removeDuplicates();
    QSaveFile list(m_target + kInstalledList);
    if (QDir().mkpath(QFileInfo(list.fileName()).absolutePath()) && list.open(QIODevice::WriteOnly)) {
        list.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
        list.commit();
    }
}

void InstallSteps::WritePersonsList()
{
    // What the installation wrote itself is not the person's (a file of the archive replaced
    // the one that was there).
    QSet<QString> written;
    for (const QString& name : std::as_const(m_archiveNames))
        if (!name.endsWith(QLatin1Char('/')))
            written.insert(Bare(name));
    for (const QString& name : {kIntroVideo, kArchiveFile, kRegistryFile, kShortcutList, kInstalledList, kPersonsList,
             kOldPersonsList, kUninstaller, kIconPngFile})
        written.insert(name);
    for (const QString& name : RuntimeFiles())
        if (!m_foreignNames.contains(name))
            written.insert(name);
    const QSet<QString> archived = BareSet(m_archiveNames);
    QStringList names = m_personsNames;
    for (const QString& name : std::as_const(m_before)) {
        const QString bare = Bare(name);
        if (written.contains(bare))
            continue;
        // An earlier installation without a list of its own wrote what this one writes, its
        // folders too.
        if (m_browsersBefore && (archived.contains(bare) || bare == QStringLiteral("User")))
            continue;
        names << name;
    }
    names.sort();
    names.removeDuplicates();
    // Written also when empty: it says that nothing there was the person's.
    QSaveFile list(m_target + kPersonsList);
    if (QDir().mkpath(QFileInfo(list.fileName()).absolutePath()) && list.open(QIODevice::WriteOnly)) {
        for (const QString& name : std::as_const(names))
            list.write(name.toUtf8() + '\0');
        if (list.commit())
            QFile::remove(m_target + kOldPersonsList); // the newer list says all it said
    }
}

void InstallSteps::Complete()
{
    const QString program = m_target + kBrowserProgram;
    // The shortcuts' icon; a file of that name the folder held before is the user's and stays.
    if (!m_foreignNames.contains(kIconPngFile)) {
        QFile icon(QStringLiteral(":/res/ICO/ICO"));
        if (icon.open(QIODevice::ReadOnly))
            WriteIconPng(m_target + kIconPngFile, icon.readAll());
    }
    QStringList links;
    for (const QString& folder : {m_menuFolder, m_desktopFolder}) {
        if (!folder.isEmpty() && AddLink(folder, program))
            links << WithSeparator(folder) + kShortcutName;
    }
    WriteRegistry(m_target);
    WritePersonsList();
    WriteInstalledList();
    // The uninstaller removes the shortcuts listed here.
    QSaveFile list(m_target + kShortcutList);
    if (QDir().mkpath(QFileInfo(list.fileName()).absolutePath()) && list.open(QIODevice::WriteOnly)) {
        list.write(links.join(QLatin1Char('\n')).toUtf8() + '\n');
        list.commit();
    }
    QFile::remove(m_target + kArchiveFile);
    m_running = false;
    SetProgress(100);
    if (m_error == 4) {
        m_error = 0;
        emit ErrorCleared();
    }
    emit Completed();
}

bool InstallSteps::AddLink(const QString& folder, const QString& program)
{
    if (!QDir().mkpath(folder))
        return false;
    // The icon is a string value: its backslashes are escaped. %u: the address the menu or an
    // "open with" passes; the MIME types offer the browser for web addresses and pages.
    QString icon = QFileInfo(program).absolutePath() + QLatin1Char('/') + kIconPngFile;
    icon.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=星澜浏览器4\n"
                                        "Exec=%1\nPath=%2\nIcon=%3\nTerminal=false\nCategories=Network;WebBrowser;\n"
                                        "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n")
                             .arg(DesktopExecValue(program, QStringLiteral("%u")), QFileInfo(program).absolutePath(), icon);
    QSaveFile file(WithSeparator(folder) + kShortcutName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    // Desktop folders start only entries that may be executed.
    QFile::setPermissions(file.fileName(), QFile::permissions(file.fileName()) | QFileDevice::ExeOwner);
    return true;
}

void InstallSteps::WriteRegistry(const QString& target)
{
    RegistryStore store(target + kRegistryFile);
    store.Hold(); // one write of the file for all rows
    // Failures are skipped: the browser runs without these entries.
    const QString emulation = QStringLiteral(
        "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION");
    store.CreateRegKey(kHkeyCurrentUser, emulation);
    store.SetKeyValue(kHkeyCurrentUser, emulation, QStringLiteral("Veltrana4.exe"), 0x8000, REG_DWORD);

    const QString uninstall = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrana");
    const QString nine(9, QLatin1Char(' '));
    store.CreateRegKey(kHkeyLocalMachine, uninstall);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("DisplayIcon"), target + kIconFile, REG_SZ);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("DisplayName"), QStringLiteral("星澜浏览器") + nine, REG_SZ);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("DisplayVersion"), platform::kProductVersion, REG_SZ);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("InstallLocation"), target, REG_SZ);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("Language"), 1, REG_DWORD);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("NoModify"), 1, REG_DWORD);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("NoRepair"), 1, REG_DWORD);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("Publisher"), QStringLiteral("Veltrana Team"), REG_SZ);
    store.SetKeyValue(kHkeyLocalMachine, uninstall, QStringLiteral("UninstallString"), target + kUninstaller + nine, REG_SZ);
    store.Flush();
}

bool InstallSteps::ProgramFilesPresent(const QString& target)
{
    const QString folder = WithSeparator(target);
    return QFileInfo::exists(folder + kBrowserProgram) && QFileInfo::exists(folder + kManagerProgram);
}

bool InstallSteps::IsInstallFolder(const QString& target)
{
    const QDir folder(target);
    if (!folder.exists() || ProgramFilesPresent(target))
        return true;
    static const QStringList ours{kBrowserProgram, kManagerProgram, QStringLiteral("VeltranaDownloader"),
        QStringLiteral("VeltranaDownloaderWindow.so"), QStringLiteral("VeltranaScreenshot"),
        QStringLiteral("VeltranaRepairNet"), QStringLiteral("VeltranaUninstall"), kIntroVideo, kArchiveFile,
        kUninstaller};
    // The browser's folders are a person's as well when no installation marked them: a folder of
    // the person's may hold a Temp/ or a Theme/ of its own. An installation leaves its registry
    // store in User/, and its lists, which an uninstallation keeping the data keeps.
    static const QStringList folders{QStringLiteral("Theme"), QStringLiteral("Customize"), QStringLiteral("User"),
        QStringLiteral("Temp"), QStringLiteral("Apps")};
    bool marked = false;
    for (const QString& mark : {kRegistryFile, kInstalledList, kPersonsList, kOldPersonsList})
        marked = marked || Present(WithSeparator(target) + mark);
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : entries) {
        if (!ours.contains(name) && !RuntimeFiles().contains(name) && !(marked && folders.contains(name)))
            return false;
    }
    return true;
}

bool InstallSteps::Finish(const QString& address)
{
    const QString target = m_target;
    if (!ProgramFilesPresent(target)) {
        m_running = false;
        RaiseError(4);
        return false;
    }
    QFile::remove(target + kIntroVideo);
    QProcess browser;
    browser.setProgram(target + kBrowserProgram);
    browser.setArguments({address});
    browser.setWorkingDirectory(target);
    if (DriverShadersTurnedOff()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(kDriverShaderCacheOff));
        browser.setProcessEnvironment(environment);
    }
    browser.startDetached();
    return true;
}

void InstallSteps::Cleanup()
{
    if (!m_target.isEmpty() && QFileInfo::exists(m_target + kIntroVideo))
        QFile::remove(m_target + kIntroVideo);
}

} // namespace installer

