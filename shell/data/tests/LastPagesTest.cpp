/*
 * Drives LastPages, the store of the open tabs, through its file in the test folder. A store asks
 * its source for an OpenTabs value when it writes, either at once through Flush or a little after
 * Changed, and the static Read builds an OpenTabs from the file without needing a store. The first
 * two tests follow what is written and when; the third puts odd bytes, a folder, a pipe or nothing
 * at the file's path and checks what Read makes of it.
 */
#include "shell/data/LastPages.h"
#include "shell/data/tests/DataTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/stat.h>

using datatest::DataFolder;
using shell::LastPages;
using shell::OpenTabs;

namespace {

// Relative to the test folder: ReadBytes and WriteBytes take it as it is, while direct file calls
// need Path() around it.
const QString kFile = QStringLiteral("User/Vt4LastPages.dat");

// Without titles, each address gets the title "t", so both lists have the same length; titles
// passed in are taken as they are, and their number must match the addresses.
OpenTabs Tabs(QStringList urls, int current, QStringList titles = {})
{
    OpenTabs tabs;
    tabs.urls = std::move(urls);
    tabs.current = current;
    // The count comes from tabs.urls because the parameter urls has already been moved from.
    tabs.titles = titles.isEmpty() ? QStringList(tabs.urls.size(), QStringLiteral("t")) : std::move(titles);
    return tabs;
}

// Runs the event loop until `done` holds (at most `ms`).
bool Wait(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so a condition that came true in the last round counts even when the time
    // is up.
    return done();
}

// The state is written whole, as GBK with CR LF, the addresses escaped; reading gives it back.
TEST_F(DataFolder, LastPagesAreWrittenAsGbkRecordsAndReadBack)
{
    // One tab for each way an address is stored: as given, empty, with characters outside ASCII,
    // and with a space. The current tab, 2, counts from zero and is the third.
    OpenTabs state = Tabs({ QStringLiteral("http://127.0.0.1:8000/a?x=1&y=2"), QString(),
                            QString::fromUtf8("http://127.0.0.1:8000/新闻"), QStringLiteral("file:///tmp/a b.html") },
        2, { QString::fromUtf8("甲"), QString::fromUtf8("新标签页"), QStringLiteral("x<y"), QStringLiteral("f") });
    LastPages store;
    store.SetSource([&] { return state; });
    ASSERT_TRUE(store.Flush());
    // Titles are stored in GBK, two bytes for each Chinese character, but addresses hold
    // percent-escaped UTF-8, so 新 becomes %E6%96%B0. The "&" in the first address stays bare
    // because "&y" does not look like an escape.
    EXPECT_EQ(ReadBytes(kFile),
        QByteArray("<current>2</current>\r\n"
                   "<name>\xbc\xd7</name><url>http://127.0.0.1:8000/a?x=1&y=2</url>\r\n"
                   "<name>\xd0\xc2\xb1\xea\xc7\xa9\xd2\xb3</name><url></url>\r\n"
                   "<name>x&lt;y</name><url>http://127.0.0.1:8000/%E6%96%B0%E9%97%BB</url>\r\n"
                   "<name>f</name><url>file:///tmp/a%20b.html</url>\r\n"));
    const OpenTabs back = LastPages::Read();
    EXPECT_EQ(back.current, 2);
    // Addresses come back in their escaped form, not as they were handed in; a comparison with the
    // original state would fail for the last two.
    EXPECT_EQ(back.urls, (QStringList { QStringLiteral("http://127.0.0.1:8000/a?x=1&y=2"), QString(),
                             QStringLiteral("http://127.0.0.1:8000/%E6%96%B0%E9%97%BB"),
                             QStringLiteral("file:///tmp/a%20b.html") }));
    EXPECT_EQ(back.titles.at(2), QStringLiteral("x<y"));
}

// A burst of changes is written once, shortly after the first; an unchanged state is not written
// again; the end of the store writes a change still waiting.
TEST_F(DataFolder, LastPagesAreWrittenOnceAfterABurstOfChanges)
{
    // Declared outside the block so that it outlives the store, whose end still calls the source.
    OpenTabs state = Tabs({ QStringLiteral("http://127.0.0.1:1/a") }, 0);
    int asked = 0;
    {
        LastPages store;
        store.Changed(); // no source yet: nothing is written
        store.SetSource([&] {
            ++asked;
            return state;
        });
        for (int i = 0; i < 20; ++i)
            store.Changed();
        ASSERT_TRUE(Wait([&] { return QFileInfo::exists(Path(kFile)); }));
        // Twenty changes led to one call of the source: the state is fetched at the time of
        // writing, not at each change.
        EXPECT_EQ(asked, 1);
        // With the file gone, a second write would show as a new file. That none appears also
        // tells that the store compares with what it wrote last, not with the disk.
        QFile::remove(Path(kFile));
        store.Changed();
        ASSERT_TRUE(Wait([&] { return asked == 2; }));
        EXPECT_FALSE(QFileInfo::exists(Path(kFile))) << "the same state was written again";

        // The event loop does not run again before the block ends, so the two addresses read below
        // can only come from the write at the store's end.
        state.urls << QStringLiteral("http://127.0.0.1:1/b");
        state.titles << QStringLiteral("b");
        store.Changed();
    }
    EXPECT_EQ(LastPages::Read().urls.size(), 2);
}

// A broken, hostile or strange file gives what it holds of use, or nothing, never a crash.
TEST_F(DataFolder, BrokenLastPagesFilesAreReadQuietly)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList urls;
        // The index expected after Read has fitted it to the tabs that were kept.
        int current;
    };
    const QByteArray huge(LastPages::kMostBytes + 1, 'x');
    QByteArray many = "<current>999</current>\r\n";
    for (int i = 0; i < LastPages::kMostTabs + 50; ++i)
        many += "<name>n</name><url>http://127.0.0.1/" + QByteArray::number(i) + "</url>\r\n";
    // An index past the end becomes the last tab (7 with two tabs gives 1); a negative one or one
    // too big for a number gives 0. Where records are dropped the index moves along: 3 points at
    // "d", which is second of the two kept, so 1 is expected. The garbage case passes its length,
    // 12, because the text starts with a zero byte.
    const Case cases[] = {
        { "empty", "", {}, 0 },
        { "garbage", QByteArray("\x00\xff\xfe<current>", 12) + "<url></name>", {}, 0 },
        { "no current line", "<name>a</name><url>http://127.0.0.1/a</url>\r\n", { "http://127.0.0.1/a" }, 0 },
        { "current out of range", "<current>7</current>\r\n<name>a</name><url>http://127.0.0.1/a</url>\r\n"
                                  "<name>b</name><url>http://127.0.0.1/b</url>\r\n",
            { "http://127.0.0.1/a", "http://127.0.0.1/b" }, 1 },
        { "negative current", "<current>-3</current>\r\n<name>a</name><url>http://127.0.0.1/a</url>\r\n"
                              "<name>b</name><url>http://127.0.0.1/b</url>\r\n",
            { "http://127.0.0.1/a", "http://127.0.0.1/b" }, 0 },
        { "current of huge number", "<current>99999999999999999999</current>\r\n"
                                    "<name>a</name><url>http://127.0.0.1/a</url>\r\n",
            { "http://127.0.0.1/a" }, 0 },
        // Only web and local-file addresses open again; the tab on view keeps its place among them.
        { "other schemes left out",
            "<current>3</current>\r\n<name>a</name><url>javascript:alert(1)</url>\r\n"
            "<name>b</name><url>veltrana://monitor/</url>\r\n<name>c</name><url>http://127.0.0.1/c</url>\r\n"
            "<name>d</name><url>https://127.0.0.1/d</url>\r\n<name>e</name><url>data:text/html,x</url>\r\n"
            "<name>f</name><url>http://</url>\r\n<name>g</name><url>http://127.0.0.1/has space</url>\r\n",
            { "http://127.0.0.1/c", "https://127.0.0.1/d" }, 1 },
        { "empty tabs stay", "<current>1</current>\r\n<name>a</name><url></url>\r\n<name>b</name><url></url>\r\n",
            { "", "" }, 1 },
        { "too large a file", huge, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(kFile, c.bytes);
        const OpenTabs tabs = LastPages::Read();
        EXPECT_EQ(tabs.urls, c.urls);
        EXPECT_EQ(tabs.current, c.current);
        // Dropped records must take their titles with them, or titles and addresses would no
        // longer match by index.
        EXPECT_EQ(tabs.titles.size(), tabs.urls.size());
    }
    {
        SCOPED_TRACE("too many tabs");
        WriteBytes(kFile, many);
        const OpenTabs tabs = LastPages::Read();
        EXPECT_EQ(tabs.urls.size(), LastPages::kMostTabs);
        EXPECT_EQ(tabs.current, LastPages::kMostTabs - 1);
    }
    {
        SCOPED_TRACE("a folder and a pipe in the file's place");
        // The last case left a plain file here, and a folder cannot be made under a name already
        // taken; the folder goes for the same reason before the pipe is made.
        QFile::remove(Path(kFile));
        ASSERT_TRUE(QDir().mkpath(Path(kFile)));
        EXPECT_TRUE(LastPages::Read().urls.isEmpty());
        ASSERT_TRUE(QDir().rmdir(Path(kFile)));
        // A plain blocking open of a pipe for reading waits until someone writes, so a Read that
        // did this would hang the test instead of failing it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path(kFile)).constData(), 0600), 0);
        EXPECT_TRUE(LastPages::Read().urls.isEmpty());
    }
    {
        SCOPED_TRACE("missing");
        QFile::remove(Path(kFile));
        EXPECT_TRUE(LastPages::Read().urls.isEmpty());
    }
}

} // namespace
