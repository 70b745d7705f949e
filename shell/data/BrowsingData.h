#pragma once

#include "shell/data/PairedList.h"
#include "shell/data/QuickLinks.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace platform {
class Trace;
}

namespace shell {

// The browser's browsing data in memory and in its files under the program folder:
// favourites, today's / yesterday's / older history, closed pages (memory only), search
// extensions and the nine quick links. Free of widgets: the data window only shows it.
//
// Table names as the rest of the browser knows them:
//   FavName / FavUrl                  Fav().Names() / Fav().Urls()
//   FavPathName                       FavPathName()
//   HisToday / HisToday_URL           HisToday().Names() / HisToday().Urls()
//   HisYesterday(_URL), HisBefore(_URL), LstClose(_URL), SchName / SchUrl  likewise
//   QLTitle / QLUrl / QlPic (0..8)    QuickLink().QLTitle(i) ...
// Writers change the lists through PairedList's methods; readers may hold the QStringLists.
class BrowsingData : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Flag = std::function<bool()>;

    // Result codes of AddHistory and AddFavorites.
    static constexpr qint16 kAdded = 0; // stored, renamed, or quietly not stored
    static constexpr qint16 kRefused = -1; // duplicate, error page, or name taken
    static constexpr qint16 kInvalid = -2; // privacy mode (history) or unusable entry (favourites)
    static constexpr qint16 kBlankTab = -3; // a new-tab or blank page title

    // Today's history is rewritten at once after every entry while it is smaller than this;
    // a larger list is written at most once a second (the last change always reaches the file).
    static constexpr int kCoalesceFrom = 2000;

    explicit BrowsingData(platform::Trace* trace = nullptr, QObject* parent = nullptr);
    ~BrowsingData() override; // writes a pending history save

    // ---- tables
    PairedList& Fav() { return m_fav; }
    const PairedList& Fav() const { return m_fav; }
    const QStringList& FavPathName() const { return m_favPathName; }
    PairedList& HisToday() { return m_hisToday; }
    PairedList& HisYesterday() { return m_hisYesterday; }
    PairedList& HisBefore() { return m_hisBefore; }
    PairedList& LstClose() { return m_lstClose; }
    PairedList& Sch() { return m_sch; }
    QuickLinks& QuickLink() { return m_quickLinks; }
    const PairedList& HisToday() const { return m_hisToday; }
    const PairedList& HisYesterday() const { return m_hisYesterday; }
    const PairedList& HisBefore() const { return m_hisBefore; }
    const PairedList& LstClose() const { return m_lstClose; }
    const PairedList& Sch() const { return m_sch; }
    const QuickLinks& QuickLink() const { return m_quickLinks; }
    // File names in the history folder, ascending; and those read as older history.
    const QStringList& FileHis() const { return m_fileHis; }
    const QStringList& FileHisList() const { return m_fileHisList; }

    // ---- outside state
    // Local date and time; tests set their own clock.
    void SetClock(Clock clock);
    QDateTime Now() const { return m_clock(); }
    // True while the browser is in privacy mode (nothing goes into the history).
    void SetPrivacyMode(Flag privacyMode);

    // ---- operations
    // Adds a loaded page to today's history: kInvalid in privacy mode, kRefused for the error
    // page and for a title or address already in today's list, kBlankTab for new-tab titles,
    // kAdded when stored (and today's file rewritten) or when the address is not worth storing.
    qint16 AddHistory(const QString& title, const QString& url);
    // Adds or renames a favourite in the tables only (the caller saves with ASaveFavFile):
    // kInvalid for an unusable name or address, kAdded when the address was known (renamed in
    // place) or appended, kRefused when the name belongs to another address.
    qint16 AddFavorites(const QString& name, const QString& url);
    // Quick-link screenshot report "...ID=<id>\\\FILE=<path>\\\": stores the picture in slot
    // n (from ID, e.g. "ql3"), writes its thumbnail and the quick-link file, and asks the page
    // views to reload their quick links. An ID that is not a slot 0..8 changes no slot.
    void LoadQlPic(const QString& message);
    void LoadQlPic(const QString& id, const QString& file);
    // Closed-page menu: opens closed page i and removes it from the list. False when there is
    // no such item.
    bool ReopenClosedPage(int i);
    // Empties today's lists when the date has moved on since they were filled (nothing moves
    // to yesterday's); a save still waiting is written to the ended day's file first. Called
    // on every tick of the form's timer and before each history entry, and it is what a
    // midnight hook elsewhere calls too: however often it runs, a day is cleared once, on the
    // first call after its date began. True when it cleared.
    bool CheckNewDay();

    // ---- files (program folder: platform::AppPath())
    // Load all three in the order the form does at creation.
    void LoadAll();
    void ALoadFavFile();
    // False when the file was not written (then the tables stay as they are).
    bool ASaveFavFile();
    void HLoadHisFile();
    bool HSaveHisFile();
    void QLoadQlmFile();
    bool QSaveQlmFile();
    // Writes slot i's picture as its thumbnail file (BMP data); false for an empty slot.
    bool SaveQlThumbnail(int i);
    // For the quick-link editor emptying slot i: deletes its thumbnail file and picture.
    void RemoveQlThumbnail(int i);
    // Temp\pagetitle.tmp: one line per open tab, in tab order. Written in privacy mode, its
    // titles are private: a mark beside it says so until ForgetPrivatePageTitles has run.
    bool WritePageTitles(const QStringList& titles);
    // A title file written in privacy mode keeps its lines, one per tab, with every title emptied:
    // when privacy mode ends, at the end of a session and at the start after a run killed in it.
    static void ForgetPrivatePageTitles();
    // Writes a pending (coalesced) history save now.
    void FlushPendingSaves();

    // Paths of the data files.
    static QString FavoritesFile();
    static QString HistoryFolder();
    static QString QuickLinkFile();
    static QString QuickLinkPicFile(int i);
    static QString PageTitleFile();
    static QString PrivatePageTitleMark();

Q_SIGNALS:
    // The page views should reload their quick links and repaint.
    void RefreshQL();
    // The closed-page menu chose this address; the page form opens it.
    void OpenUrlRequested(const QString& url);
    void FavPathNameChanged();

private:
    void Trace(const QString& line) const;
    void RebuildFavPathName(const QStringList& names);
    void ScheduleHistorySave();
    // The ended day's last save, then the new date for today's lists.
    void EndDay(const QDate& today);
    void TodayAboutToClear();
    bool WriteTodayHistory();
    void MoveAsideForeignDayFile(const QString& path);
    bool IsOlderThan(const QString& path, const QDate& day) const;
    // A picture file read by its content (thumbnails hold BMP data behind ".jpg"); relative
    // paths are taken from the program folder. Null when it cannot be read.
    static QImage LoadPicture(const QString& path);

    platform::Trace* m_trace;
    Clock m_clock;
    Flag m_privacyMode;

    PairedList m_fav;
    QStringList m_favPathName;
    PairedList m_hisToday;
    PairedList m_hisYesterday;
    PairedList m_hisBefore;
    PairedList m_lstClose;
    PairedList m_sch;
    QuickLinks m_quickLinks;
    QStringList m_fileHis;
    QStringList m_fileHisList;

    // The day today's lists belong to, and whether its file on disk holds that day's entries
    // (loaded from it or written by us), so that a same-named file of another date is kept.
    QDate m_todayDate;
    QDate m_todayFileClaimed;
    // Files that exist but could not be read are never overwritten by a save.
    bool m_favUnreadable = false;
    bool m_todayUnreadable = false;
    bool m_quickLinksUnreadable = false;

    QTimer m_historySaveTimer;
    QElapsedTimer m_lastHistorySave;
};

} // namespace shell
