/*
 * Drives the agreement and installation windows inside the test process with simulated clicks, and
 * checks the order of their pages, the files they leave behind and the errors they show. The
 * fixture points the home folder at a temporary one; Agree clicks through the agreement and
 * receives the next window through a hook, and Install takes that window from its welcome page to
 * a started installation. The program archive is read from the built Veltrana4Setup, so that has
 * to exist first. The waits run the event loop, which is what lets the windows' animations go on
 * between clicks.
 */
#include "controls/button/mButton.h"
#include "controls/switch/oCheckBox.h"
#include "imaging/control/PngImage.h"
#include "installer/FrmInstall.h"
#include "installer/InstallTexts.h"
#include "installer/ModReg.h"
#include "installer/frmAgreement.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace installer;

namespace {

// The window stands in the middle of the free area of the screen it opened on (a pixel of
// rounding either way).
void ExpectCentred(QWidget* window, const char* name)
{
    // A fatal check leaves only this function, before the null screen is used; the calling test
    // goes on.
    ASSERT_NE(window->screen(), nullptr) << name;
    const QRect area = window->screen()->availableGeometry();
    // Both centres are whole pixels. On a 1920 wide area the centre is 959; a 729 wide window at x
    // = 596 has its centre at 960, one off, and at 595 none.
    const QPoint off = window->frameGeometry().center() - area.center();
    EXPECT_LE(std::abs(off.x()), 1) << name << " stands " << off.x() << "," << off.y() << " off the middle";
    EXPECT_LE(std::abs(off.y()), 1) << name << " stands " << off.x() << "," << off.y() << " off the middle";
}

// The windows with the home folder, menu and desktop in a temporary folder and the program
// archive of the built setup program.
class InstallWindowTest : public ::testing::Test
{
protected:
    // Runs before a window exists, so that each finds the temporary folders. The variables stay
    // set after a test, and the next SetUp replaces them with its own. A fatal failure here keeps
    // the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        // A loopback address, so that requests to the site stay on this machine.
        qputenv("VELTRANA_SITE_URL", "http://127.0.0.1:9");
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        QDir().mkpath(home.path() + QStringLiteral("/Documents"));
        setup = QStringLiteral(VELTRANA_PROGRAM_DIR) + QStringLiteral("/Veltrana4Setup");
        ASSERT_TRUE(QFile::exists(setup)) << "build Veltrana4Setup first";
    }

    // Through the agreement window by clicks; gives the installation window.
    void Agree(InstallSource source, FrmInstall** install)
    {
        *install = nullptr;
        // The window deletes itself on closing, so from the last click on it may be gone; the
        // guard turns null when that happens.
        auto* agreement = new frmAgreement(std::move(source));
        agreement->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmAgreement> guard(agreement);
        // The hook writes through the caller's pointer, which therefore has to outlive the
        // agreement window. It was set to null first, so a hook that did not run is noticed below.
        agreement->SetInstallHook([install](FrmInstall* form) { *install = form; });
        agreement->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(agreement));
        ExpectCentred(agreement, "the agreement window");
        EXPECT_FALSE(agreement->Switch()->isVisible());
        EXPECT_FALSE(agreement->ContinueButton()->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return agreement->Picture(6)->Opacity() == 100; }, 15000));
        EXPECT_FALSE(agreement->Switch()->isVisible()) << "nothing to go on with before the last picture";
        EXPECT_TRUE(QTest::qWaitFor([&] { return agreement->ContinueButton()->isVisible(); }, 5000));
        EXPECT_TRUE(agreement->Hint()->isVisible());
        EXPECT_FALSE(agreement->ContinueButton()->Enabled());

        // On, off and on again: the button has to follow the switch both ways, and the last click
        // leaves it enabled for going on.
        QTest::mouseClick(agreement->Switch(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return agreement->ContinueButton()->Enabled(); }, 5000));
        // Waiting for the button alone is not enough: the next click should meet a switch that has
        // come to rest.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !agreement->Switch()->Gliding(); }, 5000));
        QTest::mouseClick(agreement->Switch(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !agreement->ContinueButton()->Enabled(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !agreement->Switch()->Gliding(); }, 5000));
        QTest::mouseClick(agreement->Switch(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return agreement->ContinueButton()->Enabled(); }, 5000));

        QTest::mouseClick(agreement->ContinueButton(), Qt::LeftButton);
        // The guard is asked first, because isVisible() on a deleted window would be a use after
        // free.
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !agreement->isVisible(); }, 5000));
        ASSERT_NE(*install, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(*install));
        ExpectCentred(*install, "the installation window");
    }

    // From the welcome page through the folder page into `picked`.
    void Install(FrmInstall* form, const QString& picked)
    {
        // Stands in for the folder dialog, which would otherwise wait for a person. The form keeps
        // the function, so the path is captured by copy.
        form->SetFolderPicker([picked](QWidget*, const QString& prompt) {
            EXPECT_EQ(prompt, FolderPrompt(10));
            return picked;
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        EXPECT_EQ(form->TargetText(), home.path() + QStringLiteral("/Documents/Veltrana4/"));
        QTest::mouseClick(form->Control(QStringLiteral("Wel_Install")), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->FolderPageReady(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Control(QStringLiteral("Fld_Path"))->isVisible(); }, 5000));
        QTest::mouseClick(form->Control(QStringLiteral("Fld_Bj")), Qt::LeftButton);
        QTest::mouseClick(form->Control(QStringLiteral("Fld_Install")), Qt::LeftButton);
        // Checked with no wait in between: the installation has to start within the click itself.
        EXPECT_TRUE(form->InstallStarted());
    }

    // Made anew for each test and deleted with the fixture, so no test sees another's
    // installation.
    QTemporaryDir home;
    QString setup;
};

// Both rounds use the same folder, so the second installs over the first and has to give the same
// result.
TEST_F(InstallWindowTest, AgreementThenInstallThroughTheWindowsAndAgainOverIt)
{
    // The agreement window hands the installation window a source read from the built setup.
    const QString folder = home.path() + QStringLiteral("/Apps");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Veltrana4/");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "over an earlier installation" : "first installation");
        FrmInstall* form = nullptr;
        Agree(CarriedSource(setup), &form);
        ASSERT_NE(form, nullptr);
        QPointer<FrmInstall> guard(form);
        // A file missing from the earlier installation has to be put back by the second round, as
        // the check below shows.
        if (round == 1)
            QFile::remove(target + QStringLiteral("Theme/default/backpicture.jpg"));
        Install(form, folder);
        EXPECT_EQ(form->TargetText(), target);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->FinishButtonShown(); }, 60000));
        EXPECT_TRUE(form->ErrorTitleText().isEmpty());
        for (const char* name : {"Veltrana4", "VeltranaManager", "VeltranaDownloader", "卸载星澜浏览器",
                 "Theme/default/backpicture.jpg"})
            EXPECT_TRUE(QFile::exists(target + QString::fromUtf8(name))) << name;
        EXPECT_FALSE(QFile::exists(target + kArchiveFile));
        EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/.local/share/applications/") + kShortcutName));
        EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/Desktop/") + kShortcutName));
        // Opened only after the finish button shows, on the file the installation wrote.
        RegistryStore store(target + kRegistryFile);
        EXPECT_EQ(store.Value(kHkeyLocalMachine, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrana"),
                      QStringLiteral("InstallLocation")).toString(), target);
        // Closing the window removes the intro video; the finish button itself would start the browser.
        form->close();
        // This test sets no delete-on-close itself, so the window handed over has to come with it.
        // The video is looked for only once the window is gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
        EXPECT_FALSE(QFile::exists(target + kIntroVideo));
    }
}

TEST_F(InstallWindowTest, ClosingTheAgreementEndsWithoutChangingAnything)
{
    auto* agreement = new frmAgreement(CarriedSource(setup));
    agreement->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmAgreement> guard(agreement);
    agreement->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(agreement));
    // Waits until the pictures have begun to appear, so that the window is closed in the middle of
    // its animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return agreement->Picture(1)->Opacity() > 0; }, 5000));
    agreement->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    // Hidden entries are listed too, or a new .local or .config would go unnoticed. Documents is
    // there because SetUp made it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("Documents")});
    EXPECT_TRUE(QDir(home.path() + QStringLiteral("/Documents")).isEmpty());
}

TEST_F(InstallWindowTest, UnwritableTargetAndMissingArchiveShowTheirErrors)
{
    struct Case
    {
        const char* name;
        // False takes away the source's writeArchive function.
        bool archive;
        // The number from which ErrorTitle and ErrorText make the expected texts.
        int error;
    };
    // A plain file where the folder should be: no one, not even root, can write below it.
    const QString locked = home.path() + QStringLiteral("/Locked");
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString free = home.path() + QStringLiteral("/Free");
    QDir().mkpath(free);
    for (const Case& c : {Case{"unwritable", true, 2}, Case{"no archive", false, 3}}) {
        SCOPED_TRACE(c.name);
        const QString picked = c.archive ? locked : free;
        InstallSource source = CarriedSource(setup);
        if (!c.archive)
            source.writeArchive = nullptr;
        // Made directly, without the agreement, so the test has to ask for deletion on closing
        // itself.
        auto* form = new FrmInstall(std::move(source));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        Install(form, picked);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ErrorTitleText().isEmpty(); }, 20000));
        EXPECT_EQ(form->ErrorTitleText(), ErrorTitle(c.error));
        // Error 2 names the folder that could not be made and why.
        const QString problem = c.error == 2 ? FolderProblem(locked, QString::fromLocal8Bit(std::strerror(ENOTDIR))) : QString();
        // For error 2 the two paths differ: the target is Locked/Veltrana4/, but the problem names
        // Locked, the plain file that makes creating a folder below it fail with ENOTDIR.
        EXPECT_EQ(form->ErrorBodyText(), ErrorText(c.error, picked + QStringLiteral("/Veltrana4/"), problem));
        // The error label slides in, so its place is waited for and not checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Control(QStringLiteral("LbError"))->x() == 0; }, 5000));
        EXPECT_FALSE(form->FinishButtonShown());
        form->close();
    }
}

} // namespace
