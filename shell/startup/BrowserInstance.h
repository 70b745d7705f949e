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
    // locks for as long as this object lives. Asked once; later calls repeat the answer. Works
    // before any application object exists.
    bool IsSecondLaunch();

    // Sends "openveltrana://" + the command line, exactly as received, to the running browser's
    // endpoint; when that browser is still starting, waits a few seconds for its endpoint to open.
    // A failed send is silent. Needs an application object for its wait.
    static void HandOver(const QString& commandLine);

    // How long a hand-over waits for the endpoint to open and then for "accepted". A process
    // that holds both ends (a test) cannot answer while it waits, so it shortens them.
    static void SetHandOverWaits(int endpointMs, int acceptedMs);

private:
    // In the runtime folder, beside the endpoint a second launch hands over to.
    platform::SingleInstance m_lock;
    // Beside the data ("User/" of the program folder): two copies never write the same data,
    // even where the runtime folder's lock cannot be had (its file replaced by a symbolic link
    // or a folder, the folder read-only). Its folder is that of the program folder as it stands
    // when the test is made; none when the program folder is unknown.
    std::optional<platform::SingleInstance> m_dataLock;
    bool m_tested = false;
    bool m_second = false;
};

} // namespace shell
