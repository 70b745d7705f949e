#include "installer/FrmInstall.h"

#include "installer/CloseMark.h"
#include "installer/WindowEdge.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageSettings.h"
#include "installer/InstallTexts.h"
#include "installer/ModSystemPath.h"
#include "installer/ModSystemVersion.h"
#include "installer/SetupPayload.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#ifndef VELTRANA_PRODUCT_SITE
#define VELTRANA_PRODUCT_SITE "https://veltrana.example"
#endif
#include <QVideoWidget>
#include <cmath>

using imaging::PngImage;

namespace installer {

namespace {

constexpr int kInnerWidth = 10935;
constexpr int kInnerHeight = 6150;

// A slide step: the nearest whole number, halves to the even neighbour.
int RoundStep(double value)
{
    return int(std::nearbyint(value));
}

QTimer* NewTimer(QObject* owner, int interval)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(interval);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

} // namespace

QString SiteAddress(const QString& path)
{
    QString site = qEnvironmentVariable("VELTRANA_SITE_URL");
    if (site.isEmpty())
        site = QStringLiteral(VELTRANA_PRODUCT_SITE);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + path;
}

void CentreOnScreen(QWidget* window)
{
    QScreen* shown = window ? window->screen() : nullptr;
    if (!shown)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    window->move(frame.topLeft());
}

InstallSource CarriedSource(const QString& executable)
{
    InstallSource source;
    QFile movie(QStringLiteral(":/setup/MOVIES/C"));
    if (movie.open(QIODevice::ReadOnly))
        source.movie = movie.readAll();
    const SetupPayload payload(executable);
    if (payload.Present())
        source.writeArchive = [payload](QIODevice& out) { return payload.CopyTo(out); };
    return source;
}

FrmInstall::FrmInstall(InstallSource source, QWidget* parent)
    : QWidget(parent)
    , m_major(MajorVersion(GetSystemVersion()))
    , m_documents(GetSystemPath(5))
    , m_picker([](QWidget* owner, const QString& prompt) { return controls::BrowseFolder(owner, prompt); })
    , m_otherFilesQuestion([](QWidget* owner, const QString& question) {
        QMessageBox box(QMessageBox::Question, kOtherFilesCaption, question, QMessageBox::NoButton, owner);
        QPushButton* install = box.addButton(QStringLiteral("仍然安装(&Y)"), QMessageBox::YesRole);
        QPushButton* other = box.addButton(QStringLiteral("另选目录(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(other);
        box.setEscapeButton(other);
        box.exec();
        return box.clickedButton() == install;
    })
{
    m_steps = std::make_unique<InstallSteps>(std::move(source), m_major, m_documents);
    setWindowTitle(kInstallCaption);
    setWindowIcon(QIcon(QStringLiteral(":/res/ICO/ICO")));
    setFixedSize(controls::TwipsToPixels(kInnerWidth), controls::TwipsToPixels(kInnerHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    PngImage::MarkAsContainer(this);

    m_timWel = NewTimer(this, 15);
    m_timFld = NewTimer(this, 15);
    m_timPgs = NewTimer(this, 15);
    m_timError = NewTimer(this, 15);
    m_timFinish = NewTimer(this, 15);
    m_timInstall = NewTimer(this, 300);
    connect(m_timWel, &QTimer::timeout, this, &FrmInstall::WelcomeTick);
    connect(m_timFld, &QTimer::timeout, this, &FrmInstall::FolderTick);
    connect(m_timPgs, &QTimer::timeout, this, &FrmInstall::ProgressTick);
    connect(m_timError, &QTimer::timeout, this, &FrmInstall::ErrorTick);
    connect(m_timFinish, &QTimer::timeout, this, &FrmInstall::FinishTick);
    connect(m_timInstall, &QTimer::timeout, this, &FrmInstall::StepTick);

    BuildControls();
    m_closeMark = new CloseMark(this);
    m_edge = new WindowEdge(this);

    m_web = new QNetworkAccessManager(this);
    connect(m_steps.get(), &InstallSteps::VisitDownloads, this, [this] {
        // Only the visit counts; nothing reads the page.
        QNetworkReply* reply = m_web->get(QNetworkRequest(QUrl(SiteAddress(QStringLiteral("/downloads")))));
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    });
    connect(m_steps.get(), &InstallSteps::PlayMovie, this, &FrmInstall::PlayMovie);
    connect(m_steps.get(), &InstallSteps::ProgressChanged, this, [this] {
        if (!m_timPgs->isActive())
            m_timPgs->start();
    });
    connect(m_steps.get(), &InstallSteps::ErrorRaised, this, &FrmInstall::ShowError);
    connect(m_steps.get(), &InstallSteps::ErrorCleared, this, &FrmInstall::ClearError);
    SetDefaultFolder();
}

FrmInstall::~FrmInstall() = default;

void FrmInstall::SetFolderPicker(std::function<QString(QWidget*, const QString&)> picker)
{
    m_picker = std::move(picker);
}

void FrmInstall::SetOtherFilesQuestion(std::function<bool(QWidget*, const QString&)> question)
{
    m_otherFilesQuestion = std::move(question);
}

PngImage* FrmInstall::Picture(const QString& resource, int left, int top, int width, int height, int opacity)
{
    auto* image = new PngImage(this);
    image->ApplySettings(imaging::PngImageSettings::FromResource(QStringLiteral("SETUP"), resource));
    image->SetAutoSize(false);
    image->SetScaleMethod(1);
    image->SetOpacity(opacity);
    image->resize(controls::TwipsToPixels(width), controls::TwipsToPixels(height));
    Place(image, left, top);
    return image;
}

QLabel* FrmInstall::Label(int left, int top, int width, int height, const QColor& back)
{
    auto* label = new QLabel(this);
    if (back.isValid()) {
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, back);
        label->setPalette(pal);
    }
    label->resize(controls::TwipsToPixels(width), controls::TwipsToPixels(height));
    Place(label, left, top);
    return label;
}

void FrmInstall::Place(QWidget* w, double left, double top)
{
    m_twips[w] = QPointF(left, top);
    w->move(controls::TwipsToPixels(left), controls::TwipsToPixels(top));
}

double FrmInstall::LeftOf(QWidget* w) const
{
    return m_twips.value(w).x();
}

double FrmInstall::TopOf(QWidget* w) const
{
    return m_twips.value(w).y();
}

void FrmInstall::BuildControls()
{
    const QColor block(0x54, 0x83, 0xB6);
    // Labels lie beneath the pictures, as on the original form.
    m_welLbBj = Label(7545, 1140, 3600, 3270, block);
    m_welBj1 = Picture(QStringLiteral("WELBJ1"), 0, 1140, 7860, 3270, 100);
    m_welBj2 = Picture(QStringLiteral("WELBJ2"), 5580, 900, 3840, 3840, 100);
    m_welBj3 = Picture(QStringLiteral("WELBJ3"), 180, 5520, 3855, 465, 100);
    m_welVersion = Picture(QStringLiteral("VERSION"), 8520, 840, 3255, 3975, 100);
    m_welInstall = Picture(QStringLiteral("WELINSTALL"), 8880, 5340, 1950, 735, 50);

    m_fldTitle = Picture(QStringLiteral("FLDTITLE"), 2220, 300, 7500, 750, 0);
    m_fldTip = Picture(QStringLiteral("FLDTIP"), 660, 1320, 7500, 750, 0);
    m_fldBj = Picture(QStringLiteral("FLDBJ"), 0, 2400, 11385, 900, 0);
    m_fldPath = Label(540, 2640, 8595, 375, QColor());
    // The band beneath is drawn at a fifth of its strength, a pale blue over the pale sky and a
    // deeper one over the blue block: dark ink with a light halo reads on both.
    m_fldPath->setStyleSheet(QStringLiteral("color: #1A3350;"));
    QFont pathFont = m_fldPath->font();
    pathFont.setPixelSize(15);
    pathFont.setBold(true);
    m_fldPath->setFont(pathFont);
    auto* halo = new QGraphicsDropShadowEffect(m_fldPath);
    halo->setColor(QColor(255, 255, 255, 230));
    halo->setBlurRadius(6);
    halo->setOffset(0, 0);
    m_fldPath->setGraphicsEffect(halo);
    m_fldEditPath = Picture(QStringLiteral("FLDEDIT"), 9540, 2700, 1200, 330, 0);
    m_fldInstall = Picture(QStringLiteral("FLDINSTALL"), 8880, 5340, 1950, 735, 0);
    for (QWidget* w : {static_cast<QWidget*>(m_fldTitle), static_cast<QWidget*>(m_fldTip),
             static_cast<QWidget*>(m_fldBj), static_cast<QWidget*>(m_fldPath),
             static_cast<QWidget*>(m_fldEditPath), static_cast<QWidget*>(m_fldInstall)})
        w->hide();

    m_lbPsg = Label(-11100, 6075, 11100, 195, block);
    m_lbError = Label(-11040, 1140, 11040, 3270, QColor(0xE8, 0x6D, 0x44));
    m_lbErrorTitle = Label(-10560, 1920, 10000, 480, QColor());
    m_lbErrorText = Label(600, 2700, 10200, 1500, QColor());
    for (QLabel* l : {m_lbErrorTitle, m_lbErrorText}) {
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_lbErrorText->setWordWrap(true);
    QFont titleFont = m_lbErrorTitle->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_lbErrorTitle->setFont(titleFont);
    QFont textFont = m_lbErrorText->font();
    textFont.setPixelSize(13);
    m_lbErrorText->setFont(textFont);
    // The text label starts inside the window; it is empty until an error fills it.
    m_lbErrorText->hide();

    m_finRun = Picture(QStringLiteral("FINRUN"), 7020, 5340, 3795, 735, 0);
    m_finRun->hide();

    m_wmp = new QVideoWidget(this);
    m_wmp->setAspectRatioMode(Qt::IgnoreAspectRatio);
    m_wmp->setGeometry(controls::TwipsToPixels(-30), controls::TwipsToPixels(-15), controls::TwipsToPixels(11040),
        controls::TwipsToPixels(6180));
    m_wmp->setContextMenuPolicy(Qt::NoContextMenu);
    m_wmp->hide();
    m_player = new QMediaPlayer(this);
    auto* audio = new QAudioOutput(this);
    audio->setVolume(0.5f);
    m_player->setAudioOutput(audio);
    m_player->setVideoOutput(m_wmp);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::StoppedState)
            MovieStopped();
    });
    // No decoder or no output device counts as a video that has stopped.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { MovieStopped(); });

    // Welcome page.
    auto hover = [](PngImage* image, auto guard) {
        connect(image, &PngImage::MouseEnter, image, [image, guard] { if (guard()) image->FadeInOut(100); });
        connect(image, &PngImage::MouseDown, image, [image, guard](qint16, qint16, float, float) { if (guard()) image->FadeInOut(100); });
        connect(image, &PngImage::MouseExit, image, [image, guard] { if (guard()) image->FadeInOut(50); });
        connect(image, &PngImage::MouseUp, image, [image, guard](qint16, qint16, float, float) { if (guard()) image->FadeInOut(50); });
    };
    hover(m_welInstall, [this] { return !m_welcomeStarted; });
    connect(m_welInstall, &PngImage::Click, this, [this](qint16) { ClickWelcomeInstall(); });
    connect(m_welInstall, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 0)
            m_welInstall->hide();
    });

    // Faded out, the logo and the version leave the folder page: clear as they are, they would
    // still take the clicks meant for the folder box beneath them.
    for (PngImage* image : {m_welBj2, m_welVersion}) {
        connect(image, &PngImage::FadeTerminated, image, [image](qint32 opacity) {
            if (opacity == 0)
                image->hide();
        });
    }

    // Folder page.
    connect(m_fldBj, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 20 || opacity == 30)
            m_fldPath->show();
    });
    connect(m_fldEditPath, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 0)
            m_fldEditPath->hide();
    });
    for (PngImage* image : {m_fldBj, m_fldEditPath}) {
        connect(image, &PngImage::MouseEnter, this, [this] {
            if (m_installStarted)
                return;
            m_fldEditPath->show();
            // Fully drawn: at half strength the sign reads faint over the pale band.
            m_fldEditPath->FadeInOut(100);
            m_fldBj->FadeInOut(30, 3);
        });
        connect(image, &PngImage::MouseExit, this, [this] {
            if (m_installStarted)
                return;
            m_fldEditPath->FadeInOut(0);
            m_fldBj->FadeInOut(20, 3);
        });
        connect(image, &PngImage::Click, this, [this](qint16) { ClickFolder(); });
    }
    // Presses and the hover on the folder's text belong to the box beneath it, which picks the folder.
    m_fldPath->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On a display without a window manager a click on the text still reaches the label: it
    // picks the folder as the box does.
    m_fldPath->installEventFilter(this);
    hover(m_fldInstall, [this] { return !m_installStarted; });
    connect(m_fldInstall, &PngImage::Click, this, [this](qint16) { ClickFolderInstall(); });

    hover(m_finRun, [] { return true; });
    connect(m_finRun, &PngImage::Click, this, [this](qint16) { ClickFinish(); });
}

void FrmInstall::SetDefaultFolder()
{
    m_fldPath->setText(DefaultFolder(m_major, m_documents));
}

QString FrmInstall::TargetText() const
{
    return m_fldPath->text();
}

QString FrmInstall::ErrorTitleText() const
{
    return m_lbErrorTitle->text();
}

QString FrmInstall::ErrorBodyText() const
{
    return m_lbErrorText->text();
}

bool FrmInstall::FinishButtonShown() const
{
    return m_finRun->isVisible();
}

bool FrmInstall::FolderPageReady() const
{
    return m_fldInstall->isVisible() && !m_timWel->isActive();
}

QWidget* FrmInstall::Control(const QString& name) const
{
    const QHash<QString, QWidget*> controls{{QStringLiteral("Wel_Bj1"), m_welBj1},
        {QStringLiteral("Wel_Install"), m_welInstall}, {QStringLiteral("Fld_Bj"), m_fldBj},
        {QStringLiteral("Fld_Path"), m_fldPath}, {QStringLiteral("Fld_Install"), m_fldInstall},
        {QStringLiteral("LbPsg"), m_lbPsg}, {QStringLiteral("LbError"), m_lbError},
        {QStringLiteral("Fin_Run"), m_finRun}, {QStringLiteral("WMP"), m_wmp}, {QStringLiteral("Wel_Bj2"), m_welBj2},
        {QStringLiteral("Wel_Bj3"), m_welBj3}, {QStringLiteral("Fld_Title"), m_fldTitle}, {QStringLiteral("Fld_Tip"), m_fldTip}};
    return controls.value(name);
}

void FrmInstall::ClickWelcomeInstall()
{
    if (m_welcomeStarted)
        return;
    m_welcomeStarted = true;
    m_welInstall->FadeInOut(0);
    m_welVersion->FadeInOut(0);
    // The logo leaves with the version: the folder page's band and path would run across it.
    m_welBj2->FadeInOut(0);
    m_timWel->start();
}

void FrmInstall::WelcomeTick()
{
    const int step = RoundStep((-630 - LeftOf(m_welBj1)) / 10.0);
    if (step != 0) {
        for (QWidget* w : {m_welBj1, m_welBj2, m_welBj3})
            Place(w, LeftOf(w) + step, TopOf(w));
        Place(m_welLbBj, LeftOf(m_welLbBj) - step / 2.5, TopOf(m_welLbBj));
        return;
    }
    if (m_fldTitle->isHidden()) {
        m_fldTitle->FadeInOut(100, 5);
        m_fldTitle->show();
    }
    const int titleStep = RoundStep((30 - LeftOf(m_fldTitle)) / 8.0);
    if (titleStep != 0) {
        Place(m_fldTitle, LeftOf(m_fldTitle) + titleStep, TopOf(m_fldTitle));
        return;
    }
    Place(m_fldTitle, 30, TopOf(m_fldTitle));
    m_timWel->stop();
    // The blue block framed the version picture and the logo, which have faded out: the folder
    // page does without it (the finish page brings it back with them).
    m_welLbBj->hide();
    // Slid left, the welcome picture would end two thirds of the way across, where the block
    // stood: on the folder page it reaches the right edge, beneath the band that does too.
    m_welBj1->resize(width() - m_welBj1->x(), m_welBj1->height());
    m_fldBj->show();
    m_fldTip->show();
    m_fldBj->FadeInOut(20, 5);
    m_fldTip->FadeInOut(80, 8);
    m_fldInstall->show();
    m_fldInstall->FadeInOut(50);
}

void FrmInstall::ClickFolder()
{
    if (m_installStarted)
        return;
    m_fldEditPath->show();
    const QString picked = m_picker ? m_picker(this, FolderPrompt(m_major)) : QString();
    m_fldPath->setText(ChosenFolder(picked, m_major, m_documents));
}

void FrmInstall::ClickFolderInstall()
{
    if (m_installStarted || m_asking)
        return;
    // The uninstaller removes only what the setup program wrote, but files of something else
    // are mixed with the browser's only when the user says so; otherwise another folder is chosen.
    const QString target = WithSeparator(m_fldPath->text());
    if (!InstallSteps::IsInstallFolder(target)) {
        m_asking = true;
        const bool go = !m_otherFilesQuestion || m_otherFilesQuestion(this, OtherFilesQuestion(target));
        m_asking = false;
        if (!go)
            return;
    }
    m_installStarted = true;
    m_fldInstall->FadeInOut(0);
    m_fldBj->FadeInOut(0, 1);
    m_fldEditPath->FadeInOut(0);
    m_timFld->start();
}

void FrmInstall::FolderTick()
{
    const int step = RoundStep((-780 - LeftOf(m_fldBj)) / 10.0);
    if (step != 0) {
        for (QWidget* w : {static_cast<QWidget*>(m_fldBj), static_cast<QWidget*>(m_fldPath),
                 static_cast<QWidget*>(m_fldEditPath), static_cast<QWidget*>(m_fldTip),
                 static_cast<QWidget*>(m_fldTitle)})
            Place(w, LeftOf(w) + step, TopOf(w));
        return;
    }
    m_timFld->stop();
    m_timInstall->start();
    m_timPgs->start();
}

void FrmInstall::StepTick()
{
    setCursor(Qt::WaitCursor);
    m_steps->Tick(m_fldPath->text());
    if (!m_steps->Running())
        m_timInstall->stop();
    if (!m_steps->ErrorShown())
        setCursor(Qt::ArrowCursor);
    else
        unsetCursor();
}

void FrmInstall::ProgressTick()
{
    const double target = -(1.0 - m_steps->Progress() / 100.0) * kInnerWidth;
    const int step = RoundStep(RoundStep(target - LeftOf(m_lbPsg)) / 10.0);
    if (step != 0) {
        Place(m_lbPsg, LeftOf(m_lbPsg) + step, TopOf(m_lbPsg));
        return;
    }
    Place(m_lbPsg, target, TopOf(m_lbPsg));
    m_timPgs->stop();
    if (m_steps->Progress() == 100) {
        // The video tells of the installing: once that is done it gives way to the finish page
        // at once. The finish button never stands beside its words nor over it (the video has a
        // window of its own, which the button's picture cannot blend with: a white block).
        if (!m_wmp->isHidden()) {
            m_player->stop();
            MovieStopped();
        }
        m_welBj1->ApplySettings(imaging::PngImageSettings::FromResource(QStringLiteral("SETUP"), QStringLiteral("FINBJ")));
        m_welBj1->SetAutoSize(false);
        m_welBj1->resize(controls::TwipsToPixels(7860), controls::TwipsToPixels(3270));
        // The finish picture takes the page: the folder page's remains would run through it.
        for (QWidget* w : {static_cast<QWidget*>(m_fldTitle), static_cast<QWidget*>(m_fldTip),
                 static_cast<QWidget*>(m_fldPath), static_cast<QWidget*>(m_fldEditPath)})
            w->hide();
        if (m_finRun->isHidden()) {
            m_finRun->show();
            m_finRun->raise();
            m_finRun->FadeInOut(50);
        }
    }
}

void FrmInstall::ShowError(int error, const QString& title, const QString& text)
{
    Q_UNUSED(error)
    m_lbErrorTitle->setText(title);
    m_lbErrorText->setText(text);
    m_lbErrorText->show();
    for (QWidget* w : {m_lbError, m_lbErrorTitle, m_lbErrorText})
        w->raise();
    // The folder page's heading slid half out of the window with the page; above the error it
    // stands whole again, where the folder page had it.
    Place(m_fldTitle, 30, TopOf(m_fldTitle));
    m_timError->start();
    unsetCursor();
}

void FrmInstall::ErrorTick()
{
    const int left = RoundStep(LeftOf(m_lbError) / 1.3);
    m_player->stop();
    m_wmp->hide();
    Place(m_lbError, left, TopOf(m_lbError));
    if (left == 0)
        m_timError->stop();
    // 32 and 40 pixels in from the panel's edge, where the form places them at design time.
    Place(m_lbErrorTitle, left + 32 * controls::kTwipsPerPixel, TopOf(m_lbErrorTitle));
    Place(m_lbErrorText, left + 40 * controls::kTwipsPerPixel, TopOf(m_lbErrorText));
}

void FrmInstall::ClearError()
{
    // A finished installation leaves no error standing.
    m_timError->stop();
    Place(m_lbError, -11040, TopOf(m_lbError));
    Place(m_lbErrorTitle, -10560, TopOf(m_lbErrorTitle));
    m_lbErrorTitle->clear();
    m_lbErrorText->clear();
    m_lbErrorText->hide();
}

void FrmInstall::PlayMovie(const QString& file)
{
    m_movieEnded = false;
    m_wmp->show();
    m_wmp->raise();
    m_closeMark->KeepOnTop();
    m_edge->KeepOnTop();
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
}

void FrmInstall::MovieStopped()
{
    if (m_movieEnded || m_player->source().isEmpty())
        return;
    m_movieEnded = true;
    m_wmp->hide();
    // The finish page has the block and the version beside the picture again.
    m_welBj1->resize(controls::TwipsToPixels(7860), m_welBj1->height());
    m_welLbBj->show();
    // The video has had its use: it goes now, not only at the finish button or at closing,
    // so that no way of ending the setup program leaves it in the program folder.
    m_steps->Cleanup();
    m_timFinish->start();
}

void FrmInstall::FinishTick()
{
    const int step = RoundStep((0 - LeftOf(m_welBj1)) / 10.0);
    if (step != 0) {
        for (QWidget* w : {m_welBj1, m_welBj2, m_welBj3})
            Place(w, LeftOf(w) + step, TopOf(w));
        Place(m_welLbBj, LeftOf(m_welLbBj) - step / 2.5, TopOf(m_welLbBj));
        Place(m_lbPsg, LeftOf(m_lbPsg), TopOf(m_lbPsg) + step / 70.0);
        return;
    }
    m_timFinish->stop();
    m_welVersion->show();
    m_welBj2->show();
    m_welVersion->FadeInOut(100);
    m_welBj2->FadeInOut(100);
}

void FrmInstall::ClickFinish()
{
    if (m_steps->Finish(SiteAddress(QStringLiteral("/whatisnew")))) {
        close();
        return;
    }
    m_timInstall->stop();
    unsetCursor();
}

void FrmInstall::showEvent(QShowEvent* e)
{
    // The first showing puts the window in the middle of its screen's free area, before it is
    // mapped; a place given by a caller beforehand is kept, and so is the user's later one.
    if (!m_placed && !testAttribute(Qt::WA_Moved))
        CentreOnScreen(this);
    m_placed = true;
    QWidget::showEvent(e);
}

bool FrmInstall::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fldPath && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == m_fldPath && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton && m_fldPath->rect().contains(release->position().toPoint()))
            ClickFolder();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmInstall::closeEvent(QCloseEvent* e)
{
    m_player->stop();
    m_player->setSource(QUrl());
    m_steps->Cleanup();
    QWidget::closeEvent(e);
}

} // namespace installer
