#pragma once

#include "pages/welcome/WelcomeRules.h"
#include "pages/welcome/WelcomeSubPage.h"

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
class mWelHistory : public WelcomeSubPage
{
    Q_OBJECT
public:
    static constexpr int kTiles = 8;
    static constexpr int kWaitLoadMs = 1200;
    static constexpr int kLoadPicMs = 500;
    static constexpr int kComicMs = 20;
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
};

} // namespace welcome
