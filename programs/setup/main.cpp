// Veltrana4Setup: shows the agreement window, which hands over to the installation window;
// the program ends when its last window has closed. Command-line arguments are ignored.

#include "controls/window/FileListTexts.h"
#include "installer/FrmInstall.h"
#include "installer/InstallSteps.h"
#include "installer/frmAgreement.h"
#include "platform/Interface.h"
#include "resources/Resources.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Nothing of the setup's is kept outside the folder it installs into: neither the toolkit
    // nor the GL driver keeps the shaders that the intro video's drawing compiles in the user's
    // cache folder, and the folder picker remembers nothing of its visits.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    installer::InstallSteps::KeepDriverShadersOff();
    // The intro video is Motion JPEG, which the FFmpeg media backend decodes without any
    // plugin package; a player that cannot play it only skips the video.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    platform::UseChineseInterface(app); // the folder picker's buttons and labels
    platform::KeepToolkitSettingsIn(QString());
    controls::UseFileListTexts(app); // and the times in its list
    InitVeltranaResources();
    installer::frmAgreement agreement(installer::CarriedSource());
    agreement.show();
    return app.exec();
}
