// A page that asks for many downloads at once in the running browser: one new-download box, then
// one question (此网页想下载多个文件) for the rest, never a box per request in turn; 阻止 keeps the
// page's downloads away, 允许 brings the held ones one box at a time; and a person's own clicks on
// download links each get their box.

#include "DownloadsProcess.h"

namespace downloadstest {
namespace {

constexpr int kFlood = 200;
// The message box's card (centred in the layer, which covers the frame) and its face.
constexpr int kMsgCardWidth = 412;
constexpr int kMsgCardHeight = 231;

class DownloadFloodProcessTest : public DownloadsProcessTest
{
protected:
    // The page's first link asks for kFlood files of its own site at one click, a download link
    // clicked by its script again and again; the second is a plain download link.
    void OpenFlood()
    {
        for (int i = 1; i <= kFlood; ++i)
            server.AddPage(QStringLiteral("/flood/f%1.bin").arg(i), "flood", "application/octet-stream");
        const QByteArray script = "document.querySelectorAll('a')[0].addEventListener('click', e => {"
                                  " e.preventDefault(); fetch('/painted?floodclick');"
                                  " for (let i = 1; i <= " + QByteArray::number(kFlood) + "; ++i) {"
                                  "  const a = document.createElement('a'); a.href = '/flood/f' + i + '.bin';"
                                  "  a.download = ''; document.body.appendChild(a); a.click(); a.remove(); } });"
                                  "document.querySelectorAll('a')[0].addEventListener('mouseover',"
                                  " () => fetch('/painted?over'), { once: true });"
                                  "document.querySelectorAll('a')[1].addEventListener('click',"
                                  " () => fetch('/painted?plainclick'));"
                                  "addEventListener('mousemove', () => fetch('/painted?moved'));";
        Open({ { QStringLiteral("/file/1000/flood.zip"), QColor(0x1f, 0x6f, 0xb2) },
               { QStringLiteral("/file/1000/plain.zip"), QColor(0x8e, 0x44, 0xad) } },
            script, true);
    }

    // The flood link clicked as a person's hand does: it comes to rest in the middle of the link
    // (not on the window's edge), and the button goes down once the page has seen the pointer over
    // it (the pointer of a new window stands over the other link). Then the page's box shows.
    bool OpenFloodBox()
    {
        const QPoint on = Screen(QPoint(frame.width() / 4, frame.height() * 3 / 4));
        MoveTo(on);
        if (!WaitPainted(server, QStringLiteral("over")))
            return false;
        ClickAt(on);
        return WaitUntil([&] { return DialogShown(Picture()); }, 20000);
    }

    // A link of the page clicked as a hand does once the page is bare again: the pointer comes to
    // rest on it, and the button goes down once the page has seen the pointer move. True once the
    // page has taken the click (it asks for "/painted?<clicked>" for the `times`th time).
    bool ClickLink(const QPoint& inFrame, const QString& clicked, int times)
    {
        const int moved = Count(server.Requested(), QStringLiteral("/painted?moved"));
        MoveTo(Screen(inFrame));
        if (!WaitPainted(server, QStringLiteral("moved"), moved + 1))
            return false;
        ClickAt(Screen(inFrame));
        return WaitPainted(server, clicked, times);
    }

    // Lines of the browser's trace that hold `text`.
    int Traced(const QString& text)
    {
        const QStringList lines = DebugTraceLines(browser);
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(text); }));
    }
    int Boxes() { return Traced(QStringLiteral("page downloads: box for")); }
    int Questions() { return Traced(QStringLiteral("page downloads: the question for")); }
    // At least `requests` of the page's requests beyond its box have come to the browser, held or
    // dropped. (The engine passes on only so many of a click's downloads; how many, it decides.)
    bool FloodArrived(int requests)
    {
        return WaitUntil([&] {
            return Traced(QStringLiteral("page downloads: held ")) + Traced(QStringLiteral("page downloads: dropped "))
                >= requests;
        }, 60000);
    }

    QPoint MsgFace() const
    {
        const int left = int(std::nearbyint((frame.width() - kMsgCardWidth) / 2.0));
        const int top = int(std::nearbyint((frame.height() - kMsgCardHeight) / 2.0));
        return QPoint(left + 29, top + 20);
    }
    // The question's white face: the band between its text and its buttons.
    bool QuestionStands(const QImage& p) const
    {
        return ShareIn(p, QRect(MsgFace() + QPoint(10, 108), QSize(330, 18)), Qt::white, 4) > 0.95 && !DialogShown(p);
    }
    // After the box's 取消: what came next, the question or a second box.
    bool QuestionCameNotABox()
    {
        bool box = false;
        const bool came = WaitUntil([&] {
            box = DialogShown(Picture());
            return box || Questions() > 0;
        }, 30000);
        EXPECT_FALSE(box) << "a second new-download box stood after 取消下载";
        return came && !box && WaitUntil([&] { return QuestionStands(Picture()); }, 20000);
    }
    // Whether the trace has, after the `n`th line holding `opened`, a paint of the card `card` at
    // full strength: the card stands whole on screen (its face comes halfway through the fade, and a
    // picture alone cannot tell the fade's end from a pause of a loaded machine).
    bool StandsAfter(const QString& opened, int n, const QString& card)
    {
        const QStringList lines = DebugTraceLines(browser);
        int seen = 0;
        for (const QString& line : lines) {
            if (seen >= n && line.startsWith(QStringLiteral("painted ") + card + QStringLiteral(" at "))
                && line.endsWith(QStringLiteral(" opacity 100")))
                return true;
            if (line.contains(opened))
                ++seen;
        }
        return false;
    }
    // A button of the question (允许 or 阻止), clicked once the question stands whole: the page
    // behind it darkens only then. Its answer is told once the question has faded out.
    bool Answer(bool allow)
    {
        const QPoint button = MsgFace() + QPoint(allow ? 179 + 84 : 6 + 84, 131 + 18);
        const QString told = allow ? QStringLiteral("page downloads: allowed") : QStringLiteral("page downloads: blocked");
        if (!WaitUntil([&] { return StandsAfter(QStringLiteral("page downloads: the question for"), 1,
                                     QStringLiteral("Msg_Bj2")); }, 20000))
            return false;
        ClickAt(Screen(button));
        return WaitUntil([&] { return Traced(told) > 0; }, 40000);
    }
    // 取消 of the page's `n`th new-download box, once the box stands whole; true once the browser
    // has let it go. The next box of the page comes right after, over the same place: a picture
    // without a box between the two may never be caught, the trace says it in order.
    bool CancelBox(int n)
    {
        if (!WaitUntil([&] { return StandsAfter(QStringLiteral("page downloads: box for "), n,
                                     QStringLiteral("Ndw_Bj")) && DialogShown(Picture()); }, 20000))
            return false;
        ClickAt(Screen(DialogFace().topLeft() + QPoint(178, 178)));
        return WaitUntil([&] { return Traced(QStringLiteral("page downloads: box closed")) >= n; }, 20000);
    }
};

// One click, 200 requests: one box; its 取消 brings the one question, not a second box; 阻止
// keeps every later request of the page away, also those after the person's next clicks.
TEST_F(DownloadFloodProcessTest, OneClickOfAFloodGetsOneBoxThenOneQuestionAndBlockEndsIt)
{
    OpenFlood();
    ASSERT_TRUE(OpenFloodBox());
    ASSERT_TRUE(CancelBox(1));
    ASSERT_TRUE(QuestionCameNotABox());
    Shot("flood-question.png");
    // The requests after the first were held for the question (no more than the bound).
    ASSERT_TRUE(FloodArrived(4)) << "held " << Traced("page downloads: held ") << " dropped "
                                 << Traced("page downloads: dropped ");
    EXPECT_LE(Traced(QStringLiteral("page downloads: held ")), 100);
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(Questions(), 1);

    ASSERT_TRUE(Answer(false));
    ASSERT_TRUE(WaitUntil([&] { return PageBare(Picture()); }, 20000));
    // The person clicks the flood link and then the plain link: nothing more comes of this page.
    const int dropped = Traced(QStringLiteral("page downloads: dropped "));
    ASSERT_TRUE(ClickLink(QPoint(frame.width() / 4, frame.height() * 3 / 4), QStringLiteral("floodclick"), 2))
        << "the page did not take the click on its flood link";
    ASSERT_TRUE(WaitUntil([&] { return Traced(QStringLiteral("page downloads: dropped ")) >= dropped + 4; }, 40000))
        << DebugTraceLines(browser).join(" | ").toStdString();
    const int droppedAfterFlood = Traced(QStringLiteral("page downloads: dropped "));
    ASSERT_TRUE(ClickLink(QPoint(frame.width() * 3 / 4, frame.height() * 3 / 4), QStringLiteral("plainclick"), 1))
        << "the page did not take the click on its plain link";
    ASSERT_TRUE(WaitUntil([&] { return Traced(QStringLiteral("page downloads: dropped ")) > droppedAfterFlood; }, 40000))
        << DebugTraceLines(browser).join(" | ").toStdString();
    SettlePicture([&] { return Picture(); }, 0);
    EXPECT_TRUE(PageBare(Picture()));
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// 允许: the held downloads come one box at a time, in the order asked, and no question again.
TEST_F(DownloadFloodProcessTest, AllowBringsTheHeldDownloadsOneBoxAtATime)
{
    OpenFlood();
    ASSERT_TRUE(OpenFloodBox());
    ASSERT_TRUE(CancelBox(1));
    ASSERT_TRUE(QuestionCameNotABox());
    ASSERT_TRUE(FloodArrived(4));
    ASSERT_TRUE(Answer(true));
    for (int n = 2; n <= 4; ++n) {
        const QString file = QStringLiteral("/flood/f%1.bin").arg(n);
        ASSERT_TRUE(WaitUntil([&] { return Traced(QStringLiteral("page downloads: box for ")) == n; }, 20000)) << n;
        EXPECT_TRUE(DebugTraceLines(browser).filter(QStringLiteral("page downloads: box for ")).last().endsWith(file));
        if (n == 2) {
            ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
            Shot("flood-allowed-next-box.png");
        }
        ASSERT_TRUE(CancelBox(n)) << n;
        EXPECT_EQ(Traced(QStringLiteral("page downloads: box closed")), n) << n;
    }
    ASSERT_TRUE(WaitUntil([&] { return Boxes() == 5 && DialogShown(Picture()); }, 20000));
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Download links the person clicks one after another each get their box, the same link again
// too: a click of the person came between.
TEST_F(DownloadFloodProcessTest, EachOfThePersonsClicksGetsItsBox)
{
    Open({ { QStringLiteral("/file/1000/one.zip"), QColor(0x16, 0xa0, 0x85) },
           { QStringLiteral("/file/1000/two.zip"), QColor(0xd3, 0x54, 0x00) } },
        {}, true);
    for (int link : { 0, 1, 0 }) {
        ASSERT_TRUE(OpenDialog(link)) << link;
        ASSERT_TRUE(CancelDialog()) << link;
    }
    EXPECT_EQ(Boxes(), 3);
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(Traced(QStringLiteral("page downloads: held ")), 0);
}

} // namespace
} // namespace downloadstest
