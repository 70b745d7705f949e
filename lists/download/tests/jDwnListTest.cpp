#include "lists/download/jDwnList.h"

#include "companions/common/DownloadReports.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "lists/tests/ListFixture.h"

#include <QLabel>
#include <QSignalSpy>

using companions::DownloadReports;
using lists::DownloadRecord;
using lists::jDwnList;

namespace {

const QString Scheme = QStringLiteral("veltranadownloaderback://");
constexpr qint64 ThreeGiB = 3LL * 1024 * 1024 * 1024;

class DwnListTest : public lists::test::ListTest
{
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(300, 120);
        item = new jDwnList(host.get());
        item->setCaption(QStringLiteral("big.iso"));
        item->setURL(QStringLiteral("http://127.0.0.1/big.iso"));
        item->setDwnId(QStringLiteral("3"));
        item->setgFilePath(QStringLiteral("/home/u/下载/"));
        host->show();
    }

    // Which of the three left-hand pictures shows.
    QString Shown() const
    {
        QStringList shown;
        if (item->StartButton()->isVisibleTo(item))
            shown << "start";
        if (item->StopButton()->isVisibleTo(item))
            shown << "pause";
        if (item->FinishedMark()->isVisibleTo(item))
            shown << "finished";
        return shown.join('+');
    }

    std::unique_ptr<QWidget> host;
    jDwnList* item = nullptr;
};

TEST_F(DwnListTest, NewItem)
{
    EXPECT_EQ(item->size(), QSize(248, 28));
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("s"));
    EXPECT_EQ(item->GetPixNum(), 0);
    EXPECT_EQ(Shown(), QStringLiteral("start"));
    EXPECT_EQ(item->Fill()->geometry(), QRect(-2, 0, 2, 60));
    EXPECT_EQ(item->Shading()->Opacity(), 0);
    EXPECT_EQ(item->TitleLabel()->toolTip(), QStringLiteral("big.iso"));
    EXPECT_EQ(item->TitleLabel()->geometry().left(), 32);
    EXPECT_EQ(item->TitleLabel()->width(), 248 - 64);
    EXPECT_EQ(item->CloseButton()->geometry(), QRect(218, 1, 30, 30));
}

// A download played through with the worker's own report texts: progress past half way, a
// pause (which the worker answers with "failed"), a resume and the end of a 3 GiB file.
TEST_F(DwnListTest, PlayedDownloadKeepsItsRealState)
{
    QSignalSpy started(item, &jDwnList::StartClick);
    QSignalSpy stopped(item, &jDwnList::StopClick);
    QSignalSpy finished(item, &jDwnList::DownloadFinish);

    lists::test::ClickAt(item->StartButton(), QPointF(15, 15));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("pause"));
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("d"));

    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("3"), 10, 350, ThreeGiB));
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("d"));
    EXPECT_EQ(item->Fill()->width(), 25); // 10 % of 252
    EXPECT_EQ(item->SpeedLabel()->text(), QStringLiteral("3072.00MB  350.0 KB/S")); // no 0.00 past 2 GiB

    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("3"), 75, 512, ThreeGiB));
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("d")); // still running past 50 %
    EXPECT_EQ(item->GetPixNum(), 75);
    EXPECT_EQ(item->Fill()->width(), 189);

    lists::test::ClickAt(item->StopButton(), QPointF(15, 15));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(Shown(), QStringLiteral("start"));
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("paused"));
    item->SetDwnMessage(DownloadReports::Failure(Scheme, QStringLiteral("3"), 75, ThreeGiB));
    EXPECT_EQ(item->State(), DownloadRecord::State::Paused); // the stop it was asked for
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("paused"));
    EXPECT_EQ(Shown(), QStringLiteral("start"));
    EXPECT_EQ(item->SpeedLabel()->text(), QStringLiteral("3072.00MB  0.0 KB/S"));

    item->DoStartDwn();
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("d"));
    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("3"), 99, 800, ThreeGiB));
    item->SetDwnMessage(DownloadReports::Success(
        Scheme, QStringLiteral("3"), ThreeGiB, QStringLiteral("/home/u/下载/big.iso")));
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("success"));
    EXPECT_EQ(Shown(), QStringLiteral("finished"));
    EXPECT_EQ(item->Fill()->width(), 252);
    EXPECT_EQ(item->SpeedLabel()->text(), QStringLiteral("3072.00MB"));
    EXPECT_EQ(item->SavedFilePath(), QStringLiteral("/home/u/下载/big.iso"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("http://127.0.0.1/big.iso"));
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("/home/u/下载/"));
    EXPECT_EQ(finished.at(0).at(2).toString(), QStringLiteral("big.iso"));
}

TEST_F(DwnListTest, FailureCancelAndForeignReports)
{
    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("3"), 40, 10, 1572864));
    item->SetDwnMessage(DownloadReports::Failure(Scheme, QStringLiteral("3"), 40, 1572864));
    EXPECT_EQ(item->State(), DownloadRecord::State::Failed);
    EXPECT_EQ(item->GetDwnType(), QStringLiteral("paused")); // can be continued
    EXPECT_EQ(Shown(), QStringLiteral("start"));

    // Another download's report changes nothing, "07" is not "3"'s neighbour "7" either.
    item->setDwnId(QStringLiteral("07"));
    const QString before = item->SpeedLabel()->text();
    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("7"), 90, 99, 1572864));
    EXPECT_EQ(item->Fill()->width(), 101);
    EXPECT_EQ(item->SpeedLabel()->text(), before);
    EXPECT_EQ(item->State(), DownloadRecord::State::Failed);

    QSignalSpy closed(item, &jDwnList::CloseClick);
    item->DoDeleteDwn();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(item->State(), DownloadRecord::State::Cancelled);
    EXPECT_NE(item->GetDwnType(), QStringLiteral("d"));
    EXPECT_EQ(Shown(), QStringLiteral("start")); // nothing else changes
}

// A download that fails on its own says so: in red after the name, with the cause on the size
// line and in the tip; a pause stays a plain pause. A name the worker chose replaces the empty one.
TEST_F(DwnListTest, FailureIsToldAndAWorkersNameIsShown)
{
    item->setCaption(QString());
    item->DoStartDwn();
    item->SetDwnMessage(DownloadReports::Failure(Scheme, QStringLiteral("3"), 0, 0, QStringLiteral("无法连接到服务器"),
        QStringLiteral("get")));
    EXPECT_EQ(item->State(), DownloadRecord::State::Failed);
    EXPECT_EQ(item->Caption(), QStringLiteral("get"));
    EXPECT_EQ(item->SpeedLabel()->text(), QStringLiteral("下载失败：无法连接到服务器"));
    EXPECT_EQ(item->TitleLabel()->toolTip(), QStringLiteral("get\n无法连接到服务器"));
    // The red word is drawn beside the name even at 0 %, where the fill shows nothing.
    const QImage look = item->grab().toImage();
    int red = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) {
            const QColor c = look.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
        }
    EXPECT_GT(red, 10);

    // Started again, the server's name comes with the progress; the failure is over.
    item->DoStartDwn();
    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("3"), 30, 10, 1000,
        QStringLiteral("report.pdf")));
    EXPECT_EQ(item->Caption(), QStringLiteral("report.pdf"));
    EXPECT_EQ(item->SpeedLabel()->text(), QStringLiteral("0.00MB  10.0 KB/S"));
    EXPECT_EQ(item->TitleLabel()->toolTip(), QStringLiteral("report.pdf"));

    // A pause answered with "failed" (and no cause) is no failure.
    item->DoPausedDwn();
    item->SetDwnMessage(DownloadReports::Failure(Scheme, QStringLiteral("3"), 30, 1000));
    EXPECT_EQ(item->State(), DownloadRecord::State::Paused);
    EXPECT_EQ(item->SpeedLabel()->text(), QStringLiteral("0.00MB  0.0 KB/S"));
}

// Field conversions: speed to a whole number shown with one decimal, size in megabytes with two,
// from the text after each key.
TEST_F(DwnListTest, SpeedAndSizeTexts)
{
    struct Case
    {
        const char* spd;
        const char* size;
        const char* text;
    };
    const Case cases[] = {
        { "35.4", "1572864", "1.50MB  35.0 KB/S" },
        { "abc", "1572864", "1.50MB  0 KB/S" },
        { "35.5", "1572864", "1.50MB  36.0 KB/S" },
        { "34.5", "1572864", "1.50MB  34.0 KB/S" },
        { "1", "0", "0.00MB  1.0 KB/S" },
        { "1", "", "0.00MB  1.0 KB/S" },
        { "1", "abc", "0.00MB  1.0 KB/S" },
        { "1", "3221225472", "3072.00MB  1.0 KB/S" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        item->SetDwnMessage(QStringLiteral(
            "veltranadownloaderback://ID=3\\\\\\PGS=50\\\\\\SPD=%1\\\\\\SIZE=%2\\\\\\TP=Downloading\\\\\\")
                                .arg(QLatin1String(c.spd), QLatin1String(c.size)));
        EXPECT_EQ(item->SpeedLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(item->Fill()->width(), 126);
        EXPECT_EQ(Shown(), QStringLiteral("pause"));
    }
    // A state the item does not know moves only the percentage; a percentage that is no number
    // leaves the fill.
    item->SetDwnMessage(QStringLiteral(
        "veltranadownloaderback://ID=3\\\\\\PGS=80\\\\\\SPD=9\\\\\\SIZE=1\\\\\\TP=queued\\\\\\"));
    EXPECT_EQ(item->GetPixNum(), 80);
    EXPECT_EQ(item->Fill()->width(), 126);
    EXPECT_EQ(Shown(), QStringLiteral("pause"));
    item->SetDwnMessage(QStringLiteral(
        "veltranadownloaderback://ID=3\\\\\\PGS=x\\\\\\SPD=9\\\\\\SIZE=1\\\\\\TP=Downloading\\\\\\"));
    EXPECT_EQ(item->Fill()->width(), 126);
    EXPECT_EQ(item->GetPixNum(), 80);
}

TEST_F(DwnListTest, FocusGrowsTheItemAndShadesIt)
{
    QSignalSpy resized(item, &jDwnList::ResizeMe);
    item->GotFocus();
    EXPECT_EQ(item->height(), 56);
    EXPECT_EQ(resized.count(), 1);
    EXPECT_TRUE(item->SpeedLabel()->geometry().top() >= 28); // seen only in the taller item
    Settle();
    EXPECT_EQ(item->Shading()->Opacity(), 15);
    Hover(item->HitArea(), QPoint(100, 10));
    Settle();
    EXPECT_EQ(item->Shading()->Opacity(), 30);
    Leave();
    Settle();
    EXPECT_EQ(item->Shading()->Opacity(), 15);
    item->LostFocus();
    Settle();
    EXPECT_EQ(item->height(), 28);
    EXPECT_EQ(resized.count(), 2);
    EXPECT_EQ(item->Shading()->Opacity(), 0);

    // The host cannot give the item another size.
    item->resize(400, 90);
    EXPECT_EQ(item->size(), QSize(248, 28));
}

TEST_F(DwnListTest, PercentageMovesBetweenItems)
{
    item->SetDwnMessage(DownloadReports::Progress(Scheme, QStringLiteral("3"), 64, 1, 100));
    jDwnList other(host.get());
    other.SendPixNum(item->GetPixNum());
    EXPECT_EQ(other.Fill()->width(), 161); // 64 % of 252, not an empty or full bar
    EXPECT_EQ(other.GetPixNum(), 64);
    other.SendPixNum(100);
    EXPECT_EQ(other.Fill()->width(), 252);
    other.SendPixNum(0);
    EXPECT_EQ(other.Fill()->width(), 0);
}

TEST_F(DwnListTest, StoredProperties)
{
    imaging::PngImagePropertyStore bag;
    jDwnList fresh;
    fresh.ReadProperties(bag);
    EXPECT_EQ(fresh.Caption(), QStringLiteral("下载名"));
    EXPECT_EQ(fresh.URL(), QStringLiteral("URL"));
    imaging::PngImagePropertyStore out;
    fresh.WriteProperties(out);
    EXPECT_EQ(out.Count(), 0);
    item->WriteProperties(out);
    EXPECT_EQ(out.Value(QStringLiteral("dwnid")).toString(), QStringLiteral("3"));
    EXPECT_EQ(out.Value(QStringLiteral("GFILEPATH")).toString(), QStringLiteral("/home/u/下载/"));
    fresh.ReadProperties(out);
    EXPECT_EQ(fresh.Caption(), QStringLiteral("big.iso"));
    EXPECT_EQ(fresh.DwnId(), QStringLiteral("3"));
}

// The start and delete buttons run the row's hover look on a press as well as their own; the
// pause button only shows its shadow.
TEST_F(DwnListTest, ButtonLooks)
{
    Hover(item->StartButton(), QPoint(15, 15));
    Settle();
    EXPECT_EQ(item->StartButton()->Opacity(), 50);
    EXPECT_EQ(item->Shading()->Opacity(), 30);
    lists::test::SendMouse(
        item->StartButton(), QEvent::MouseButtonPress, QPointF(15, 15), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(item->StartButton()->ShadowEnabled());
    lists::test::SendMouse(
        item->StartButton(), QEvent::MouseButtonRelease, QPointF(15, 15), Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_FALSE(item->StartButton()->ShadowEnabled());
    EXPECT_EQ(item->StartButton()->Opacity(), 30); // hidden at rest, not half-way through its fade
    EXPECT_EQ(item->Shading()->Opacity(), 0);
    EXPECT_EQ(Shown(), QStringLiteral("pause")); // the click switched it over

    lists::test::SendMouse(
        item->StopButton(), QEvent::MouseButtonPress, QPointF(15, 15), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(item->StopButton()->ShadowEnabled());
    QSignalSpy stopped(item, &jDwnList::StopClick);
    lists::test::SendMouse(
        item->StopButton(), QEvent::MouseButtonRelease, QPointF(15, 15), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(item->StopButton()->ShadowEnabled());
    EXPECT_EQ(stopped.count(), 1); // either button clicks
}

} // namespace
