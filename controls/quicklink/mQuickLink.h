#pragma once

// mQuickLink: one 200 x 140 thumbnail tile: a picture of a page, its caption on a dark strip at
// the bottom, hover fades and a pressed look; for known sites a small search box searches the
// site itself. The tile opens nothing: it reports its address and search addresses to its host.
// Type "quicklink" tiles (the start panel) offer site search; "history" tiles never do.
//
// A tile whose address changes to one of no known site drops the earlier site's search, so a
// search never goes to a site unrelated to the tile.

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace imaging {
class PngImage;
class PngImagePropertyBag;
} // namespace imaging

namespace controls {

class mQuickLink : public QWidget
{
    Q_OBJECT
public:
    explicit mQuickLink(QWidget* parent = nullptr);
    ~mQuickLink() override;

    QString ql_Url() const { return m_url; }
    void Setql_Url(const QString& url);
    QString ql_Type() const { return m_type; }
    void Setql_Type(const QString& type);
    QString ql_Caption() const { return m_caption; }
    void Setql_Caption(const QString& caption);
    void Ql_ChangeType();
    void DoQLResize();
    void zSetPic(const QImage& mPic);
    void SetType(const QString& NormalPic) { Q_UNUSED(NormalPic); }
    void RefreshMe() { update(); }
    void CmdSchDetermineType();

    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // What a right press and release on the search tip does (a right click at the pointer,
    // which opens the search field's own menu; replaceable for tests).
    void SetTipRightClickAction(std::function<void()> action) { m_tipRightClick = std::move(action); }

    // Parts and state, for hosts' tests and the look sheet.
    QString SearchTemplate() const { return m_template; }
    bool Filled() const { return m_filled; }
    bool SearchBoxOpen() const;
    void ShowSearchBox();
    void RunSearch();
    imaging::PngImage* Picture() const { return m_page; }
    imaging::PngImage* Strip() const { return m_strip; }
    imaging::PngImage* SearchIcon() const { return m_searchIcon; }
    QLineEdit* SearchField() const { return m_searchText; }
    QWidget* SearchTip() const { return m_searchTip; }
    QLabel* CaptionLabel() const { return m_captionLabel; }

signals:
    void mqlClick(QString ReUrl);
    void mqlMouseMove();
    void mqlMouseDown(qint16 Button, float a, float Y);
    void mqlMouseUp(qint16 Button, float a, float Y);
    void mqlRClick(QString ReUrl);
    void mqlMouseEnter();
    void mqlMouseExit();
    void mqlSearchText(QString SchUrl);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ShowPlaceholder();
    void HideSearchBox();
    void UpdateSearchTip(const QString& text);
    bool BothLabelsHoldText() const;
    void MakeSearchBoxOpaque();

    imaging::PngImage* m_page = nullptr;
    imaging::PngImage* m_strip = nullptr;
    QLabel* m_captionLabel = nullptr;
    QLabel* m_urlLabel = nullptr;
    imaging::PngImage* m_searchIcon = nullptr;
    QWidget* m_searchBox = nullptr;
    imaging::PngImage* m_searchBack = nullptr; // the box's background: its fade closes the box
    imaging::PngImage* m_searchIcon2 = nullptr;
    QLineEdit* m_searchText = nullptr;
    QWidget* m_searchTip = nullptr;
    QLabel* m_searchTipLabel = nullptr;
    std::function<void()> m_tipRightClick;
    QString m_url;
    QString m_type;
    QString m_caption;
    QString m_template;
    bool m_filled = false;
    qint16 m_pressButton = 0;
};

} // namespace controls
