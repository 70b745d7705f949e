/*
 * Builds a page widget that paints its own title bar, caption and body, and turns mouse input into
 * calls on callbacks set by its owner. The constructor copies the look and creates the buttons,
 * resize events place them and any content widget, and painting reads the colours and texts from
 * that look. The page changes no window state itself: a drag, a button click, a double click or a
 * show runs the matching callback, and one that is unset is skipped.
 */
#include "shell/frame/tests/StandInPage.h"

#include "imaging/control/PngImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {

constexpr int kButtonSide = 30;
// Window buttons rest dimmed and light up under the pointer.
constexpr int kRestOpacity = 30;

// Minimise bar and close cross of the window-button family (30 × 30, 2-pixel strokes).
QImage DrawGlyph(int index, const QColor& colour)
{
    QImage image(kButtonSide, kButtonSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the antialiased strokes
    // blend into it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (index == 0) {
        painter.drawLine(QPointF(10, 16), QPointF(20, 16));
    } else {
        painter.drawLine(QPointF(10, 10), QPointF(20, 20));
        painter.drawLine(QPointF(20, 10), QPointF(10, 20));
    }
    return image;
}

// `wanted` unless it would vanish on `back` (a theme may make any band light or dark): then the
// ink or white that stands out.
QColor Readable(const QColor& wanted, const QColor& back)
{
    // Lightness runs from 0 to 255. White (255) on a back of 200 differs by only 55, so it is
    // refused, and as 200 is above 140 the dark ink is returned.
    if (qAbs(wanted.lightness() - back.lightness()) >= 90)
        return wanted;
    return back.lightness() > 140 ? QColor(0x2B, 0x4A, 0x6B) : QColor(Qt::white);
}

} // namespace

StandInPage::StandInPage(const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    // Qt no longer erases the background, so paintEvent has to cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < 3; ++i)
        m_winCmd[i] = MakeButton(i);
}

imaging::PngImage* StandInPage::WinCmd(int index) const
{
    return index >= 0 && index < 3 ? m_winCmd[index] : nullptr;
}

void StandInPage::SetContent(QWidget* content)
{
    m_content = content;
    // Null ends here, and resizeEvent then has no content to lay out.
    if (!m_content)
        return;
    m_content->setParent(this);
    // A page lower than the title bar gives the content height 0 instead of a negative one.
    m_content->setGeometry(0, kTitleHeight, width(), qMax(0, height() - kTitleHeight));
    // setParent hides a widget, so it must be shown again.
    m_content->show();
}

imaging::PngImage* StandInPage::MakeButton(int index)
{
    auto* button = new imaging::PngImage(this);
    button->resize(kButtonSide, kButtonSide);
    if (index == 1)
        button->LoadImage_FromResource(m_look.buttonSection, QStringLiteral("MAXSIZE"));
    else
        button->LoadImage_FromStdPicture(DrawGlyph(index, m_look.glyph));
    button->SetOpacity(kRestOpacity);
    connect(button, &imaging::PngImage::MouseEnter, button, [button] { button->FadeInOut(100); });
    connect(button, &imaging::PngImage::MouseExit, button, [button] { button->FadeInOut(kRestOpacity); });
    connect(button, &imaging::PngImage::Click, this, [this, index](qint16 mouseButton) {
        if (mouseButton != 1)
            return;
        // The callback is looked up at the click, so it may be set or replaced after the button
        // was made.
        const std::function<void()>& action = index == 0 ? onMinimise : index == 1 ? onMaximise : onClose;
        if (action)
            action();
    });
    return button;
}

void StandInPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int top = (kTitleHeight - kButtonSide) / 2;
    // Placed from the right edge inwards: at width 800 close lands at x 762, maximise at 732 and
    // minimise at 702.
    int x = width() - 8 - kButtonSide;
    for (int i = 2; i >= 0; --i) {
        m_winCmd[i]->move(x, top);
        x -= kButtonSide;
    }
    if (m_content)
        m_content->setGeometry(0, kTitleHeight, width(), qMax(0, height() - kTitleHeight));
}

void StandInPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_look.body);
    painter.fillRect(QRect(0, 0, width(), kTitleHeight), m_look.titleBack);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The product's mark: a small star-like spark beside the caption.
    const QPointF spark(22, kTitleHeight / 2.0);
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        const double radius = i % 2 == 0 ? 8.0 : 3.0;
        // Points lie 45 degrees apart, starting straight up because y grows downwards: the first
        // is (22, 12), 8 above the centre (22, 20).
        const double angle = i * M_PI / 4 - M_PI / 2;
        const QPointF point = spark + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.fillPath(star, Readable(QColor(0x3A, 0x8E, 0xE6), m_look.titleBack));

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Readable(m_look.titleText, m_look.titleBack));
    painter.drawText(
        QRect(38, 0, width() / 2, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft, m_look.caption);

    if (m_look.pageName == QLatin1String("frmwelpage")) {
        // The welcome page greets with the product's name until its own content arrives.
        QFont large = font;
        large.setPixelSize(34);
        large.setWeight(QFont::Light);
        painter.setFont(large);
        QColor soft = Readable(Qt::white, m_look.body);
        soft.setAlpha(200);
        painter.setPen(soft);
        const QRect body(0, kTitleHeight, width(), height() - kTitleHeight);
        // Cutting a fifth off the bottom lifts the text: in a body 500 high it centres at 200, not
        // 250.
        painter.drawText(body.adjusted(0, 0, 0, -body.height() / 5), Qt::AlignCenter, m_look.caption);
    }
}

void StandInPage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight && onDrag)
        onDrag();
}

void StandInPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of a double click has already gone through mousePressEvent, so onDrag runs
    // before onMaximise; the second press arrives only here and starts no drag.
    if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight && onMaximise)
        onMaximise();
}

void StandInPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at every show event, not just the first.
    if (onShown)
        onShown(m_look.pageName);
}

} // namespace shell
