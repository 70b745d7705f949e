#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace mainwindow {

// What the tab life cycle asks of the page container and the main frame.
class TabHost
{
public:
    virtual ~TabHost() = default;
    // direction −1 from the right, 1 from the left, 0 at once; url may be empty.
    virtual void ChangePage(int pageIndex, int direction, const QString& url) = 0;
    // pageIndex −1: the current page view.
    virtual void OpenUrl(const QString& url, int pageIndex) = 0;
    virtual void LoadNewIndex(int pageIndex) = 0;
    virtual void Zoom(int percent, int pageIndex) = 0;
    // The only tab was closed: the main frame shows the welcome page.
    virtual void ShowWelcomePage() = 0;
};

// One tab's data. Positions keep their widgets; records move between positions.
struct TabRecord
{
    QString Caption = QStringLiteral("页面名");
    QString URL;
    int PageIndex = 0;
    bool value = false;
};

// The tabs of the page form without their widgets: opening (three paths), selecting with the
// slide direction rule, closing with the closed-pages list, reopening and closing all. Page
// views are never reused; positions are compacted.
class TabModel
{
public:
    static const QString NewTabCaption;   // "新标签页"
    static const QString NewTabPrefix;    // "veltrananewtabpage://"
    static const QString EmptyAddress;    // "输入网址或搜索"

    explicit TabModel(TabHost& host);

    int Count() const { return static_cast<int>(m_records.size()); }
    const TabRecord& Record(int position) const { return m_records.at(position); }
    QStringList Captions() const;
    int CurrentTabIndex() const { return m_current; }
    bool SelectAfterClose() const { return m_selectAfterClose; }

    // Sets a caption as a page report does; "about:vtclose" reads as a new tab.
    void SetCaption(int position, const QString& caption);
    void SetUrl(int position, const QString& url);

    // The page container announced page view `pageIndex`; returns the tab's position.
    int NewPage(int pageIndex, const QString& url, const QString& type, int zoom);
    // Returns the slide direction asked of the container.
    int Select(int position);
    void Close(int position);
    void CloseAll();

    // Direction of the slide that selecting `target` from `current` asks for.
    static int SlideDirection(int current, int target, bool selectAfterClose);

    // The closed-pages list, oldest first.
    const QStringList& ClosedCaptions() const { return m_closedCaptions; }
    const QStringList& ClosedUrls() const { return m_closedUrls; }
    // Removes and returns entry k (the newest when k is −1); empty when there is none.
    QString TakeClosed(int k = -1);
    // While off (privacy mode), closed tabs are not recorded; the list keeps what it holds.
    void SetRecordClosed(bool record) { m_recordClosed = record; }
    // An address a tab holds while it shows no page: nothing, the address bar's prompt or an
    // internal start or blank page. Such a tab reopens as an empty tab, never as a search.
    static bool IsEmptyTabAddress(const QString& url);

    // The address page view `pageIndex` opens once its slide has ended. Kept per page view so
    // that two new tabs opened in quick succession both load their address.
    QString TakePendingUrl(int pageIndex);
    bool HasPendingUrl(int pageIndex) const { return m_pending.contains(pageIndex); }
    // Page views that still wait for their address.
    QList<int> PendingPages() const { return m_pending.keys(); }

private:
    void MoveRecordsRight(int from);

    TabHost& m_host;
    QVector<TabRecord> m_records;
    int m_current = 0;
    bool m_selectAfterClose = false;
    bool m_recordClosed = true;
    QStringList m_closedCaptions;
    QStringList m_closedUrls;
    QMap<int, QString> m_pending;
};

} // namespace mainwindow
