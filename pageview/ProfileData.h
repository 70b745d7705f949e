#pragma once

#include "shell/messages/EngineDataServices.h"

class QWebEngineProfile;

namespace pageview {

// The stored data of the engine profile every page shares, cleared through the engine itself:
// it holds its cache and cookie files open, so deleting them beside it would change nothing
// until the next start and lose what it writes meanwhile. Each call takes effect at once for
// the pages that follow; the engine finishes the work on the disk by itself.
class ProfileData final : public shell::EngineDataServices
{
public:
    // `profile` outlives this object.
    explicit ProfileData(QWebEngineProfile* profile);

    void ClearHttpCache() override;
    void DeleteAllCookies() override;
    // Of the short-lived data the repair's temporary step covers (caches, shader cache, blob
    // storage, service-worker caches), the engine offers a call for its cache alone.
    void ClearTemporaryData() override;

private:
    QWebEngineProfile* m_profile;
};

} // namespace pageview
