/*
 * Paints a title, a note and a grid of tiles for the History or Navigate kind, and slides the
 * title in. mComicStart sets the title's offset and starts a timer, timerEvent shrinks the offset,
 * and paintEvent reads it on the repaint that follows. Mouse events are handed to the base class,
 * which reports them as its own signals.
 */
#include "pages/welcome/WelcomeStandInPage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace welcome {

namespace {

constexpr int kTitleSlide = 60;

QFont InterfaceFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

WelcomeStandInPage::WelcomeStandInPage(Kind kind, QWidget* parent)
    : WelcomeSubPage(parent)
    , m_kind(kind)
{
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole area
    // itself; its first fillRect does that as long as the back colour is opaque.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WelcomeStandInPage::mComicStart()
{
    ++m_comicStarts;
    m_titleOffset = kTitleSlide;
    // A call during a running slide only moves the title back to the start. A second timer would
    // overwrite the first one's id, and the first could then no longer be stopped.
    if (!m_titleTimer)
        m_titleTimer = startTimer(15);
    update();
}

void WelcomeStandInPage::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_titleTimer)
        return;
    // Integer division drops the remainder, so the offset does reach 0: 60, 45, 33, 24, 18, 13, 9,
    // 6, 4, 3, 2, 1, 0. That is twelve ticks of 15 ms, about 180 ms.
    m_titleOffset = m_titleOffset * 3 / 4;
    if (m_titleOffset <= 0) {
        m_titleOffset = 0;
        killTimer(m_titleTimer);
        // 0 marks that no timer runs, which lets the next mComicStart start one.
        m_titleTimer = 0;
    }
    update();
}

void WelcomeStandInPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), BackColor());

    // A soft light from the top keeps the surface from looking flat.
    QLinearGradient light(0, 0, 0, height());
    light.setColorAt(0, QColor(255, 255, 255, 18));
    light.setColorAt(1, QColor(0, 0, 0, 30));
    painter.fillRect(rect(), light);

    const bool history = m_kind == Kind::History;
    const QString title = history ? QStringLiteral("最近浏览") : QStringLiteral("网址导航");
    const QString note = history ? QStringLiteral("最近访问过的网页会出现在这里")
                                 : QStringLiteral("常用网站分类整理，一点即达");
    painter.setPen(QColor(255, 255, 255, 235));
    painter.setFont(InterfaceFont(26, QFont::Light));
    painter.drawText(QRect(60 + m_titleOffset, 36, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setPen(QColor(255, 255, 255, 140));
    painter.setFont(InterfaceFont(13));
    painter.drawText(QRect(62 + m_titleOffset, 76, 500, 22), Qt::AlignLeft | Qt::AlignVCenter, note);

    // Two rows of four tiles.
    const int tileW = 180;
    const int tileH = 126;
    const int gap = 20;
    // At a width of 900 the four tiles and three gaps take 780, which leaves 60 on each side, the
    // same x at which the title comes to rest.
    const int left = (width() - (4 * tileW + 3 * gap)) / 2;
    const int top = 130;
    static const char* const kSections[]
        = { "新闻资讯", "视频影音", "购物生活", "社交社区", "游戏娱乐", "学习工具", "财经理财", "旅游出行" };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The extra 44 pixels between the rows hold the caption, which starts 8 below the tile
            // and is 22 high.
            const QRect tile(left + column * (tileW + gap), top + row * (tileH + 44), tileW, tileH);
            QPainterPath path;
            path.addRoundedRect(QRectF(tile), 8, 8);
            painter.fillPath(path, QColor(255, 255, 255, 22));
            painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
            painter.drawPath(path);
            // A quiet glyph in the middle: a page for history, a globe for a site.
            painter.setPen(QPen(QColor(255, 255, 255, 90), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            const QPointF c = QRectF(tile).center();
            if (history) {
                painter.drawRoundedRect(QRectF(c.x() - 22, c.y() - 16, 44, 32), 3, 3);
                painter.drawLine(QPointF(c.x() - 22, c.y() - 8), QPointF(c.x() + 22, c.y() - 8));
                painter.drawLine(QPointF(c.x() - 14, c.y() + 2), QPointF(c.x() + 8, c.y() + 2));
                painter.drawLine(QPointF(c.x() - 14, c.y() + 9), QPointF(c.x() + 2, c.y() + 9));
            } else {
                painter.drawEllipse(c, 18, 18);
                painter.drawEllipse(c, 8, 18);
                painter.drawLine(QPointF(c.x() - 18, c.y()), QPointF(c.x() + 18, c.y()));
            }
            if (!history) {
                painter.setPen(QColor(255, 255, 255, 170));
                painter.setFont(InterfaceFont(14));
                // The index runs from 0 to 7 and uses up the eight names, so a larger grid needs
                // more entries in kSections.
                painter.drawText(QRect(tile.left(), tile.bottom() + 8, tileW, 22), Qt::AlignCenter,
                    QString::fromUtf8(kSections[row * 4 + column]));
            } else {
                painter.setPen(QColor(255, 255, 255, 60));
                // The line lies 19 below the tile, at the middle height of the caption that the
                // other kind draws there.
                painter.drawLine(tile.left() + 30, tile.bottom() + 19, tile.right() - 30, tile.bottom() + 19);
            }
        }
    }
}

void WelcomeStandInPage::mousePressEvent(QMouseEvent* event)
{
    // The QWidget handler is not called, since it would ignore the event and let it travel on to
    // the parent as well.
    RelayMouse(this, event);
}

void WelcomeStandInPage::mouseMoveEvent(QMouseEvent* event)
{
    // Unless mouse tracking is on, Qt sends moves only while a button is held.
    RelayMouse(this, event);
}

void WelcomeStandInPage::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release, so the reported position can lie
    // outside the surface.
    RelayMouse(this, event);
}

} // namespace welcome
