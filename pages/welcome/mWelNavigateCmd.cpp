/*
 * Runs a picture button whose picture slides up under the pointer to uncover a strip with a name
 * and an address. A clear overlay on top receives the pointer events, and eventFilter turns them
 * into hover state, darkening and iClick. Entering or leaving only sets m_hovered and starts the
 * timer; FlashTick then moves the picture step by step, and FollowStrip places the strip, texts
 * and outline relative to it. The picture label holds the master size: SetPicture sets it, and
 * resizeEvent makes the button and the other parts follow.
 */
#include "pages/welcome/mWelNavigateCmd.h"

#include "controls/common/RepeatingTimer.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "pages/welcome/WelcomeRules.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

namespace welcome {

namespace {

QFont StripFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

mWelNavigateCmd::mWelNavigateCmd(QWidget* parent)
    : QWidget(parent)
{
    // Children beyond the button's edge (the strip at rest) stay out of sight.
    m_image = new QLabel(this);
    m_image->setScaledContents(true);
    m_strip = new QLabel(this);
    m_strip->setAutoFillBackground(true);
    QPalette strip = m_strip->palette();
    strip.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    m_strip->setPalette(strip);
    m_outline = new QFrame(this);
    m_outline->setFrameShape(QFrame::NoFrame);
    m_outline->setStyleSheet(QStringLiteral("background: rgb(200, 200, 200);"));
    m_urlLabel = new QLabel(this);
    m_urlLabel->setFont(StripFont(11));
    m_urlLabel->setStyleSheet(QStringLiteral("color: rgb(157, 157, 157); background: transparent;"));
    m_captionLabel = new QLabel(this);
    m_captionLabel->setFont(StripFont(14, QFont::Medium));
    m_captionLabel->setStyleSheet(QStringLiteral("color: rgb(40, 40, 40); background: transparent;"));

    // The dark overlay is the hit area of the whole button.
    m_on = new imaging::PngImage(this);
    m_on->SetOpacity(0);
    m_on->installEventFilter(this);
    m_on->setCursor(Qt::PointingHandCursor);

    m_flash = std::make_unique<controls::RepeatingTimer>([this] { FlashTick(); });
    resize(150, 80);
}

// Defined here because the header only forward-declares RepeatingTimer, and unique_ptr needs the
// complete type to delete it.
mWelNavigateCmd::~mWelNavigateCmd() = default;

bool mWelNavigateCmd::Sliding() const
{
    return m_flash->IsActive();
}

void mWelNavigateCmd::SetPicture(const QImage& picture)
{
    m_picture = picture;
    m_image->setPixmap(QPixmap::fromImage(picture));
    // A null picture keeps the previous size, so the button does not shrink to nothing.
    if (!picture.isNull())
        m_image->resize(picture.size());
    resize(m_image->size());
}

void mWelNavigateCmd::Setnc_Caption(const QString& caption)
{
    m_caption = caption;
    m_captionLabel->setText(caption);
}

void mWelNavigateCmd::Setnc_Url(const QString& url)
{
    m_url = url;
    m_urlLabel->setText(url);
}

void mWelNavigateCmd::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    SetPicture(bag.ReadProperty(QStringLiteral("Picture"), QImage()).value<QImage>());
    Setnc_Caption(bag.ReadProperty(QStringLiteral("nc_Caption"), QString()).toString());
    Setnc_Url(bag.ReadProperty(QStringLiteral("nc_Url"), QString()).toString());
}

// Names and defaults mirror those in ReadProperties, so a bag written here is read back into the
// same picture, caption and address.
void mWelNavigateCmd::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Picture"), QVariant::fromValue(m_picture), QImage());
    bag.WriteProperty(QStringLiteral("nc_Caption"), m_caption, QString());
    bag.WriteProperty(QStringLiteral("nc_Url"), m_url, QString());
}

// With height 80 a hovered slide from 0 starts with -40 / 3, rounded to -13; the tops run -13,
// -22, -28, -32, -35, -37, -38, -39, where -1 / 3 rounds to 0. On the way back the result is a
// third of top itself, -13 from -40, so the caller must subtract it.
int mWelNavigateCmd::SlideStep(double top, int height, bool hovered)
{
    if (hovered)
        return RoundHalfEven(RoundHalfEven(-height / 2.0 - top) / 3.0);
    return RoundHalfEven(RoundHalfEven(top) / 3.0);
}

int mWelNavigateCmd::PictureTop() const
{
    return m_image->y();
}

void mWelNavigateCmd::resizeEvent(QResizeEvent*)
{
    const QSize picture = m_image->size();
    // The nested resize leads to another resizeEvent, which finds both sizes equal, so the
    // recursion ends.
    if (size() != picture)
        resize(picture);
    if (m_on->size() != picture && !picture.isEmpty()) {
        QImage dark(picture, QImage::Format_ARGB32);
        dark.fill(QColor(0, 0, 0, 102)); // black at 40 percent
        m_on->LoadImage_FromStdPicture(dark);
    }
    m_on->setGeometry(0, 0, picture.width(), picture.height());
    m_strip->resize(picture.width(), kStripHeight);
    m_outline->resize(picture.width(), 1);
    m_urlLabel->setGeometry(8, 0, picture.width() - 12, 14);
    m_captionLabel->setGeometry(8, 0, picture.width() - 12, 24);
    FollowStrip();
    m_on->raise();
}

void mWelNavigateCmd::FollowStrip()
{
    const int stripTop = m_image->y() + m_image->height();
    m_strip->move(0, stripTop);
    m_urlLabel->move(m_urlLabel->x(), stripTop + 3);
    m_captionLabel->move(m_captionLabel->x(), stripTop + 17);
    m_outline->move(0, stripTop - 1);
}

void mWelNavigateCmd::FlashTick()
{
    const int h = m_image->height();
    const int top = m_image->y();
    const int a = SlideStep(top, h, m_hovered);
    if (a == 0) {
        // The steps reach 0 one pixel short, at -39 of -40, so the picture is set exactly on its
        // end before the timer stops.
        m_image->move(0, m_hovered ? -h / 2 : 0);
        m_flash->Stop();
    } else {
        m_image->move(0, m_hovered ? top + a : top - a);
    }
    FollowStrip();
}

// A reversal in mid-slide needs no extra care: the next tick starts from the picture's present
// position toward the new end.
void mWelNavigateCmd::MouseEnter()
{
    m_hovered = true;
    m_flash->Start(kFlashMs);
}

void mWelNavigateCmd::MouseExit()
{
    m_hovered = false;
    m_on->FadeInOut(0);
    m_flash->Start(kFlashMs);
}

bool mWelNavigateCmd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_on)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        MouseEnter();
        break;
    case QEvent::Leave:
        MouseExit();
        break;
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_on->SetOpacity(100);
        break;
    case QEvent::MouseButtonRelease: {
        m_on->FadeInOut(0);
        const bool inside = m_on->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool click = m_pressed && inside;
        // Cleared before iClick is emitted, so a slot that processes further events does not meet
        // a stale press.
        m_pressed = false;
        if (click)
            emit iClick();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace welcome
