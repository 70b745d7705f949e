#pragma once

#include <QImage>
#include <QRegion>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>

namespace controls {

// A frameless, translucent top-level window painted from a composed frame picture: the soft
// drop shadow around a borderless window that lies over its transparent interior. Transparent
// pixels are left out of the window's shape, so the mouse reaches whatever lies below them.
//
// Without a compositing manager translucent pixels would show black, so the frame then shrinks to
// a thin opaque border next to the window it surrounds: the shadow's inner pixels laid over a
// light ground, the rest of the band left out of the shape. It follows managers that start or stop.
//
// The picture is composed from the skin at every size change. The window carries the caption
// strip's three hot zones and, when asked, the eight resize handles. A frame with handles keeps
// its whole band in its shape (the handles reach out to its edge), also where the shadow has
// faded out, and without a compositing manager draws all of it over the light ground: each
// handle takes a drag anywhere in its band. Drags and resizes run in the program's own loops,
// also under a window manager; both return only when the left button is up again.
class LayeredFrame : public QWidget
{
    Q_OBJECT
public:
    // Hit-test codes of the resize handles: the index of each handle.
    enum HitTest {
        HTCAPTION = 2,
        HTLEFT = 10,
        HTRIGHT,
        HTTOP,
        HTTOPLEFT,
        HTTOPRIGHT,
        HTBOTTOM,
        HTBOTTOMLEFT,
        HTBOTTOMRIGHT
    };
    // The frame's own window state.
    enum FrameState { Normal = 0, Minimised = 1, Maximised = 2 };
    // The classic window border: the inner area sits this far inside the window.
    static constexpr int kBorder = 3;
    // Without a compositor: the width of the plain border of a frame without resize handles (one
    // with handles draws its whole band), and the ground its shadow lies on.
    static constexpr int kPlainBorder = 4;
    static constexpr QRgb kPlainGround = 0xFFE8ECF2;

    LayeredFrame(const QString& skinPath, bool resizeHandles, QWidget* parent = nullptr);
    ~LayeredFrame() override;

    // The frame picture as last composed (canvas) and the part of it that is the window.
    const QImage& Canvas() const { return m_canvas; }
    QSize LayerSize() const { return m_layerSize; }
    const QImage& Skin() const { return m_skin; }
    // The frame is drawn translucent (a compositing manager runs); else as its plain border.
    bool Translucent() const { return m_translucent; }
    // The window's shape: where it is drawn and takes the mouse.
    QRegion Shape() const { return m_shape; }

    // The frame's own state (not the browser's maximised state).
    FrameState WindowState() const { return m_state; }
    void SetWindowState(FrameState state);

    // The caption strip's last press was made with the left button.
    bool CaptionArmed() const { return m_captionArmed; }

    // Composes the picture for the current size and updates the window.
    void ComposeFrame();

    // Moves the frame with the pointer until the left button is up.
    void RunMoveLoop();
    // Resizes the frame from the edge or corner `hitTest` until the left button is up.
    void RunSizeLoop(int hitTest);
    // A size loop runs (the button is down on a handle).
    bool Sizing() const { return m_sizing; }

    // A resize handle (HTLEFT … HTBOTTOMRIGHT), or nullptr.
    QWidget* FSize(int index) const;
    QWidget* PicBox() const { return m_picBox; }

protected:
    // Runs first in every composition: keeps the carried window in step with the new size.
    virtual void BeforeCompose() { }
    // A size loop has ended: the button is up.
    virtual void SizeLoopEnded() { }
    // Whether the handles and the caption strip are laid out after a composition.
    virtual bool LaysOutHandles() const { return m_resizeHandles; }
    // A press on the frame's own surface (the shadow band).
    virtual void SurfacePressed(Qt::MouseButton button) = 0;
    // The close zone of the caption strip was clicked.
    virtual void CloseClicked() { }
    // The system menu's close item.
    virtual void CloseRequested() { }
    // The caption strip's maximise zone was clicked (double click on the band too).
    virtual void SizeClicked();
    // Takes the frame off the screen once its state is minimised: a window manager iconifies
    // it; without one nobody would answer that request and the frame would stay on the screen
    // marked minimised, so it is hidden instead.
    virtual void MinimiseFrame();

    // Paints the caption strip in its normal state (with the restore glyph while maximised).
    void PaintCaptionNormal();
    void ShowSystemMenu(const QPoint& global);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutHandles(int W, int H);
    void PaintStripPiece(int srcX, int srcY, int width, int destX);
    bool CaptionEvent(int zone, QEvent* event);
    void EndRunningLoop();

    QImage m_skin;
    QImage m_canvas;
    QSize m_layerSize;
    bool m_resizeHandles;
    bool m_translucent = false;
    QRegion m_shape;
    FrameState m_state = Normal;
    QRect m_normalGeometry;
    bool m_captionArmed = false;
    bool m_sizing = false;
    // Takes the last step of the move or size loop that runs now and ends it; empty when none runs.
    std::function<void()> m_endRunningLoop;
    std::array<QWidget*, 8> m_handles {};
    QWidget* m_picBox = nullptr;
    std::array<QWidget*, 3> m_captionZones {};
};

} // namespace controls
