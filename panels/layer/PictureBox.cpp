#include "panels/layer/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace panels {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

} // namespace panels

namespace panels {

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

} // namespace panels
