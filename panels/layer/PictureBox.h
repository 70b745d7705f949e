#pragma once

// PictureBox: a plain container that paints one background picture at its top-left corner.
// The cards' content boxes are picture boxes; labels and buttons lie on them.

#include <QImage>
#include <QWidget>

#include <functional>

namespace panels {

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    // The picture is made when the box is drawn and let go once it is hidden again: the cards
    // stay closed most of the time, and their faces are quick to draw again.
    void SetPictureSource(std::function<QImage()> make);
    const QImage& Picture() const;
    // Whether the box holds its picture's pixels now.
    bool HoldsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // Presses on the content (its labels too) never reach the layer beneath as outside clicks.
    void mousePressEvent(QMouseEvent* e) override;

private:
    mutable QImage m_picture;
    std::function<QImage()> m_make;
    bool m_paintTraced = false; // its first paint on screen since it was shown went to the trace
};

} // namespace panels
