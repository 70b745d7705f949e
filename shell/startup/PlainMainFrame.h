#pragma once

#include "shell/messages/MainFrameServices.h"

#include <QWidget>

namespace shell {

// A plain top-level window titled "星澜浏览器" that stands in for the skinned main frame until the
// frame exists. It is shown, restored and centred as the frame would be, without the fade.
class PlainMainFrame : public QWidget, public MainFrameServices
{
    Q_OBJECT
public:
    explicit PlainMainFrame(QWidget* parent = nullptr);

    bool IsActiveWindow() const override;
    void SetWindowStateNormal() override;
    void SetFormAlpha(int alpha) override;
    void CentreOnScreen() override;
    void ShowFrmmain() override;
};

} // namespace shell
