#pragma once

// PictureBox: a plain container that paints one background picture at its top-left corner.
// The cards' content boxes are picture boxes; labels and buttons lie on them.

#include <QImage>
#include <QWidget>

namespace panels {

class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // Presses on the content (its labels too) never reach the layer beneath as outside clicks.
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage m_picture;
};

} // namespace panels
