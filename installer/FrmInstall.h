#pragma once

#include "installer/InstallSteps.h"

#include <QHash>
#include <QPointF>
#include <QWidget>
#include <memory>
#include <functional>

class QLabel;
class QMediaPlayer;
class QNetworkAccessManager;
class QTimer;
class QVideoWidget;

namespace imaging {
class PngImage;
}

namespace installer {

class CloseMark;
class WindowEdge;

// The installation window: welcome picture, folder page, the five timed steps with the progress
// bar and the intro video, the error panel and the finish button. Lays out in twips.
class FrmInstall : public QWidget
{
    Q_OBJECT
public:
    explicit FrmInstall(InstallSource source, QWidget* parent = nullptr);
    ~FrmInstall() override;

    // Replaces the folder picker (tests); it gets the window and the prompt, "" means cancelled.
    void SetFolderPicker(std::function<QString(QWidget*, const QString&)> picker);
    // Replaces the question before installing into a folder holding other files (tests); it
    // gets the window and the question and gives whether to go on.
    void SetOtherFilesQuestion(std::function<bool(QWidget*, const QString&)> question);

    InstallSteps& Steps() { return *m_steps; }
    QString TargetText() const;
    QString ErrorTitleText() const;
    QString ErrorBodyText() const;
    bool FinishButtonShown() const;
    bool InstallStarted() const { return m_installStarted; }
    bool FolderPageReady() const;

    // The clicks of the page's buttons, as the user gives them.
    void ClickWelcomeInstall();
    void ClickFolder();
    void ClickFolderInstall();
    void ClickFinish();

    // The controls by their names (screenshots, tests).
    QWidget* Control(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void BuildControls();
    imaging::PngImage* Picture(const QString& resource, int left, int top, int width, int height, int opacity);
    QLabel* Label(int left, int top, int width, int height, const QColor& back);
    void Place(QWidget* w, double left, double top);
    double LeftOf(QWidget* w) const;
    double TopOf(QWidget* w) const;

    void WelcomeTick();
    void FolderTick();
    void StepTick();
    void ProgressTick();
    void ErrorTick();
    void FinishTick();
    void ShowError(int error, const QString& title, const QString& text);
    void ClearError();
    void PlayMovie(const QString& file);
    void MovieStopped();
    void SetDefaultFolder();

    std::unique_ptr<InstallSteps> m_steps;
    int m_major = 0;
    bool m_placed = false;
    QString m_documents;
    std::function<QString(QWidget*, const QString&)> m_picker;
    std::function<bool(QWidget*, const QString&)> m_otherFilesQuestion;
    bool m_installStarted = false;
    bool m_asking = false;
    bool m_welcomeStarted = false;
    bool m_movieEnded = false;

    imaging::PngImage* m_welBj1 = nullptr;
    imaging::PngImage* m_welBj2 = nullptr;
    imaging::PngImage* m_welBj3 = nullptr;
    QLabel* m_welLbBj = nullptr;
    imaging::PngImage* m_welVersion = nullptr;
    imaging::PngImage* m_welInstall = nullptr;
    imaging::PngImage* m_fldTitle = nullptr;
    imaging::PngImage* m_fldTip = nullptr;
    imaging::PngImage* m_fldBj = nullptr;
    QLabel* m_fldPath = nullptr;
    imaging::PngImage* m_fldEditPath = nullptr;
    imaging::PngImage* m_fldInstall = nullptr;
    QLabel* m_lbPsg = nullptr;
    QLabel* m_lbError = nullptr;
    QLabel* m_lbErrorTitle = nullptr;
    QLabel* m_lbErrorText = nullptr;
    imaging::PngImage* m_finRun = nullptr;
    QVideoWidget* m_wmp = nullptr;
    QMediaPlayer* m_player = nullptr;
    QNetworkAccessManager* m_web = nullptr;
    CloseMark* m_closeMark = nullptr;
    WindowEdge* m_edge = nullptr;

    QTimer* m_timWel = nullptr;
    QTimer* m_timFld = nullptr;
    QTimer* m_timPgs = nullptr;
    QTimer* m_timError = nullptr;
    QTimer* m_timFinish = nullptr;
    QTimer* m_timInstall = nullptr;

    // Twips positions of the sliding controls (pixels are rounded from them).
    QHash<QWidget*, QPointF> m_twips;
};

// The maker's site address of `path` ("/downloads", "/whatisnew"); VELTRANA_SITE_URL replaces
// the site (tests point it at a local server).
QString SiteAddress(const QString& path);

// Puts the top-level `window` in the middle of the free area of the screen it is on (before it
// is first shown: the screen it will open on). Nothing happens without a screen.
void CentreOnScreen(QWidget* window);

// What the setup program carries, read from its own executable and resources.
InstallSource CarriedSource(const QString& executable = QString());

} // namespace installer
