#pragma once

#include "pages/welcome/WelcomeRules.h"
#include "pages/welcome/WelcomeSubPage.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace controls {
class mQuickLink;
}

namespace imaging {
class PngImage;
}

namespace welcome {

// The History sub-page: the eight newest history entries as picture tiles. The page pictures are
// made by the screenshot worker ("qh<i>" requests through the manager, files Temp/scqh<i>.jpg);
// the newest title they were last asked for is kept in Temp/LastHis.dat, so an unchanged history
// is shown from the files of the last run without asking again.
//
// A tile shows the picture of the page it opens, or its placeholder until that picture exists:
// when the history moves on, tile i's file still holds the page tile i showed before. So each
// slot knows which page its file holds. A request for a slot goes out only once the one before
// it has been answered (the worker has written the file anew), since two workers writing one
// file could finish in any order; the page asked for meanwhile waits its turn.
class mWelHistory : public WelcomeSubPage
{
    Q_OBJECT
public:
    static constexpr int kTiles = 8;
    static constexpr int kWaitLoadMs = 1200;
    static constexpr int kLoadPicMs = 500;
    static constexpr int kComicMs = 20;
    // A request unanswered for this long is taken as lost (the worker found no picture).
    static constexpr int kAnswerMs = 30000;
    static constexpr double kTitleRest = 11280; // twips
    static constexpr double kTitleStart = -1600; // twips

    // `appPath` ends with '/'; its Temp folder holds LastHis.dat and the pictures.
    explicit mWelHistory(const QString& appPath, QWidget* parent = nullptr);
    ~mWelHistory() override; // writes LastHis.dat

    // Today's, yesterday's and the earlier history, each oldest first.
    using HistorySource = std::function<std::vector<HistoryTable>()>;
    void SetHistorySource(HistorySource source) { m_source = std::move(source); }

    // ---- rules without widgets
    // Titles and addresses of the newest entries, newest first, at most eight: each table walked
    // from its last entry to its first, today before yesterday before earlier; nothing skipped.
    static HistoryTable NewestEntries(const std::vector<HistoryTable>& tables);
    // The manager message asking for the picture of tile i.
    static QString ScreenshotRequest(int index, const QString& url);
    struct TileReply
    {
        int index;
        QString file;
    };
    // A screenshot reply's tile and picture file; nothing for a reply naming no tile 0..7.
    static std::optional<TileReply> ParseReply(const QString& message);
    // One step of the title slide: the rounded remaining distance, a fifth of it, halves to even.
    static int TitleStep(double left) { return RoundHalfEven(RoundHalfEven(kTitleRest - left) / 5.0); }

    // ---- operations
    void LoadHisList();
    void mComicStart() override;
    void LoadHistory() override;
    void getMessage(const QString& msg);
    void LoadLstOld() { }

    // ---- parts and state
    controls::mQuickLink* WebHistory(int i) const { return m_tiles[i]; }
    imaging::PngImage* Title() const { return m_title; }
    double TitleLeft() const { return m_titleLeft; }
    const QStringList& LstNerHis() const { return m_lstNerHis.titles; }
    const QStringList& LstNerHisUrl() const { return m_lstNerHis.urls; }
    QString LbOld() const { return m_lbOld; }
    bool Waiting() const { return m_waitLoad.isActive(); }
    bool Reloading() const { return m_loadPic.isActive(); }
    bool Sliding() const { return m_comic.isActive(); }
    static QImage TitlePicture();

signals:
    void tClick(const QString& url);
    // A message for the background manager (FrmLoadConfig::SendMessageToManager).
    void SendToManager(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What a picture file is on the disk: the worker writes a new file and renames it over the
    // old one, so another file (or one that was not there) means a new picture.
    struct FileStamp
    {
        bool exists = false;
        qint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = 0;
        bool operator==(const FileStamp& o) const
        {
            return exists == o.exists && inode == o.inode && modifiedNs == o.modifiedNs && size == o.size;
        }
        bool operator!=(const FileStamp& o) const { return !(*this == o); }
    };
    struct PictureSlot
    {
        bool known = false; // whether fileUrl is known in this run
        QString fileUrl; // the page whose picture the slot's file holds; empty: none known
        QString asked; // the page a request is out for
        FileStamp fileAtAsk; // the file when that request went out
        QElapsedTimer askedAt;
        QString next; // the page to ask for once the request out is answered
        QString shownUrl; // the page whose picture the tile shows, as far as set here
        FileStamp shownFile;
        bool placeholder = false; // put back here, and showing since
    };
    static FileStamp Stamp(const QString& file);
    QString PictureFile(int index) const { return TempPath(QStringLiteral("scqh%1.jpg").arg(index)); }
    void AskPicture(int index, const QString& url);
    // Notices a file the worker has written for the request out, and sends the next one.
    void CheckAnswer(int index);
    // The tile's own page's picture when its file holds it, else the placeholder.
    void ShowTilePicture(int index);
    void WaitLoadTick();
    void LoadPicTick();
    void ComicTick();
    void PlaceTitle();
    bool LoadTilePicture(int index, const QString& file);
    QString TempPath(const QString& name) const { return m_appPath + QStringLiteral("Temp/") + name; }

    QString m_appPath;
    HistorySource m_source;
    controls::mQuickLink* m_tiles[kTiles] = {};
    imaging::PngImage* m_title = nullptr; // mcTitle
    double m_titleLeft = kTitleRest;
    HistoryTable m_lstNerHis; // LstNerHis, LstNerHis_URL
    QString m_lbOld; // LbOld
    QTimer m_waitLoad; // TimWaitLoad
    QTimer m_loadPic; // TimLoadPic
    QTimer m_comic; // TimComic
    PictureSlot m_slots[kTiles];
};

} // namespace welcome
