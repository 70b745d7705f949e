// The folder a download goes into: a file already there is never replaced, and the program
// folder is refused by any road (a link, a bind mount, a folder swapped while the worker runs, a
// page picture saved there).

#include "DownloadsProcess.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>

#include <X11/keysym.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace downloadstest {
namespace {

// A file the folder already has is never replaced by a download. The second file of the same name
// (its address's query is no part of the name) is proposed and saved under the first free name;
// a file that appears under the proposed name before the worker starts keeps its bytes as well,
// and the download takes the next free name.
TEST_F(DownloadsProcessTest, ADownloadNeverReplacesAFileOfTheSameName)
{
    const qint64 size = 3 * 1024 * 1024 + 7;
    const QByteArray small = "a different file of 29 bytes\n";
    ASSERT_EQ(small.size(), 29);
    files.Serve("big.bin", small);
    Open({ { QStringLiteral("/file/%1/big.bin").arg(size), QColor(0x27, 0xae, 0x60) },
        { QStringLiteral("/served/big.bin?run=2"), QColor(0x8e, 0x44, 0xad) },
        { QStringLiteral("/served/big.bin?run=3"), QColor(0xc0, 0x39, 0x2b) } });

    // Each finished notice is waited for: it takes the layer, so a dialog opened before it came
    // would be closed by it.
    const auto notice = [&] {
        const QColor page = links[1].colour; // the middle column, below the bar's place
        return WaitUntil([&] {
            const QImage p = Picture();
            return ShareIn(p, QRect(400, 96, 300, 8), page, 4) < 0.05 && ShareIn(p, QRect(400, 200, 300, 8), page, 4) > 0.95;
        }, 20000);
    };
    ASSERT_TRUE(OpenDialog(0));
    ClickStart(); // small files: the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "big.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    ASSERT_TRUE(notice());

    // The second file: proposed as big(1).bin, saved there; the first keeps every byte.
    ASSERT_TRUE(OpenDialog(1));
    Shot("new-download-free-name.png");
    ClickStart(); // small files: the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "big(1).bin") == small; }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "big.bin", size));
    ASSERT_TRUE(notice());

    // The third: the dialog proposes big(2).bin, and a file of that name appears before the start.
    ASSERT_TRUE(OpenDialog(2));
    ASSERT_TRUE(WriteFile(folder + "big(2).bin", "mine"));
    ClickStart(); // small files: the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "big(3).bin") == small; }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(ReadFile(folder + "big(2).bin"), QByteArray("mine"));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "big.bin", size));
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "big(1).bin", "big(2).bin", "big(3).bin", "big.bin" }));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A bind mount of `source` at the folder `at` while the object lives. It goes (lazily, should a
// process still be in it) before `at` is removed; were it to stay, `at` is left in place, so that
// its removal never reaches into `source`.
class BindMount
{
public:
    BindMount(const QString& source, QTemporaryDir& at)
        : m_at(at)
    {
        m_mounted = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(at.path()).constData(), nullptr,
                        MS_BIND, nullptr) == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~BindMount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_at.path()).constData(), MNT_DETACH) != 0)
            m_at.setAutoRemove(false);
    }
    bool Mounted() const { return m_mounted; }
    QString Error() const { return m_error; }

private:
    QTemporaryDir& m_at;
    bool m_mounted = false;
    QString m_error;
};


// Files whose names start with one of `names`, anywhere in `folder` or below it.
QStringList FilesNamed(const QString& folder, const QStringList& names)
{
    QStringList found;
    const auto filter = QDir::Files | QDir::Hidden | QDir::System;
    for (QDirIterator it(folder, filter, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return name.startsWith(n); }))
            found << path;
    }
    return found;
}


} // namespace

// The folder the dialog proposes is the program folder's imageformats/ (Qt would load any file
// there as a plugin at the next start, whatever its name), and then the program folder is chosen
// by each of `roads`. Each time "开始下载" leaves the dialog standing with a red note in the folder's
// place and starts nothing, clicked again too. Once a folder of the user's is chosen the download
// starts and its file arrives there; nothing is written into the program folder.
void DownloadsProcessTest::RefusesTheProgramFolderByEachRoad(const QStringList& roads)
{
    const QString app = program.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<DownloadPath>=" + QFile::encodeName(app + "imageformats/") + "\r\n"));
    const QString path = QStringLiteral("/file/4000/pic.png");
    Open({ { path, QColor(0x1f, 0x6f, 0xb2) } });

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(path);
    ASSERT_TRUE(StartRefused()) << Picture().save(QDir::temp().filePath("downloads-not-refused.png"));
    Shot("program-folder-refused.png");
    // Asked again, it stays as it is.
    ClickStart();
    SettlePicture([&] { return Picture(); }, 0);
    EXPECT_TRUE(ProgramFolderNoteShown(Picture()));
    for (const QString& road : roads) {
        SCOPED_TRACE(road.toStdString());
        ASSERT_TRUE(ChooseFolder(road)) << Picture().save(QDir::temp().filePath("downloads-no-folder.png"));
        ASSERT_TRUE(StartRefused()) << Picture().save(QDir::temp().filePath("downloads-not-refused.png"));
    }
    EXPECT_EQ(Workers(), 0);

    // A folder of the user's: the download starts and arrives there.
    ASSERT_TRUE(ChooseFolder(saved.path()));
    Shot("program-folder-another-chosen.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "pic.png", 4000); }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    // Asked for by one worker, once.
    EXPECT_EQ(files.RequestCount(path), engineAsked + 1);
    const QStringList planted = FilesNamed(program.path(), { "pic.png" });
    EXPECT_TRUE(planted.isEmpty()) << planted.join(' ').toStdString();
    EXPECT_EQ(Saved(), QStringList { "pic.png" });
    EXPECT_EQ(browser->state(), QProcess::Running);
}

namespace {

// By a link to the program folder, and by the folder itself.
TEST_F(DownloadsProcessTest, TheProgramFolderIsRefusedByAnyRoadUntilAnotherFolderIsChosen)
{
    ASSERT_TRUE(QDir().mkpath(program.path() + QStringLiteral("/imageformats")));
    QTemporaryDir roads;
    ASSERT_TRUE(roads.isValid());
    ASSERT_TRUE(QFile::link(program.path(), roads.filePath("veltrana")));
    RefusesTheProgramFolderByEachRoad({ roads.filePath("veltrana"), program.path() });
}

// By bind mounts of its platforms/, of an app's folder and of the whole folder, which only root
// can make.
TEST_F(DownloadsProcessTest, TheProgramFolderIsRefusedThroughBindMountsUntilAnotherFolderIsChosen)
{
    const QString app = program.path() + QLatin1Char('/');
    for (const char* sub : { "imageformats", "platforms", "Apps/x" })
        ASSERT_TRUE(QDir().mkpath(app + sub));
    QTemporaryDir platformsAt;
    QTemporaryDir appAt;
    QTemporaryDir wholeAt;
    ASSERT_TRUE(platformsAt.isValid() && appAt.isValid() && wholeAt.isValid());
    const BindMount platforms(app + "platforms", platformsAt);
    const BindMount apps(app + "Apps/x", appAt);
    const BindMount whole(program.path(), wholeAt);
    for (const BindMount* mount : { &platforms, &apps, &whole }) {
        if (!mount->Mounted())
            GTEST_SKIP() << "no bind mount here: " << mount->Error().toStdString();
    }
    RefusesTheProgramFolderByEachRoad({ platformsAt.path(), appAt.path(), wholeAt.path() });
}


// A download is started into a folder of the user's, and while it runs that folder is swapped for
// a link to the program folder's imageformats/. As the file is put in place the worker finds where
// the folder leads: the row ends as failed, and no file of it is in the program folder or in the
// folder that was moved away.
TEST_F(DownloadsProcessTest, ADownloadWhoseFolderTurnsIntoTheProgramFolderEndsFailedWithNoFile)
{
    const QString app = program.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(app + "imageformats"));
    const QString own = saved.filePath("own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(
        WriteFile(program.filePath("User/Vt4Setting.dat"), "<DownloadPath>=" + QFile::encodeName(own + "/") + "\r\n"));
    const qint64 size = 1024 * 1024 + 5;
    const QString path = QStringLiteral("/gate/%1/late.png").arg(size);
    Open({ { path, QColor(0x27, 0xae, 0x60) } });
    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(path);
    ASSERT_TRUE(StartInDialog());
    // The worker holds the file at half until the server lets the rest go.
    ASSERT_TRUE(WaitUntil(
        [&] { return files.RequestCount(path) > engineAsked && files.OpenConnections(path) == 1; }, 30000));

    ASSERT_TRUE(QDir().rename(own, own + ".old"));
    ASSERT_TRUE(QFile::link(app + "imageformats", own));
    files.ReleaseGates();
    ASSERT_TRUE(WaitFailedRows(1)) << Picture().save(QDir::temp().filePath("downloads-swap-not-failed.png"));
    Shot("folder-turned-program-folder-failed.png");
    EXPECT_TRUE(FilesNamed(program.path(), { "late.png" }).isEmpty())
        << FilesNamed(program.path(), { "late.png" }).join(' ').toStdString();
    EXPECT_TRUE(QDir(own + ".old").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_TRUE(QFile::remove(own));
    EXPECT_EQ(browser->state(), QProcess::Running);
}


// A picture of the page saved with "下载图片..." into the program folder's imageformats/ (the
// folder the dialog proposes): refused with the note, no file written; saved into another folder
// once it is chosen.
TEST_F(DownloadsProcessTest, APagePictureIsNeverSavedIntoTheProgramFolder)
{
    const QString app = program.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(app + "imageformats"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<DownloadPath>=" + QFile::encodeName(app + "imageformats/") + "\r\n"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(0xfb, 0x8c, 0x00));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    server.AddPage("/pic.png", png, "image/png");
    server.AddPage("/picture",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>picture</title></head><body style='margin:0;background:#fff'>"
        "<img id='p' src='/pic.png' style='position:absolute;left:100px;top:100px;width:300px;height:200px'>"
        "<script>const p=document.getElementById('p');const painted=()=>requestAnimationFrame(()=>"
        "requestAnimationFrame(()=>fetch('/painted?picture')));if(p.complete)painted();else p.onload=painted;</script>"
        "</body></html>");
    frame = StartSettled("/picture", "picture", pixels, &browser);
    ASSERT_FALSE(frame.isEmpty());
    const QRect shown = AreaOf(Picture(), QColor(0xfb, 0x8c, 0x00));
    ASSERT_GT(shown.width(), 100);

    // Its menu's second row, "下载图片...", once the menu stands.
    const QList<QRect> known = pixels.Places(browser->processId());
    ASSERT_TRUE(ClickAt(Screen(shown.center()), 3));
    ASSERT_FALSE(WaitNewWindow(pixels, browser->processId(), known).isEmpty());
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    ASSERT_TRUE(StartRefused()) << Picture().save(QDir::temp().filePath("downloads-picture-not-refused.png"));
    Shot("picture-program-folder-refused.png");
    EXPECT_TRUE(FilesNamed(program.path(), { QStringLiteral("未命名") }).isEmpty())
        << FilesNamed(program.path(), { QStringLiteral("未命名") }).join(' ').toStdString();

    ASSERT_TRUE(ChooseFolder(saved.path()));
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return Saved().size() == 1; }, 20000));
    EXPECT_TRUE(Saved().first().startsWith(QStringLiteral("未命名"))) << Saved().join(' ').toStdString();
    const QImage written(folder + Saved().first());
    ASSERT_FALSE(written.isNull());
    EXPECT_TRUE(Near(written.pixel(written.width() / 2, written.height() / 2), QColor(0xfb, 0x8c, 0x00), 6));
    EXPECT_TRUE(FilesNamed(program.path(), { QStringLiteral("未命名") }).isEmpty());
    EXPECT_EQ(browser->state(), QProcess::Running);
}


} // namespace
} // namespace downloadstest
