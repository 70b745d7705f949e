#pragma once

#include "shell/messages/ConfigFormServices.h"
#include "shell/messages/EngineDataServices.h"
#include "shell/messages/MainFrameServices.h"
#include "shell/messages/PageContainerServices.h"
#include "shell/messages/PageFormServices.h"
#include "shell/messages/PageWindowsServices.h"
#include "shell/messages/PanelLayerServices.h"

namespace shell {

// The windows the message hub reaches, one pointer per owner. Every pointer is set and
// outlives the hub; only engineData may be null.
struct BrowserServices
{
    PageFormServices* pageForm = nullptr;
    PageContainerServices* pages = nullptr;
    PanelLayerServices* panels = nullptr;
    MainFrameServices* mainFrame = nullptr;
    PageWindowsServices* pageWindows = nullptr;
    ConfigFormServices* configForm = nullptr;
    // The web engine's stored data; null (nothing to clear) where no engine runs.
    EngineDataServices* engineData = nullptr;
};

} // namespace shell
