#pragma once

// PlainImage: a plain picture holder of the tool box's backdrop. It fills itself with a colour
// (or leaves its parent showing), draws one picture at its top-left corner or stretched to its
// size, and reports every press; presses never fall through to the layer beneath.

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace panels {

class PlainImage : public QWidget
{
    Q_OBJECT
public:
    explicit PlainImage(QWidget* parent = nullptr, bool stretch = false);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return m_picture; }
    void SetFill(const QColor& colour);
    bool Stretch() const { return m_stretch; }

signals:
    void Pressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QPixmap m_picture;
    QColor m_fill;
    bool m_stretch = false;
};

} // namespace panels
