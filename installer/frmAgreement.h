#pragma once

#include "installer/InstallSteps.h"

#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace controls {
class mButton;
class oCheckBox;
}
namespace imaging {
class PngImage;
}

namespace installer {

class FrmInstall;

// The agreement window: eight agreement pictures fade in one after another, then the accept
// switch, a hint and the button "继续安装", enabled only while the switch is on. The button
// opens the installation window and closes this one.
class frmAgreement : public QWidget
{
    Q_OBJECT
public:
    explicit frmAgreement(InstallSource source, QWidget* parent = nullptr);

    imaging::PngImage* Picture(int index) const { return m_imgAg[size_t(index)]; }
    controls::oCheckBox* Switch() const { return m_mcb; }
    controls::mButton* ContinueButton() const { return m_mButton1; }
    QLabel* Hint() const { return m_label1; }
    // The installation window once the button was clicked (it deletes itself when closed).
    FrmInstall* Install() const { return m_install; }

    // Called with the new installation window before it is shown (tests replace the picker).
    void SetInstallHook(std::function<void(FrmInstall*)> hook) { m_hook = std::move(hook); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PictureFaded(int index, int opacity);
    void ContinueClicked();

    InstallSource m_source;
    std::array<imaging::PngImage*, 8> m_imgAg{};
    controls::oCheckBox* m_mcb = nullptr;
    QLabel* m_label1 = nullptr;
    controls::mButton* m_mButton1 = nullptr;
    FrmInstall* m_install = nullptr;
    std::function<void(FrmInstall*)> m_hook;
    bool m_loaded = false;
    QPointF m_pressAt;
};

} // namespace installer
