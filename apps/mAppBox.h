#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace imaging {
class PngImage;
class PngImageClock;
} // namespace imaging

namespace apps {

// The app box: one icon tile per installed app extension (Apps/<name>/), each with an unread
// badge, followed by the add tile that leads to the app store, and a button for the app manager.
// Search extensions get no tile: they fill the search-extension tables instead. Once in the
// box's life the first program app that asks for it is started automatically.
//
// The box talks to the rest of the browser through its signals and the autorun setting source;
// it never reaches for a window of its own accord.
class mAppBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 401;
    // Caption of the add tile, also the name AppClick reports for it (with `addTile` set: an app
    // folder may carry the same name).
    static const QString& AddCaption();

    explicit mAppBox(QWidget* parent = nullptr, imaging::PngImageClock* clock = nullptr);
    ~mAppBox() override;

    // Public members, in order.
    void zGetSubDirs();
    // One tile for the app in Apps/<name>/, whatever its name.
    void zAddApps(const QString& name);
    void aDoAppResize();
    void SetAppNum(const QString& appName, int count);
    int ReAllNum() const;
    void ShowMsg();

    // Where the box reads the "AutoRunApp" setting ("开" is on). Unset: on.
    void SetAutoRunSource(std::function<QString()> source) { m_autoRun = std::move(source); }

    // The search-extension tables the last build filled.
    const QStringList& SchName() const { return m_schName; }
    const QStringList& SchUrl() const { return m_schUrl; }
    bool AutoRunDone() const { return m_autoRunDone; }

    // Introspection for the host and the tests.
    int TileCount() const { return int(m_tiles.size()); }
    imaging::PngImage* TileIcon(int i) const;
    QLabel* TileCaption(int i) const;
    imaging::PngImage* TileBadge(int i) const;
    QLabel* TileCount(int i) const;
    imaging::PngImage* ManagerButton() const { return m_other; }
    imaging::PngImage* CloseButton() const { return m_cmdApp; }
    QWidget* Sheet() const { return m_picApp; }

Q_SIGNALS:
    // Events, in order.
    void CloseAppBox();
    void MoreMenu();
    // `addTile`: the add tile, which leads to the app store; otherwise the app `name`.
    void AppClick(const QString& name, bool addTile);
    void EReAppAllMsgNum(int total);

    // A message for the background manager ("veltranasendtoapp://...").
    void SendToManager(const QString& text);
    // The app manager's frame window is to be shown (after MoreMenu).
    void ShowAppManager();
    // A build has refilled the search-extension tables.
    void SearchAppsChanged(const QStringList& names, const QStringList& urls);

private:
    struct Tile
    {
        imaging::PngImage* icon = nullptr;
        QLabel* caption = nullptr;
        imaging::PngImage* badge = nullptr;
        QLabel* count = nullptr;
        bool add = false; // the add tile, told apart by this and never by its caption
    };

    Tile MakeTile();
    void DropTile(Tile& tile);
    void WireIcon(imaging::PngImage* icon);
    int IndexOf(const QObject* icon) const;
    bool IsAddTile(int i) const { return i == int(m_tiles.size()) - 1; }
    void TileClick(int i);
    void TileEnter(int i);
    void TileExit(int i);
    void TileDown(int i);
    void TileUp(int i);
    void LoadAppIcon(imaging::PngImage* icon, const QString& name);
    void PlaceTile(const QString& name, bool addTile);

    imaging::PngImageClock* m_clock = nullptr;
    QWidget* m_picBox = nullptr;
    QWidget* m_picApp = nullptr;
    imaging::PngImage* m_other = nullptr;
    imaging::PngImage* m_cmdApp = nullptr;
    imaging::PngImage* m_cmdAppBj = nullptr;
    std::vector<Tile> m_tiles;
    QStringList m_schName;
    QStringList m_schUrl;
    bool m_autoRunDone = false;
    bool m_firstFree = true; // tile 0 still waits for the first tile of a build
    std::function<QString()> m_autoRun;
};

} // namespace apps
