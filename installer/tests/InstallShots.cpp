// Pictures of the setup program's windows at each stage, for looking at them (not part of the
// suite). Installs into a temporary home folder with the archive of the built setup program.
// Beside each window's own picture, screen-<name>.png shows it where it stands on the screen.
//   installer_shots <setup program> <output folder>

#include "controls/button/mButton.h"
#include "controls/switch/oCheckBox.h"
#include "installer/FrmInstall.h"
#include "installer/frmAgreement.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

void Shot(QWidget* window, const QString& file)
{
    QApplication::processEvents();
    QTest::qWait(120);
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    if (!picture.save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    // The window as it stands on the screen, with a margin of what lies around it: its edge
    // against the background, and a window manager's frame where one runs.
    const QRect around = window->frameGeometry().adjusted(-24, -24, 24, 24);
    const QPixmap screen = window->screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
    const QString onScreen = QFileInfo(file).path() + QStringLiteral("/screen-") + QFileInfo(file).fileName();
    if (!screen.save(onScreen))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(onScreen));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("VELTRANA_SITE_URL", "http://127.0.0.1:9");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    QApplication app(argc, argv);
    InitVeltranaResources();
    if (argc < 3) {
        std::fprintf(stderr, "usage: installer_shots <setup program> <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    installer::FrmInstall* form = nullptr;
    auto* agreement = new installer::frmAgreement(installer::CarriedSource(QString::fromLocal8Bit(argv[1])));
    agreement->SetInstallHook([&form](installer::FrmInstall* f) { form = f; });
    agreement->show();
    QTest::qWaitForWindowExposed(agreement);
    QTest::qWait(2500);
    Shot(agreement, out + QStringLiteral("/agreement-fading.png"));
    QTest::qWaitFor([&] { return agreement->ContinueButton()->isVisible(); }, 15000);
    QTest::mouseClick(agreement->Switch(), Qt::LeftButton);
    QTest::qWait(600);
    Shot(agreement, out + QStringLiteral("/agreement.png"));
    QTest::mouseClick(agreement->ContinueButton(), Qt::LeftButton);
    QTest::qWaitFor([&] { return form != nullptr; }, 5000);
    if (!form)
        return 1;
    QTest::qWaitForWindowExposed(form);
    QTest::qWait(400);
    Shot(form, out + QStringLiteral("/welcome.png"));
    QTest::mouseClick(form->Control(QStringLiteral("Wel_Install")), Qt::LeftButton);
    QTest::qWaitFor([&] { return form->FolderPageReady(); }, 10000);
    QTest::qWait(900);
    Shot(form, out + QStringLiteral("/folder.png"));
    QCursor::setPos(form->Control(QStringLiteral("Fld_Bj"))->mapToGlobal(QPoint(300, 30)));
    QTest::mouseMove(form->Control(QStringLiteral("Fld_Bj")), QPoint(300, 30));
    QTest::qWait(900);
    Shot(form, out + QStringLiteral("/folder-hover.png"));
    QTest::mouseClick(form->Control(QStringLiteral("Fld_Install")), Qt::LeftButton);
    QTest::qWaitFor([&] { return form->Steps().Step() >= 2; }, 10000);
    QTest::qWait(1200);
    Shot(form, out + QStringLiteral("/progress-video.png"));
    QTest::qWaitFor([&] { return form->FinishButtonShown(); }, 60000);
    QTest::qWait(6000); // the video ends and the pictures slide back
    Shot(form, out + QStringLiteral("/finish.png"));
    form->close();

    // The error panel: a plain file where the folder should be.
    QFile blocker(home.path() + QStringLiteral("/Blocked"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    auto* failing = new installer::FrmInstall(installer::CarriedSource(QString::fromLocal8Bit(argv[1])));
    failing->SetFolderPicker([&](QWidget*, const QString&) { return blocker.fileName(); });
    failing->show();
    QTest::qWaitForWindowExposed(failing);
    failing->ClickWelcomeInstall();
    QTest::qWaitFor([&] { return failing->FolderPageReady(); }, 10000);
    failing->ClickFolder();
    failing->ClickFolderInstall();
    QTest::qWaitFor([&] { return failing->Control(QStringLiteral("LbError"))->x() == 0; }, 15000);
    QTest::qWait(400);
    Shot(failing, out + QStringLiteral("/error.png"));
    failing->close();
    delete failing;
    return 0;
}
