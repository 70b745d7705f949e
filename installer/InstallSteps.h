#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace installer {

// What the setup program carries: the intro video and the program archive.
struct InstallSource
{
    QByteArray movie;
    // Copies the archive into the device; false on failure. Unset when the setup carries none.
    std::function<bool(QIODevice&)> writeArchive;
};

// The five install steps without any window: each Tick runs the step the step number names,
// as the 300 ms step timer of the installation window does. Signals tell the window what to
// show; Running() says whether the step timer should keep going.
class InstallSteps : public QObject
{
    Q_OBJECT
public:
    InstallSteps(InstallSource source, int majorVersion, QString documents, QObject* parent = nullptr);
    ~InstallSteps() override;

    // The unpacker, started in the target folder with the archive's name after `arguments`.
    void SetUnpacker(const QString& program, const QStringList& arguments);
    // Where the two shortcuts go (the menu's applications folder and the desktop).
    void SetLinkFolders(const QString& menu, const QString& desktop);

    // One tick of the step timer; `target` is the folder as shown (a final "/" is added).
    void Tick(const QString& target);

    int Step() const { return m_step; }
    int Progress() const { return m_progress; }
    bool Running() const { return m_running; }
    int Error() const { return m_error; }
    bool ErrorShown() const { return m_error != 0; }
    const QString& Target() const { return m_target; }

    // Both program files are in the folder.
    static bool ProgramFilesPresent(const QString& target);
    // Whether the setup program may install into `target` without asking: the folder does not
    // exist yet, is empty, holds this browser, or holds only names the browser and the setup
    // program use (an installation whose user data was kept, one that stopped half way).
    static bool IsInstallFolder(const QString& target);

    // The finish button: starts the browser with `address` and gives true, or raises error 4
    // (and stops the step timer) when a program file is missing.
    bool Finish(const QString& address);

    // Window closing: the intro video is removed from the target folder.
    void Cleanup();

    // The GL driver of the setup program keeps no shaders it compiles (for the intro video) in the
    // user's cache folder, unless its environment says where or whether it should; the browser the
    // finish button starts gets the environment as it was. Before the first window is shown.
    static void KeepDriverShadersOff();

    // The parts of the last step, also used on their own.
    static bool AddLink(const QString& folder, const QString& program);
    static void WriteRegistry(const QString& target);

signals:
    void VisitDownloads();
    void PlayMovie(const QString& file);
    void ProgressChanged(int progress);
    void ErrorRaised(int error, const QString& title, const QString& text);
    void ErrorCleared();
    void Completed();

private:
    bool RunStep(int step);
    void RaiseError(int error, const QString& problem = QString());
    bool WriteArchive();
    bool StartUnpacker();
    void WriteInstalledList();
    void WritePersonsList();
    void Complete();
    void SetProgress(int progress);

    InstallSource m_source;
    int m_major;
    QString m_documents;
    QString m_unpacker = QStringLiteral("tar");
    QStringList m_unpackerArgs{QStringLiteral("-xzf")};
    QString m_menuFolder;
    QString m_desktopFolder;

    QString m_target;
    int m_step = 0;
    int m_progress = 0;
    bool m_running = true;
    int m_error = 0;
    // What kept step 2 from writing: the folder or file and the system's reason ("" when
    // nothing failed).
    QString m_problem;
    QProcess* m_process = nullptr;
    bool m_unpackerFailed = false;
    // Lists the archive's names beside the unpacker, for the uninstaller's list.
    QProcess* m_lister = nullptr;
    QStringList m_archiveNames;
    QStringList m_foreignNames;
    // What the folder held of the person's before the installation (kPersonsList): the names an
    // earlier list gave, and those the folder held that the installation may still take out as
    // its own (m_before) once the archive's names are known.
    QStringList m_personsNames;
    QStringList m_before;
    // Over an installation without its own list: the archive's names were the browser's before.
    bool m_browsersBefore = false;
    bool m_listed = false;
};

} // namespace installer
