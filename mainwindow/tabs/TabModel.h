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
    // A closed tab's page view is no tab's any more: it may go, with what only it used.
    virtual void ReleasePage(int /*pageIndex*/) {}
};

// The list of closed pages, oldest first: captions and addresses side by side. The model keeps
// one of its own unless it is handed the browser's shared list.
class ClosedPages
{
public:
    virtual ~ClosedPages() = default;
    virtual QStringList Captions() const = 0;
    virtual QStringList Urls() const = 0;
    virtual void Append(const QString& caption, const QString& url) = 0;
    // Out of range: nothing.
    virtual void RemoveAt(int k) = 0;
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
// views are never reused (a closed tab's goes, once another tab is selected); positions are
// compacted.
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
    // A tab at the end for page view `pageIndex`, not selected, its page not asked of the host
    // (it loads once the tab is shown); returns its position.
    int AddTab(int pageIndex, const QString& caption, const QString& url);
    // Returns the slide direction asked of the container.
    int Select(int position);
    void Close(int position);
    void CloseAll();

    // Direction of the slide that selecting `target` from `current` asks for.
    static int SlideDirection(int current, int target, bool selectAfterClose);

    // The closed-pages list, oldest first.
    QStringList ClosedCaptions() const { return m_closed->Captions(); }
    QStringList ClosedUrls() const { return m_closed->Urls(); }
    // Closes are recorded in `list` from now on (not owned; null: the model's own list again).
    void SetClosedPages(ClosedPages* list);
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
    class OwnClosedPages : public ClosedPages
    {
    public:
        QStringList Captions() const override { return captions; }
        QStringList Urls() const override { return urls; }
        void Append(const QString& caption, const QString& url) override
        {
            captions << caption;
            urls << url;
        }
        void RemoveAt(int k) override
        {
            if (k < 0 || k >= urls.size())
                return;
            captions.removeAt(k);
            urls.removeAt(k);
        }
        QStringList captions;
        QStringList urls;
    };
    OwnClosedPages m_ownClosed;
    ClosedPages* m_closed = &m_ownClosed;
    QMap<int, QString> m_pending;
};

} // namespace mainwindow
