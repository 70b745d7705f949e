#pragma once

namespace shell {

// What the message hub asks of the web engine's stored data when the network repair reports a
// step. The repair worker leaves the engine's files alone while the browser runs, so each step
// takes effect through the engine itself, at once, and never behind the back of an open store.
// The page view's engine profile implements it.
class EngineDataServices
{
public:
    virtual ~EngineDataServices() = default;

    // Empties the engine's HTTP cache.
    virtual void ClearHttpCache() = 0;
    // Deletes every cookie, kept or per session: later requests send none.
    virtual void DeleteAllCookies() = 0;
    // Clears what else the engine keeps only for a while and makes again, as far as it offers to.
    virtual void ClearTemporaryData() = 0;
};

} // namespace shell
