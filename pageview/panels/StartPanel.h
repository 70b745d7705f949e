#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>

class QLabel;
class QTimer;

namespace controls {
class mQuickLink;
}
namespace shell {
class QuickLinks;
}

namespace pageview {

// One of the start panel's three round picture buttons: faint at rest, stronger under the
// pointer, with a shadow while pressed. The opacity fades to each new value in steps of 10
// every 30 ms.
class NavPicButton : public QWidget
{
    Q_OBJECT
public:
    enum class Glyph { History, Search, Navigation };
    NavPicButton(Glyph glyph, QWidget* parent);
    int Opacity() const { return m_opacity; }
    // The opacity the button is fading to (its opacity when no fade runs).
    int FadeTarget() const { return m_target; }
    bool ShadowEnabled() const { return m_shadow; }

Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetLook(int opacity, bool shadow);
    void FadeStep();
    Glyph m_glyph;
    int m_opacity = 20;
    int m_target = 20;
    QTimer* m_fade = nullptr;
    bool m_shadow = false;
};

// The start panel's contents, built into the page view's start surface: the background
// picture, the eight quick-link tiles and the history, search and navigation buttons.
class StartPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTiles = 8;

    explicit StartPanel(QWidget* surface);

    // Copies slots 0..7 of the quick-link table into the tiles.
    void LoadQl(const shell::QuickLinks& links);
    void SetBackground(const QPixmap& picture);
    // Places the parts for the surface's size and the background alignment word.
    void Layout(const QString& align);

    controls::mQuickLink* Tile(int i) const { return m_tiles.at(static_cast<size_t>(i)); }
    QWidget* TileBlock() const { return m_picQL; }
    QLabel* Background() const { return m_back; }
    NavPicButton* Button(int i) const { return m_buttons.at(static_cast<size_t>(i)); }

Q_SIGNALS:
    void NavButton(qint16 number);
    void TileClick(int index);
    void TileRightClick(int index);
    void TileMouseDown(int index);
    void TileMouseUp(int index);
    void TileSearch(const QString& address);
    // A press or release on the panel's bare surface (gesture test).
    void SurfacePress(int button, const QPoint& global);
    void SurfaceRelease(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_surface;
    QLabel* m_back;
    QWidget* m_picQL;
    std::array<controls::mQuickLink*, kTiles> m_tiles{};
    std::array<NavPicButton*, 3> m_buttons{};
};

// The background picture both panels show while the theme gives none.
QPixmap BuiltInPanelBackground();

} // namespace pageview
