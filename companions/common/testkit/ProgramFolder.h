#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary program folder for tests that run the real companion programs: the built programs
// are linked or copied in (a program finds its folder from its own executable, so a symbolic
// link would not do), stand-ins take the names of the others, and a private runtime folder keeps
// the message endpoints of this test apart from every other.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();

    bool IsValid() const;
    QString Path() const; // with a trailing '/'
    QString File(const QString& relative) const { return Path() + relative; }

    // A program from the build's program folder, under its own name.
    bool AddProgram(const QString& name);
    // The stand-in program under `name`, in `subfolder` ("" or e.g. "Apps/notes").
    bool AddStub(const QString& name, const QString& subfolder = QString());

    // Starts a program of this folder detached and remembers it for the clean-up.
    qint64 Start(const QString& relative, const QStringList& arguments = {});
    // Starts the browser stand-in "Veltrana4" that the manager watches.
    qint64 StartBrowser();
    // Starts a stand-in under `name` that stays until it is ended (another folder's manager, or
    // a worker that must keep running).
    qint64 StartStayingStub(const QString& name);
    // Stand-ins under `name` stay from now on instead of ending at once.
    bool MakeStubsStay(const QString& name);
    // Sends `text` to the endpoint whose socket is `socketPath` from the stand-in program
    // `relative` of this folder (the browser's "Veltrana4", say), as that program would; true once
    // the text was accepted.
    bool SendFrom(const QString& relative, const QString& socketPath, const QString& text) const;
    void Kill(qint64 pid);
    static bool IsAlive(qint64 pid);

    // Lines of a started.log ("" = the one in the folder itself).
    QStringList StartedLog(const QString& subfolder = QString()) const;

    // The stand-in program's own file.
    static QString StubPath();

    // Process ids of programs running from this folder.
    QList<qint64> RunningHere(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    QList<qint64> m_started;
};
