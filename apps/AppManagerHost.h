#pragma once

#include <QObject>
#include <memory>

namespace controls {
class FrmAppManager_Shadow;
}
namespace imaging {
class PngImageClock;
}

namespace apps {

class FrmAppManager;

// The app manager window together with its shadow frame, as the browser keeps them: created
// hidden at start-up (the window's list and timer run from then on) and shown, not modal, from
// the app box, the settings page and the app command that opens it.
class AppManagerHost : public QObject
{
    Q_OBJECT
public:
    explicit AppManagerHost(QObject* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~AppManagerHost() override;

    FrmAppManager& Window() { return *m_window; }
    controls::FrmAppManager_Shadow& Frame() { return *m_frame; }

    // Shows the frame with the window inside it.
    void Show();
    // Shows it, then the given view (1: all apps, 0: running) with the manager row chosen.
    void ShowWithView(int tab);

private:
    std::unique_ptr<FrmAppManager> m_window;
    std::unique_ptr<controls::FrmAppManager_Shadow> m_frame;
};

} // namespace apps
