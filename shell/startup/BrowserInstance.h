#pragma once

#include "platform/process/SingleInstance.h"

#include <QString>

#include <optional>

namespace shell {

// The previous-instance test of the browser program and the hand-over of a second launch. It
// needs no window system, so a second launch can end before it opens the display.
class BrowserInstance
{
public:
    BrowserInstance();

    // True when another browser of this user already runs, or another copy of this program
    // folder's browser, whose data it writes; otherwise this process now holds the browser's
    // locks for as long as this object lives. A second launch holds none of them: a third one
    // made meanwhile meets the running browser's, not this one's. Asked once; later calls repeat
    // the answer. Works before any application object exists.
    bool IsSecondLaunch();

    // The running copy says, beside its data, in which folder its endpoint listens ("" when it
    // listens nowhere), so that a second launch under another runtime folder, or with none,
    // still reaches it. Only while this copy holds the lock beside the data.
    void NameEndpointFolder(const QString& folder);

    // What became of a second launch's command line.
    enum class Outcome {
        HandedOver, // the running browser took it
        Lost, // it could not be handed over (see HandOver)
        // The browser that kept this launch out ended meanwhile: this launch now holds the locks
        // and starts as the browser, with its own command line.
        Start,
    };

    // Sends "openveltrana://" + the command line, exactly as received, to the running browser's
    // endpoint: the one in this process's runtime folder, or the one the running copy of this
    // program folder names. While that browser is still starting, waits a few seconds for its
    // endpoint to open. A browser that is ending takes nothing: this launch waits for it to be
    // gone (as long as for an endpoint to open) and is then the browser itself. Lost when the
    // text reached nobody: the browser listens nowhere, never opened its endpoint in that time,
    // did not take the text, or was still ending when the time was up.
    Outcome HandOver(const QString& commandLine);

    // The browser has begun to end and takes no hand-over from now on: a launch that finds it
    // waits for it to be gone instead of handing over. Only while this copy holds the lock
    // beside the data.
    void NoteEnding();

    // How long a hand-over waits for the endpoint to open and then for "accepted". A process
    // that holds both ends (a test) cannot answer while it waits, so it shortens them.
    static void SetHandOverWaits(int endpointMs, int acceptedMs);

private:
    // The running copy's endpoint folder as it names it: nothing while it has named none yet,
    // "" when it listens nowhere.
    std::optional<QString> NamedEndpointFolder(const std::optional<QByteArray>& note) const;
    // Tries again for the locks a second launch found held; true when this process holds both now
    // (and is no second launch any more).
    bool TakeLocks();

    // In the runtime folder, beside the endpoint a second launch hands over to.
    platform::SingleInstance m_lock;
    // Beside the data ("User/" of the program folder): two copies never write the same data,
    // even where the runtime folder's lock cannot be had (its file replaced by a symbolic link
    // or a folder, the folder read-only, another runtime folder). Its folder is that of the
    // program folder as it stands when the test is made; none when the program folder is unknown.
    std::optional<platform::SingleInstance> m_dataLock;
    bool m_tested = false;
    bool m_second = false;
    // The runtime folder's lock was another's: that browser listens in this runtime folder.
    bool m_runtimeHeld = false;
};

} // namespace shell
