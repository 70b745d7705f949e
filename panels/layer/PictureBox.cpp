#include "panels/layer/PictureBox.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

namespace panels {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::SetPicture(const QImage& picture)
{
    m_make = nullptr;
    m_picture = picture;
    update();
}

void PictureBox::SetPictureSource(std::function<QImage()> make)
{
    m_make = std::move(make);
    m_picture = QImage();
    if (!isHidden())
        update();
}

const QImage& PictureBox::Picture() const
{
    if (m_picture.isNull() && m_make)
        m_picture = m_make();
    return m_picture;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const QImage& picture = Picture();
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

void PictureBox::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Minimised with its window, the box is still open: it keeps its picture.
    if (!e->spontaneous() && m_make)
        m_picture = QImage();
}

} // namespace panels

namespace panels {

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

} // namespace panels
