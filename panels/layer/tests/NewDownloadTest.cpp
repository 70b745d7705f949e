#include "panels/layer/tests/DownloadsFixture.h"
#include "platform/AppPath.h"
#include "platform/dde/MessageFields.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace panels::test {
namespace {

const QString T = QStringLiteral("\\\\\\");

TEST_F(DownloadsTest, DialogProposesTheFolderAndTheNameOfTheAddress)
{
    struct Case
    {
        QString url;
        QString name;
    };
    const Case cases[] = {
        { "http://127.0.0.1:9/pub/setup.exe", "setup.exe" },
        { "http://127.0.0.1:9/pub/", "" },
        { "http://127.0.0.1:9/pub/readme", "" },
        { "http://127.0.0.1:9/pub/a.zip?x=1", "a.zip" },
        { "http://127.0.0.1:9/pub/x.bin?n=../../q.bin", "x.bin" },
        { "http://127.0.0.1:9/pub/%E5%AD%A3.zip#part", "季.zip" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        layer->aShowNewDw(Picture(), c.url, target);
        // No name in the address: the server names the file, and the row says so in grey.
        EXPECT_EQ(layer->Label("Ndw_Label(0)")->text(), c.name.isEmpty() ? QStringLiteral("（由服务器命名）") : c.name);
        EXPECT_EQ(NameBox()->Text(), c.name);
        EXPECT_EQ(layer->Label("Ndw_Path")->text(), target); // given: shown unchanged
    }
    EXPECT_EQ(host->Take().mid(0, 2), (QStringList { "ChangeSize", "ChangeVisible(1)" }));

    // No folder given: the desktop, or the home folder on an account without one.
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/x.bin");
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString expected = (QFileInfo(desktop).isDir() ? desktop : QDir::homePath()) + "/";
    EXPECT_EQ(layer->Label("Ndw_Path")->text(), expected);

    // The card stands centred over the veil, which starts at the page view's top.
    layer->NewDownload().SetPageTop(56);
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/x.bin", target);
    EXPECT_EQ(layer->Control("Ndw_Bj")->geometry(), QRect(276, 218, 449, 265));
    EXPECT_EQ(layer->Control("Ndw_Pic")->pos(), QPoint(305, 238));
    EXPECT_EQ(layer->Control("Msg_Bj2")->geometry(), QRect(0, 56, 1300, 910));
    EXPECT_FALSE(Shown("Ndw_Pic"));
    EXPECT_TRUE(Shown("Msg_Bj2"));
    Settle();
    EXPECT_TRUE(Shown("Ndw_Pic"));
    EXPECT_FALSE(Shown("Ndw_FileName"));
    EXPECT_EQ(Opacity("Ndw_Bj"), 100);
    EXPECT_EQ(Opacity("Msg_Bj2"), 100);
}

TEST_F(DownloadsTest, LongAddressIsCutWithAMarkAndKeptWholeInItsTip)
{
    const QString longUrl = "http://127.0.0.1:9/" + QString(120, QLatin1Char('a')) + "/file.bin";
    layer->aShowNewDw(Picture(), longUrl, target);
    QLabel* address = layer->Label("Ndw_Label(5)");
    QLabel* more = layer->Label("Ndw_Label(1)");
    EXPECT_EQ(address->width(), 226);
    EXPECT_TRUE(more->isVisibleTo(layer->Control("Ndw_Pic")));
    EXPECT_EQ(more->x(), address->x() + 226 + 2);
    EXPECT_EQ(address->toolTip(), longUrl);

    layer->aShowNewDw(Picture(), "http://a/b.c", target);
    EXPECT_LT(address->width(), 226);
    EXPECT_FALSE(more->isVisibleTo(layer->Control("Ndw_Pic")));
}

TEST_F(DownloadsTest, StartSendsTheRequestRemembersTheFolderAndOpensThePanel)
{
    const QString url = "http://127.0.0.1:9/pub/setup.exe";
    layer->aShowNewDw(Picture(), url, target);
    Settle();
    host->Take();
    Press("Ndw_Start");
    EXPECT_TRUE(layer->NewDownload().NdwConfirmed());
    // The request goes out with the answer; the panel opens once the dialog has faded out.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(Shown("Dwn_Bj"));
    Settle();
    EXPECT_EQ(sent,
        QStringList { "veltranadownload://ID=0" + T + "URL=" + url + T + "TYPE=start" + T + "PATH=" + target
            + T + "NAME=setup.exe" + T });
    EXPECT_EQ(accepted, QStringList { target });
    EXPECT_EQ(layer->NewDownload().DownloadPath(), target);
    ASSERT_TRUE(layer->Downloads().DwnHasItems());
    EXPECT_EQ(Item(0)->Caption(), "setup.exe");
    EXPECT_EQ(Item(0)->URL(), url);
    EXPECT_EQ(Item(0)->gFilePath(), target);
    EXPECT_TRUE(Shown("Dwn_Bj"));
    EXPECT_TRUE(Shown("Dwn_List(0)"));
    EXPECT_TRUE(Shown("Dwn_Line"));
    EXPECT_FALSE(Shown("Ndw_Bj"));

    // A folder typed without its separator gets one.
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/two.bin", folder.path());
    Settle();
    Press("Ndw_Start");
    Settle();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].contains("PATH=" + target + T + "NAME=two.bin")) << sent[1].toStdString();
}

TEST_F(DownloadsTest, EnterStartsAndOutsideClickOrCancelSendsNothingAndHidesTheLayer)
{
    struct Case
    {
        const char* name;
        std::function<void()> close;
        bool sends;
    };
    const Case cases[] = {
        { "cancel", [this] { Press("Ndw_Cancel"); }, false },
        { "press beside the card", [this] { PressLayer(Qt::LeftButton, QPoint(5, 300)); }, false },
        { "right press beside the card", [this] { PressLayer(Qt::RightButton, QPoint(5, 300)); }, false },
        { "enter", [this] { layer->setOKCommand(); }, true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        layer->aShowNewDw(Picture(), QStringLiteral("http://127.0.0.1:9/f%1.bin").arg(n++), target);
        Settle();
        host->Take();
        c.close();
        Settle();
        EXPECT_EQ(sent.size(), c.sends ? 1 : 0);
        if (!c.sends) {
            EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)" }));
            EXPECT_FALSE(Shown("Msg_Bj2"));
        }
    }
}

// The dialog's answer is final: what comes while it fades out, Enter or a click on the other
// button, neither starts a cancelled download nor cancels a started one.
TEST_F(DownloadsTest, AnswerStandsThroughTheFadeOut)
{
    const auto click = [this](const char* name) {
        return [this, name] { QTest::mouseClick(layer->Button(QLatin1String(name)), Qt::LeftButton); };
    };
    const struct
    {
        const char* name;
        std::function<void()> answer;
        std::function<void()> after;
        int sends;
    } cases[] = {
        { "cancel, enter", click("Ndw_Cancel"), [this] { layer->setOKCommand(); }, 0 },
        { "cancel, start", click("Ndw_Cancel"), click("Ndw_Start"), 0 },
        { "start, cancel", click("Ndw_Start"), click("Ndw_Cancel"), 1 },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        layer->aShowNewDw(Picture(), QStringLiteral("http://127.0.0.1:9/g%1.bin").arg(n++), target);
        Settle();
        c.answer();
        Advance(60);
        c.after();
        Settle();
        EXPECT_EQ(sent.size(), c.sends);
        EXPECT_EQ(Shown("Dwn_Bj"), c.sends == 1);
        layer->HideControl();
    }
}

TEST_F(DownloadsTest, AMissingFolderIsRefusedUntilAnotherIsChosen)
{
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/a.bin", target + "nowhere/");
    Settle();
    QLabel* path = layer->Label("Ndw_Path");
    for (int i = 0; i < 2; ++i) {
        Press("Ndw_Start");
        Settle();
        EXPECT_EQ(path->text(), "存储地址不合法");
        EXPECT_EQ(path->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_TRUE(Shown("Ndw_Pic")); // the dialog stays
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(accepted.isEmpty());

    // A cancelled picker brings back a usable folder rather than a fixed one.
    pickerAnswer.clear();
    Press("Ndw_Find");
    EXPECT_EQ(prompts, QStringList { "请选择下载目录" });
    EXPECT_NE(path->text(), "存储地址不合法");
    EXPECT_EQ(path->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    pickerAnswer = folder.path(); // the picker gives no trailing separator
    Press("Ndw_Find");
    EXPECT_EQ(path->text(), target);
    pickerAnswer.clear();
    Press("Ndw_Find"); // cancelled again: the chosen folder stays
    EXPECT_EQ(path->text(), target);
    Press("Ndw_Start");
    Settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("PATH=" + target + T));
}

// The program folder, or a folder below it (here the folder the browser runs from is a temporary
// one, reached through a link): "开始下载" leaves the dialog open with a red note in the folder's
// place, again and again, and neither a download nor a page picture goes there; the note goes once
// "浏览" gives another folder, which then takes the download.
TEST_F(DownloadsTest, TheProgramFolderIsRefusedUntilAnotherFolderIsChosen)
{
    QTemporaryDir program;
    QTemporaryDir links;
    ASSERT_TRUE(program.isValid() && links.isValid());
    ASSERT_TRUE(QDir(program.path()).mkpath("imageformats"));
    ASSERT_TRUE(QFile::link(program.filePath("imageformats"), links.filePath("formats")));
    platform::SetAppPath(program.path());
    struct Restore {
        ~Restore() { platform::SetAppPath(QString()); }
    } restore;
    const QString note = QStringLiteral("不能保存到浏览器的程序文件夹，\n请选择其他文件夹");
    QLabel* path = layer->Label("Ndw_Path");
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QStringList urls { QStringLiteral("http://127.0.0.1:9/pic.png"), QStringLiteral("picdownload") };
    const QStringList folders { program.path() + "/", program.filePath("imageformats") + "/", links.filePath("formats") };
    for (const QString& url : urls) {
        for (const QString& refused : folders) {
            SCOPED_TRACE((url + " " + refused).toStdString());
            layer->NewDownload().SetCopiedPicture(picture);
            layer->aShowNewDw(Picture(), url, refused);
            Settle();
            for (int i = 0; i < 2; ++i) {
                Press("Ndw_Start");
                Settle();
                EXPECT_EQ(path->text(), note);
                EXPECT_EQ(path->toolTip(), QStringLiteral("不能保存到浏览器的程序文件夹，请选择其他文件夹"));
                EXPECT_EQ(path->palette().color(QPalette::WindowText), QColor(255, 0, 0));
                EXPECT_TRUE(Shown("Ndw_Pic")); // the dialog stays
            }
            layer->HideControl();
        }
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(accepted.isEmpty());
    QStringList written;
    for (QDirIterator it(program.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << it.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();

    // A cancelled picker brings back a folder in black; a chosen one takes the download.
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/pic.png", program.path() + "/");
    Settle();
    Press("Ndw_Start");
    ASSERT_EQ(path->text(), note);
    pickerAnswer.clear();
    Press("Ndw_Find");
    EXPECT_NE(path->text(), note);
    EXPECT_EQ(path->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    pickerAnswer = folder.path();
    Press("Ndw_Find");
    EXPECT_EQ(path->text(), target);
    EXPECT_EQ(path->geometry(), QRect(112, 81, 189, 17)); // the folder's own row again
    Press("Ndw_Start");
    Settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("PATH=" + target + T + "NAME=pic.png" + T)) << sent[0].toStdString();
    EXPECT_EQ(accepted, QStringList { target });
}

TEST_F(DownloadsTest, ARelativeFolderIsNeitherProposedNorAccepted)
{
    // "sub" is a folder of the folder the browser runs in: a relative name still names no place
    // of its own.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir(folder.path()).mkpath("sub"));
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString proposal = (QFileInfo(desktop).isDir() ? desktop : QDir::homePath()) + "/";
    QLabel* path = layer->Label("Ndw_Path");
    for (const char* stored : { "sub/", "sub", "./sub/", "../" }) {
        SCOPED_TRACE(stored);
        layer->aShowNewDw(Picture(), "http://127.0.0.1:9/a.bin", QString::fromLatin1(stored));
        EXPECT_EQ(path->text(), proposal);
        layer->HideControl();
    }

    // A picker that answered a relative name: "开始下载" refuses it as it refuses a missing folder.
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/a.bin", target);
    Settle();
    pickerAnswer = QStringLiteral("sub");
    Press("Ndw_Find");
    EXPECT_EQ(path->text(), "sub/");
    Press("Ndw_Start");
    Settle();
    EXPECT_EQ(path->text(), "存储地址不合法");
    EXPECT_TRUE(Shown("Ndw_Pic"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(accepted.isEmpty());
    QDir::setCurrent(before);
}

TEST_F(DownloadsTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    const QStringList bad = { "../evil.sh", "a/b.txt", "a\\b.txt", ".", "..", QString(".") + QChar(0x1B) + "." };
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        layer->aShowNewDw(Picture(), "http://127.0.0.1:9/a.bin", target);
        Settle();
        NameBox()->SetText(name);
        Press("Ndw_Start");
        Settle();
        EXPECT_EQ(layer->Label("Ndw_Label(0)")->text(), "存储名称不合法");
        EXPECT_TRUE(Shown("Ndw_Pic"));
        EXPECT_FALSE(layer->NewDownload().NdwConfirmed());
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(layer->Downloads().DwnHasItems());
}

// Control characters typed or pasted into the name (a terminal escape, a line break) are dropped.
TEST_F(DownloadsTest, NamesLoseControlCharacters)
{
    Download("http://127.0.0.1:9/a.bin", QString("a") + QChar(0x1B) + "[2Jb\r\n" + QChar(0x7F) + ".bin");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith("NAME=a[2Jb.bin" + T)) << sent[0].toStdString();
    EXPECT_EQ(Item(0)->Caption(), "a[2Jb.bin");
}

// The dialog never proposes the name of a file the folder has: the first free "name(n).ext".
TEST_F(DownloadsTest, ATakenNameGivesWayToTheFirstFreeOne)
{
    for (const char* taken : { "big.bin", "big(1).bin" }) {
        QFile f(target + taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/other/big.bin?run=2", target);
    EXPECT_EQ(NameBox()->Text(), "big(2).bin");
    EXPECT_EQ(layer->Label("Ndw_Label(0)")->text(), "big(2).bin");
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/other/free.bin", target);
    EXPECT_EQ(NameBox()->Text(), "free.bin");
}

// The proposed name's number is the folder's: a folder chosen with "浏览" where the name is free
// gets the name without one, and a folder where it is taken the first free number there. A name
// the person typed is never changed; a cancelled picker changes nothing.
TEST_F(DownloadsTest, TheProposedNumberFollowsTheFolderChosen)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    for (const char* taken : { "x.zip", "x.tar.gz", "x(1).tar.gz" })
        ASSERT_TRUE(QFile(target + taken).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(other.filePath("x(1).zip")).open(QIODevice::WriteOnly));
    const struct
    {
        const char* url;
        QString typed; // typed into the box before "浏览"; null for none
        QString picked; // the picker's answer, in turn ("" cancelled)
        const char* proposed; // the name shown after each answer
    } cases[] = {
        { "http://127.0.0.1:9/x.zip", {}, other.path(), "x.zip" },
        { "http://127.0.0.1:9/x.zip", {}, folder.path(), "x(1).zip" },
        { "http://127.0.0.1:9/x.zip", {}, QString(), "x(1).zip" },
        { "http://127.0.0.1:9/x.tar.gz", {}, other.path(), "x.tar.gz" },
        { "http://127.0.0.1:9/x.tar.gz", {}, folder.path(), "x(2).tar.gz" },
        { "http://127.0.0.1:9/x.zip", "mine(1).zip", other.path(), "mine(1).zip" },
        { "http://127.0.0.1:9/pub/", {}, other.path(), "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.url) + " " + c.picked).toStdString());
        layer->aShowNewDw(Picture(), QString::fromLatin1(c.url), target);
        Settle();
        if (!c.typed.isNull())
            NameBox()->SetText(c.typed);
        pickerAnswer = c.picked;
        Press("Ndw_Find");
        EXPECT_EQ(NameBox()->Text(), QString::fromUtf8(c.proposed));
        if (c.typed.isNull()) {
            EXPECT_EQ(layer->Label("Ndw_Label(0)")->text(),
                *c.proposed ? QString::fromUtf8(c.proposed) : QStringLiteral("（由服务器命名）"));
        }
        layer->HideControl();
    }
    // A folder chosen and then the first again: the proposal follows each.
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/x.zip", target);
    Settle();
    EXPECT_EQ(NameBox()->Text(), "x(1).zip");
    pickerAnswer = other.path();
    Press("Ndw_Find");
    EXPECT_EQ(NameBox()->Text(), "x.zip");
    pickerAnswer = folder.path();
    Press("Ndw_Find");
    EXPECT_EQ(NameBox()->Text(), "x(1).zip");
    Press("Ndw_Start");
    Settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith("NAME=x(1).zip" + T)) << sent[0].toStdString();
}

// A download confirmed in the dialog starts even when another card takes the layer while the
// dialog fades out; that card keeps the layer.
TEST_F(DownloadsTest, AConfirmedDownloadStartsWhenAnotherCardOpensDuringTheFadeOut)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* card;
    };
    const Case cases[] = {
        { "the next link", [this] { layer->aShowNewDw(Picture(), "http://127.0.0.1:9/next.bin", target); }, "Ndw_Pic" },
        { "a question", [this] { layer->aShowMsgBox(Picture(), "问", "要继续吗？", true, QString()); }, "Msg_Bj" },
        { "the download panel", [this] { layer->aShowDownload(Picture()); }, "Dwn_Bj" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        const QString url = QStringLiteral("http://127.0.0.1:9/c%1.bin").arg(n++);
        layer->aShowNewDw(Picture(), url, target);
        Settle();
        Press("Ndw_Start");
        Advance(60); // the card is still fading out
        c.open();
        Settle();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].startsWith("veltranadownload://ID=") && sent[0].contains("URL=" + url + T))
            << sent[0].toStdString();
        EXPECT_TRUE(Shown(c.card));
        if (std::string(c.card) != "Dwn_Bj") {
            EXPECT_FALSE(Shown("Dwn_Bj"));
        }
        layer->OutsideClick();
        Settle();
    }
}

// An address typed without its scheme is completed as the address bar completes it, shown and
// sent so; one that names its scheme goes as it was written.
TEST_F(DownloadsTest, AnAddressWithoutSchemeIsCompletedBeforeItGoesOut)
{
    struct Case {
        QString typed;
        QString sent;
    };
    const Case cases[] = {
        { "127.0.0.1:8741/data.zip", "http://127.0.0.1:8741/data.zip" },
        { "  localhost:8741/pub/x.rar  ", "http://localhost:8741/pub/x.rar" },
        { "www.example.test/a.7z", "http://www.example.test/a.7z" },
        { "HTTPS://127.0.0.1:9/b.zip", "HTTPS://127.0.0.1:9/b.zip" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        sent.clear();
        layer->aShowNewDw(Picture(), c.typed, target);
        Settle();
        EXPECT_EQ(layer->Label("Ndw_Label(5)")->toolTip(), c.sent);
        EXPECT_EQ(NameBox()->Text(), QUrl(c.sent).fileName());
        Press("Ndw_Start");
        Settle();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(platform::dde::MessageField(sent[0], "URL"), c.sent);
    }
}

TEST_F(DownloadsTest, AnAddressOrFolderWithBackslashesCannotRewriteTheRequest)
{
    // An address that carries field terminators of its own.
    const QString hostile = "http://127.0.0.1:9/a" + T + "PATH=/tmp/elsewhere/" + T + "NAME=x.zip";
    layer->aShowNewDw(Picture(), hostile, target);
    Settle();
    NameBox()->SetText("x.zip");
    Press("Ndw_Start");
    Settle();
    ASSERT_EQ(sent.size(), 1);
    using platform::dde::MessageField;
    EXPECT_EQ(MessageField(sent[0], "PATH"), target);
    EXPECT_EQ(MessageField(sent[0], "NAME"), "x.zip");
    EXPECT_EQ(MessageField(sent[0], "TYPE"), "start");
    EXPECT_EQ(MessageField(sent[0], "URL"), "http://127.0.0.1:9/a%5C%5C%5CPATH=/tmp/elsewhere/%5C%5C%5CNAME=x.zip");
    EXPECT_EQ(Item(0)->URL(), MessageField(sent[0], "URL"));

    // A real folder whose name holds a backslash cannot be named in a request.
    const QString odd = target + "a\\\\\\b/";
    ASSERT_TRUE(QDir().mkpath(odd));
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/b.zip", odd);
    Settle();
    Press("Ndw_Start");
    Settle();
    EXPECT_EQ(layer->Label("Ndw_Path")->text(), "存储地址不合法");
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(DownloadsTest, TheEditedNameGoesOutWhileTheLabelKeepsTheProposal)
{
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/pub/setup.exe", target);
    Settle();
    auto* name = layer->Label("Ndw_Label(0)");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(name->mapToGlobal(QPoint(5, 5))),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &press);
    ASSERT_TRUE(Shown("Ndw_FileName"));
    EXPECT_TRUE(NameBox()->Editing());
    NameBox()->Edit()->setText("mine.exe");
    layer->setOKCommand(); // Enter while still typing
    Settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith("NAME=mine.exe" + T)) << sent[0].toStdString();
    EXPECT_EQ(name->text(), "setup.exe");
    EXPECT_EQ(Item(0)->Caption(), "mine.exe");

    // A second click on the name, or a press on the face, closes the editor.
    layer->aShowNewDw(Picture(), "http://127.0.0.1:9/pub/other.exe", target);
    Settle();
    QCoreApplication::sendEvent(name, &press);
    EXPECT_TRUE(Shown("Ndw_FileName"));
    QMouseEvent pressFace(QEvent::MouseButtonPress, QPointF(20, 190),
        QPointF(layer->Control("Ndw_Pic")->mapToGlobal(QPoint(20, 190))), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(layer->Control("Ndw_Pic"), &pressFace);
    EXPECT_FALSE(Shown("Ndw_FileName"));
    EXPECT_TRUE(Shown("Ndw_Pic")); // a press on the face is no outside click
}

TEST_F(DownloadsTest, ADuplicateAddressGetsTheMessageBoxAndNothingIsSent)
{
    const QString url = "http://127.0.0.1:9/pub/a.zip";
    Download(url);
    Download("http://127.0.0.1:9/pub/b.zip");
    sent.clear();
    host->Take();
    layer->aShowNewDw(Picture(), url, target);
    Settle();
    Press("Ndw_Start");
    Advance(400); // the dialog has gone, the message box opens
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(layer->Downloads().DwnCount(), 2);
    EXPECT_TRUE(Shown("Msg_Bj"));
    EXPECT_EQ(layer->Label("Msg_Label(0)")->text(), "错误的下载地址");
    EXPECT_EQ(layer->Label("Msg_Label(1)")->text(),
        "您要建立的下载已经存在在正在下载的列表当中，如果需要请进入下载列表查看。");
    Settle();
    Press("Msg_Ok");
    Settle();
    EXPECT_TRUE(Shown("Dwn_Bj")); // closing the box opens the panel
    EXPECT_FALSE(host->log.contains("MsgBoxChoose(1,)"));
}

TEST_F(DownloadsTest, APagePictureIsWrittenAsARealPngAndNothingIsSent)
{
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 30));
    layer->NewDownload().SetCopiedPicture(picture);
    layer->aShowNewDw(Picture(), "picdownload", target);
    EXPECT_EQ(layer->Label("Ndw_Label(5)")->text(), "网页图像");
    EXPECT_TRUE(layer->Label("Ndw_Label(5)")->toolTip().isEmpty());
    EXPECT_FALSE(layer->Label("Ndw_Label(1)")->isVisibleTo(layer->Control("Ndw_Pic")));
    const QString name = NameBox()->Text();
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral(
            "^未命名\\d{4}-[1-9]\\d?-[1-9]\\d?-(0|[1-9]\\d?)：(0|[1-9]\\d?)：(0|[1-9]\\d?)\\.png$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_EQ(layer->Label("Ndw_Label(0)")->text(), name);
    Settle();
    host->Take();
    Press("Ndw_Start");

    // Written at once, in PNG, before the dialog has even faded.
    const QString file = target + name;
    ASSERT_TRUE(QFileInfo::exists(file));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.read().pixelColor(3, 3), QColor(200, 30, 30));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.read(8).startsWith("\x89PNG"));

    Settle();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(layer->Downloads().DwnHasItems());
    EXPECT_EQ(host->Take(), (QStringList { "ChangeVisible(0)" }));
    // The picture has had its use: the next dialog does not find it waiting.
    EXPECT_FALSE(layer->NewDownload().CopiedPictureWaits());
}

TEST_F(DownloadsTest, DialogMenuCopiesTheAddressAndTheFolder)
{
    const QString url = "http://127.0.0.1:9/pub/setup.exe";
    layer->aShowNewDw(Picture(), url, target);
    Settle();
    QMenu* menu = layer->NewDownload().NdwMenu();
    EXPECT_EQ(menu->title(), "新建下载窗口菜单");
    QLabel* address = layer->Label("Ndw_Label(5)");
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(address->mapToGlobal(QPoint(3, 3))),
        Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(address, &right);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    MenuAction(menu, "MnCopyLink")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    MenuAction(menu, "MnCopyAddress")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), target);
    EXPECT_EQ(MenuAction(menu, "MnCopyLink")->text(), "复制下载地址(&U)");
    EXPECT_EQ(MenuAction(menu, "MnCopyAddress")->text(), "复制保存位置地址(&A)");
}

} // namespace
} // namespace panels::test
