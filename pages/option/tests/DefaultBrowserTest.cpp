/*
 * Registers a program as the http and https handler inside temporary folders and reads the written
 * files back. A registration has two records: a registry store under the program folder, and the
 * desktop's own files, a desktop entry plus mimeapps.list. IsDefault holds only while both agree.
 * The fixture points the XDG variables at its temporary folder before a test body builds a
 * DefaultBrowser, because the desktop paths are derived from them. The later tests bend one
 * condition at a time: another program name, an unwritable store, odd folder names and a linked
 * list.
 */
#include "pages/option/DefaultBrowser.h"

#include "installer/ModReg.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pages;

namespace {

// The program folder and the user's XDG folders in temporary places.
class DefaultBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // unusable folder.
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters: the tests and the expected paths append file names directly
        // to this string.
        program = dir.path() + "/prog/";
        QDir().mkpath(program);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
    }
    void TearDown() override
    {
        // Environment variables outlive the fixture, so leaving them would point later tests in
        // this process at a deleted folder.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same to the caller.
    QString Read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Creates the parent folders first and replaces earlier content, since WriteOnly truncates. A
    // failed ASSERT here leaves only this helper; the calling test carries on.
    void Write(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    QString program;
};

} // namespace

TEST_F(DefaultBrowserTest, RegistrationWritesBothRecordsAndKeepsOtherAssociations)
{
    DefaultBrowser browser(program, "Veltrana4");
    EXPECT_EQ(browser.Command(), "\"" + program + "Veltrana4\" \"%1\"");
    EXPECT_TRUE(browser.DesktopFile().startsWith(dir.path() + "/data/applications/"));
    EXPECT_EQ(browser.MimeAppsFile(), dir.path() + "/config/mimeapps.list");
    // The seed gives http to another browser and leaves https out, so registering has to replace
    // one line and add the other while the text/plain and image/png lines survive.
    Write(browser.MimeAppsFile(),
        "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=other.desktop;\n\n"
        "[Added Associations]\nimage/png=viewer.desktop;\n");
    EXPECT_FALSE(browser.IsDefault());

    EXPECT_TRUE(browser.Register());
    EXPECT_TRUE(browser.IsDefault());

    // A separate store is built over the file path, so the values come from what was written and
    // not from the browser object.
    const installer::RegistryStore store(browser.RegistryFile());
    EXPECT_EQ(browser.RegistryFile(), program + "User/Registry.dat");
    EXPECT_EQ(store.Value("HKEY_CLASSES_ROOT", "http\\shell\\open\\command", "@").toString(), browser.Command());
    EXPECT_EQ(store.Value("HKEY_CLASSES_ROOT", "http\\shell\\open\\command\\default", "@").toString(), browser.Exe());
    EXPECT_EQ(store.Value("HKEY_CLASSES_ROOT", "http\\shell\\open\\ddeexec\\Application", "@").toString(), "Veltrana");

    // The new entry joins its group's entries, before the blank line that parts the groups.
    EXPECT_EQ(Read(browser.MimeAppsFile()),
        "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=veltrana4-browser.desktop;\n"
        "x-scheme-handler/https=veltrana4-browser.desktop;\n\n[Added Associations]\nimage/png=viewer.desktop;\n");
    // Started with the address passed, offered for web addresses and pages, shown with a
    // picture the menus can read, written beside the program.
    const QString entry = Read(browser.DesktopFile());
    // The leading newline ties the match to the start of a line, so a longer key ending in Exec=
    // would not satisfy it.
    EXPECT_TRUE(entry.contains("\nExec=" + program + "Veltrana4 %u\n")) << entry.toStdString();
    const QStringList lines = entry.split('\n');
    // mid(9) cuts off "MimeType=", which is nine characters. value(0) gives an empty string when
    // no such line exists, so the checks below fail instead of indexing an empty list.
    // SkipEmptyParts drops the piece after a closing semicolon.
    const QStringList mimeTypes = lines.filter(QRegularExpression("^MimeType=")).value(0).mid(9).split(';', Qt::SkipEmptyParts);
    for (const char* type : {"x-scheme-handler/http", "x-scheme-handler/https", "text/html"})
        EXPECT_TRUE(mimeTypes.contains(type)) << type;
    EXPECT_TRUE(lines.contains("Icon=" + program + "VeltranaIcon.png")) << entry.toStdString();
    QImageReader icon(program + "VeltranaIcon.png");
    EXPECT_EQ(icon.format(), QByteArray("png"));
    // An image that cannot be decoded comes back null with width 0, so this line checks the
    // decoding as well as the size.
    EXPECT_GE(icon.read().width(), 32);
}

TEST_F(DefaultBrowserTest, TestFollowsTheRunningNameAndTheDesktopChoice)
{
    DefaultBrowser browser(program, "Veltrana4");
    ASSERT_TRUE(browser.Register());
    // The same folder under another program name is not the registered handler.
    EXPECT_FALSE(DefaultBrowser(program, "Veltrana4-copy").IsDefault());
    // Another browser taking the desktop's http default ends it too.
    Write(browser.MimeAppsFile(), "[Default Applications]\nx-scheme-handler/http=other.desktop;\n"
                                  "x-scheme-handler/https=veltrana4-browser.desktop;\n");
    // The registry record still names this program and https still points at it; losing http alone
    // is enough to end the default state.
    EXPECT_FALSE(browser.IsDefault());
}

TEST_F(DefaultBrowserTest, FailedWritesAreNotReportedAsRegistered)
{
    // "User" is a file, so the store cannot be written.
    Write(program + "User", "not a folder");
    // RegistryFile lies at User/Registry.dat, and nothing can be created below a plain file.
    // Register has to report that, and reading the state back must agree.
    DefaultBrowser browser(program, "Veltrana4");
    EXPECT_FALSE(browser.Register());
    EXPECT_FALSE(browser.IsDefault());
}

TEST_F(DefaultBrowserTest, QuotesAndDollarsInTheFolderAreEscapedInTheDesktopEntry)
{
    // Holds a space, double quotes, a dollar sign and a backslash, all of them legal in a Linux
    // folder name.
    const QString odd = dir.path() + "/a \"b\" $c\\d/";
    QDir().mkpath(odd);
    DefaultBrowser browser(odd, "Veltrana4");
    ASSERT_TRUE(browser.Register());
    EXPECT_TRUE(Read(browser.DesktopFile()).contains("\nExec=env \"" + dir.path() + "/a \\\\\"b\\\\\" \\\\$c\\\\\\\\d/Veltrana4\" %u\n"))
        << Read(browser.DesktopFile()).toStdString();
    EXPECT_TRUE(browser.IsDefault());
}

TEST_F(DefaultBrowserTest, FoldersWithLettersOutsideTheChineseCodePageAreRecognised)
{
    for (const char* name : {"françois", "Łukasz", "straße øre"}) {
        // The Chinese part sits in the same path as the accented letters, so an encoding that
        // covers only one of the two would change the stored command and IsDefault would no longer
        // match it.
        const QString folder = dir.path() + "/" + QString::fromUtf8(name) + "/星澜/";
        QDir().mkpath(folder);
        DefaultBrowser browser(folder, "Veltrana4");
        ASSERT_TRUE(browser.Register()) << name;
        EXPECT_TRUE(browser.IsDefault()) << name;
    }
}

// A mimeapps.list kept elsewhere through a link is written where it lies; the link stays.
TEST_F(DefaultBrowserTest, AMimeappsListThatIsALinkIsWrittenThroughIt)
{
    DefaultBrowser browser(program, "Veltrana4");
    const QString kept = dir.path() + "/dotfiles/mimeapps.list";
    Write(kept, "[Default Applications]\ntext/plain=editor.desktop\n");
    // QFile::link does not create folders, so the link's parent has to exist first.
    QDir().mkpath(QFileInfo(browser.MimeAppsFile()).absolutePath());
    ASSERT_TRUE(QFile::link(kept, browser.MimeAppsFile()));
    ASSERT_TRUE(browser.Register());
    // Replacing the list by renaming a new file over it would leave a regular file here and the
    // kept file unchanged.
    EXPECT_TRUE(QFileInfo(browser.MimeAppsFile()).isSymLink());
    EXPECT_EQ(Read(kept), "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=veltrana4-browser.desktop;\n"
                          "x-scheme-handler/https=veltrana4-browser.desktop;\n");
    EXPECT_TRUE(browser.IsDefault());
}
