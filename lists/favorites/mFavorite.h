#pragma once

// The favourites bar of the page form: one item per favourites folder, then one per favourite
// outside any folder, each with a small icon and its title. A folder item opens a pop-up of the
// favourites in that folder, a page item opens its address, a right click opens the item's menu.
// Items that do not fit scroll sideways with two arrow buttons or by dragging, with an eased
// slide. The bar reads the favourites tables and never writes them; it reports through events.

#include <QString>
#include <QTimer>
#include <QWidget>
#include <vector>

class QLabel;
class QMenu;

namespace imaging {
class PngImage;
}
namespace shell {
class BrowsingData;
}

namespace lists {

class mFavorite : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kInset = 32;
    static constexpr int kTitleMax = 120;
    static constexpr int kSlideIntervalMs = 10;

    // Fills itself from `data` (not owned) when it is given.
    explicit mFavorite(const shell::BrowsingData* data = nullptr, QWidget* parent = nullptr);
    ~mFavorite() override;

    void SetData(const shell::BrowsingData* data) { m_data = data; }

    // ---- public members
    void AddFavorites();
    void DoFResize();
    // Stops a running slide; with Enable, slides zObject's left toward ToLeft (0 counts as -1).
    void fMove(QWidget* zObject, double ToLeft, bool Enable);
    void DoFavItemClick();
    // One tick of the slide timer.
    void fTimCon_Timer();

    // ---- state and parts, for the page form and tests
    // An item's widgets are made once it comes near the viewport (null before); its place on
    // the strip, its title and its address are known from the start.
    struct Item
    {
        imaging::PngImage* hit = nullptr;
        imaging::PngImage* icon = nullptr;
        QLabel* title = nullptr;
        bool placeholder = false;
        bool folder = false;
        int left = 0;
        int width = 0;
        QString text;
        QString url;
    };
    int ItemCount() const { return int(m_items.size()); }
    const Item& ItemAt(int i) const
    {
        const_cast<mFavorite*>(this)->MeasureUpTo(i);
        return m_items.at(size_t(i));
    }
    // Measuring the titles of tens of thousands of favourites takes a while: a bar told to leave
    // it measures only the items up to a little past what it shows, and the rest when the strip
    // moves or FinishMeasuring is called (the page form calls it once its first page is on the
    // screen). What it shows is the same either way.
    void LeaveMeasuringToLater(bool later) { m_measureLater = later; }
    void FinishMeasuring();
    bool IsFolderItem(int i) const;
    QWidget* Viewport() const { return m_viewport; }
    QWidget* Strip() const { return m_strip; }
    double StripLeft() const { return m_stripLeft; }
    imaging::PngImage* Highlight() const { return m_highlight; }
    imaging::PngImage* LeftButton() const { return m_cmdL; }
    imaging::PngImage* RightButton() const { return m_cmdR; }
    bool SlideRunning() const { return m_slideTimer.isActive(); }
    double MoveTarget() const { return m_moveTarget; }
    int ItemIndex() const { return m_itemIndex; }
    bool CanClick() const { return m_canClick; }
    QString OpenFolder() const { return m_openFolder; }
    QMenu* PageMenu() const { return m_pageMenu; }
    QMenu* FolderMenu() const { return m_folderMenu; }
    QMenu* FolderPopup() const { return m_folderPopup; }
    // Picks entry i of the folder pop-up (as the user choosing it).
    void ChooseFolderEntry(int i);

Q_SIGNALS:
    void FavOpenUrl(const QString& url);
    void FavDelete(const QString& title);
    // x: the centre of the item in the bar's coordinates.
    void FavEdit(const QString& url, int x);
    // The right button went down on an item; x and y in the bar's coordinates.
    void ShowRMenu(float x, float y);
    void FavOpenBackground(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildMenus();
    void ClearItems();
    void AddItem(const QString& title, const QString& url, bool folder);
    // Gives items [measured, i] their place on the strip, and the strip its width so far.
    void MeasureUpTo(int i);
    // Measures on until the strip reaches `right` (all items when it is not left to later).
    void MeasureAcross(int right);
    void PlaceStrip(double left);
    void ShowItemsNearView();
    void MakeItemWidgets(int i);
    void LayoutViewport();
    void ItemEnter(int i);
    void ItemExit();
    void ItemDown(int i, qint16 button, float x, float y);
    void ItemMove(int i, float x);
    void ItemUp();
    void ItemClick(int i, qint16 button);
    void OpenFolderPopup(int i);
    int ItemLeftInBar(int i) const;
    // The item the page menu was opened on, in the list as it is now; -1 when it is gone.
    int MenuItem() const;

    const shell::BrowsingData* m_data = nullptr;
    QWidget* m_viewport = nullptr;
    QWidget* m_strip = nullptr;
    imaging::PngImage* m_highlight = nullptr;
    imaging::PngImage* m_cmdL = nullptr;
    imaging::PngImage* m_cmdR = nullptr;
    std::vector<Item> m_items;
    int m_measured = 0; // items [0, m_measured) have their place on the strip
    bool m_measureLater = false;
    // Items [m_shownFirst, m_shownLast) are shown; the others wait hidden.
    int m_shownFirst = 0;
    int m_shownLast = 0;
    QMenu* m_pageMenu = nullptr;
    QMenu* m_folderMenu = nullptr;
    QMenu* m_folderPopup = nullptr;
    QTimer m_slideTimer;

    QWidget* m_moveObject = nullptr;
    double m_moveTarget = 0;
    double m_stripLeft = 0;
    int m_itemIndex = 0;
    bool m_isDragging = false;
    bool m_canClick = false;
    double m_downX = 0;
    QString m_openFolder;
    QString m_menuUrl; // the address of the item the page menu was opened on
};

} // namespace lists
