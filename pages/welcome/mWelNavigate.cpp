/*
 * Builds the site directory page: a sliding title, a row of featured site buttons and a panel of
 * category rows with links. Names come from the tables here and addresses from
 * shell::OutsideAddress under numbered keys; the constructor puts both into the widgets. Clicks
 * leave through one signal, ReOpenUrl: a featured button goes by way of FeaturedClick, a link by
 * way of eventFilter, which also moves the one highlight that the links share. Mouse events on the
 * title, the surface and the bare page go to RelayMouse instead. mComicStart puts the title beyond
 * the right edge, and m_comic then steps it until it rests.
 */
#include "pages/welcome/mWelNavigate.h"

#include "imaging/control/PngImage.h"
#include "pages/welcome/mWelNavigateCmd.h"
#include "shell/OutsideAddresses.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace welcome {

namespace {

// Twips to a pixel. The divisions below are integer ones, so a place that is not a multiple of 15
// loses its remainder.
constexpr int kNavTwips = 15;
// Indexed by LinkColumn, not by link number; 2400 twips put the first column's centre at 160 px.
constexpr int kColumnCentre[7] = { 2400, 3840, 5220, 6660, 8160, 9660, 11220 }; // twips of PicNp

const char* const kCategoryNames[mWelNavigate::kCategories] = { "视频", "音乐", "游戏", "购物", "银行", "社交" };

// Names as they stand, left to right.
const char* const kSiteNames[mWelNavigate::kCategories][mWelNavigate::kLinksPerCategory] = {
    { "优酷", "土豆网", "迅雷看看", "一搜视频", "风行网", "奇艺高清", "搜狐视频" },
    { "百度MP3", "搜狗音乐", "QQ音乐", "一听音乐网", "酷我音乐盒", "音悦台", "中国好声音" },
    { "4399小游戏", "6949小游戏", "多玩游戏", "17173", "4999小游戏", "百度游戏", "07073游戏" },
    { "淘宝", "京东", "凡客诚品", "苏宁易购", "拉手网", "1号店", "拍拍网" },
    { "工商银行", "招商银行", "农业银行", "建设银行", "中国银行", "交通银行", "支付宝" },
    { "新浪微博", "腾讯微博", "百度贴吧", "QQ空间", "天涯社区", "猫扑", "开心网" },
};

const char* const kFeaturedNames[mWelNavigate::kFeatured] = { "谷歌搜索", "百度一下", "微博", "QQ空间", "淘宝" };

// Sized in pixels, not points, so the text keeps its proportion to the fixed pixel layout at any
// screen DPI.
QFont InterfaceFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QImage RoundedPicture(const QSize& size, const QColor& colour, qreal radius)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the path leaves the corners unpainted, so they
    // have to be cleared first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(picture.rect()), radius, radius);
    painter.fillPath(path, colour);
    return picture;
}

// The directory surface: the page colour with faint rules between the categories.
class DirectorySurface : public QWidget
{
public:
    using QWidget::QWidget;
    // Set by tSetBackColor, which the constructor calls at its end, before the first paint.
    QColor back;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), back);
        painter.fillRect(rect(), QColor(255, 255, 255, 10));
        painter.setPen(QColor(255, 255, 255, 26));
        // Starts at 1, so no rule is drawn above the first row. The rules fall at y = 56, 104 and
        // so on, 4 px above the pill of the row they open.
        for (int r = 1; r < mWelNavigate::kCategories; ++r) {
            const int y = (120 + 720 * r) / kNavTwips;
            painter.drawLine(480 / kNavTwips, y, width() - 480 / kNavTwips, y);
        }
    }
};

} // namespace

QString mWelNavigate::CategoryName(int category)
{
    return category >= 0 && category < kCategories ? QString::fromUtf8(kCategoryNames[category]) : QString();
}

// The last category is numbered from right to left: its first link (j = 0) takes the rightmost
// column and its last link column 0. Name and place both go through this function, so they stay
// together, while the address key follows the plain link number.
int mWelNavigate::LinkColumn(int link)
{
    const int j = link % kLinksPerCategory;
    return LinkRow(link) == kCategories - 1 ? kLinksPerCategory - 1 - j : j;
}

QString mWelNavigate::LinkName(int link)
{
    if (link < 0 || link >= kLinks)
        return QString();
    return QString::fromUtf8(kSiteNames[LinkRow(link)][LinkColumn(link)]);
}

QString mWelNavigate::LinkUrl(int link)
{
    if (link < 0 || link >= kLinks)
        return QString();
    // The number is padded to two digits, so link 3 asks for "nav03". The temporary byte array
    // lives until the whole expression ends, which keeps the pointer valid during the call.
    return shell::OutsideAddress(QStringLiteral("nav%1").arg(link, 2, 10, QLatin1Char('0')).toLatin1().constData());
}

QString mWelNavigate::FeaturedName(int k)
{
    return k >= 0 && k < kFeatured ? QString::fromUtf8(kFeaturedNames[k]) : QString();
}

QString mWelNavigate::FeaturedUrl(int k)
{
    if (k < 0 || k >= kFeatured)
        return QString();
    return shell::OutsideAddress(QStringLiteral("navfeatured%1").arg(k).toLatin1().constData());
}

// An index out of range is clamped to the nearest site, so -1 gives the first picture, unlike
// FeaturedName and FeaturedUrl, which return an empty string.
QImage mWelNavigate::FeaturedPicture(int k)
{
    // Each site in its own colour, its name as the mark.
    static const QColor kColours[kFeatured][2] = {
        { QColor(0x42, 0x85, 0xF4), QColor(0x2A, 0x5F, 0xC8) },
        { QColor(0x31, 0x6C, 0xEB), QColor(0x1F, 0x4B, 0xB5) },
        { QColor(0xE6, 0x44, 0x3D), QColor(0xB8, 0x2A, 0x27) },
        { QColor(0xF5, 0xB5, 0x1E), QColor(0xD9, 0x8A, 0x0C) },
        { QColor(0xFF, 0x6A, 0x1F), QColor(0xDD, 0x45, 0x0B) },
    };
    QImage picture(150, 80, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int i = qBound(0, k, kFeatured - 1);
    QLinearGradient fill(0, 0, 0, picture.height());
    fill.setColorAt(0, kColours[i][0]);
    fill.setColorAt(1, kColours[i][1]);
    // Opaque colours cover the whole picture here, so it needs no clearing beforehand.
    painter.fillRect(picture.rect(), fill);
    // A soft sheen across the top half.
    QLinearGradient sheen(0, 0, 0, picture.height() / 2);
    sheen.setColorAt(0, QColor(255, 255, 255, 46));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(0, 0, picture.width(), picture.height() / 2), sheen);
    painter.setPen(QColor(255, 255, 255, 245));
    painter.setFont(InterfaceFont(22, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, FeaturedName(i));
    return picture;
}

QImage mWelNavigate::TitlePicture()
{
    QImage picture(190, 75, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(InterfaceFont(40, QFont::Light));
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("快速导航"));
    return picture;
}

mWelNavigate::mWelNavigate(QWidget* parent)
    : WelcomeSubPage(parent)
{
    // Qt no longer erases the background, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held, since a move outside the links is what fades the
    // highlight out. The title, the surface and the links have tracking switched on for the same
    // reason.
    setMouseTracking(true);

    m_title = new imaging::PngImage(this);
    m_title->LoadImage_FromStdPicture(TitlePicture());
    m_title->resize(2850 / kNavTwips, 1125 / kNavTwips);
    m_title->installEventFilter(this);
    m_title->setMouseTracking(true);
    PlaceTitle();

    for (int k = 0; k < kFeatured; ++k) {
        auto* button = new mWelNavigateCmd(this);
        button->SetPicture(FeaturedPicture(k));
        button->Setnc_Caption(FeaturedName(k));
        button->Setnc_Url(FeaturedUrl(k));
        // Lefts run 60, 216, 372 px and on, a step of 156 px.
        button->move((900 + 2340 * k) / kNavTwips, 1740 / kNavTwips);
        connect(button, &mWelNavigateCmd::iClick, this, [this, k] { FeaturedClick(k); });
        m_nav[k] = button;
    }

    m_panel = new QWidget(this);
    m_panel->setGeometry(660 / kNavTwips, 3060 / kNavTwips, 12255 / kNavTwips, 4935 / kNavTwips);
    auto* surface = new DirectorySurface(m_panel);
    surface->setGeometry(0, 60 / kNavTwips, 12255 / kNavTwips, 4875 / kNavTwips);
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
    m_surface = surface;

    const QImage pill = RoundedPicture(QSize(840 / kNavTwips, 405 / kNavTwips), QColor(0x3A, 0x8E, 0xE6), 13);
    for (int r = 0; r < kCategories; ++r) {
        auto* back = new imaging::PngImage(m_surface);
        back->LoadImage_FromStdPicture(pill);
        // Row r starts at 12 + 48 * r px; the links of the row start 4 px lower and are 8 px less
        // high, which centres them on the pill.
        back->setGeometry(480 / kNavTwips, (180 + 720 * r) / kNavTwips, pill.width(), pill.height());
        back->SetOpacity(50);
        // Pill and caption let the mouse through, so the surface's filter sees events over them as
        // well.
        back->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_titlePills[r] = back;
        // A sibling of the pill, not its child, and created after it: it lies on top.
        auto* caption = new QLabel(CategoryName(r), m_surface);
        caption->setFont(InterfaceFont(14, QFont::Bold));
        caption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(back->geometry());
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_titles[r] = caption;
    }

    // The highlight lies under the links.
    m_highlight = new imaging::PngImage(m_surface);
    m_highlight->LoadImage_FromStdPicture(RoundedPicture(QSize(1215 / kNavTwips, 345 / kNavTwips), Qt::white, 11));
    m_highlight->resize(1215 / kNavTwips, 345 / kNavTwips);
    m_highlight->SetOpacity(0);
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (int i = 0; i < kLinks; ++i) {
        auto* link = new QLabel(LinkName(i), m_surface);
        link->setFont(InterfaceFont(13));
        link->setStyleSheet(QStringLiteral("color: rgb(236, 240, 245); background: transparent;"));
        // The tooltip is also where eventFilter reads the address from on a click, so changing its
        // text changes what the link opens.
        link->setToolTip(LinkUrl(i));
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        // Has to follow the font and style, because the width measured here is used to centre the
        // label on its column.
        link->adjustSize();
        const int height = 285 / kNavTwips;
        const int centre = kColumnCentre[LinkColumn(i)] / kNavTwips;
        link->setGeometry(centre - link->width() / 2, (240 + 720 * LinkRow(i)) / kNavTwips, link->width(), height);
        link->installEventFilter(this);
        m_links[i] = link;
    }

    m_comic.setInterval(kComicMs);
    connect(&m_comic, &QTimer::timeout, this, &mWelNavigate::ComicTick);
    // Needs m_panel and m_surface, so it comes after both are built.
    tSetBackColor(BackColor());
}

void mWelNavigate::tSetBackColor(const QColor& colour)
{
    WelcomeSubPage::tSetBackColor(colour);
    // The cast holds because the constructor only ever stores a DirectorySurface in m_surface.
    static_cast<DirectorySurface*>(m_surface)->back = colour;
    m_surface->update();
    QPalette palette = m_panel->palette();
    // The surface starts 4 px below the panel's top; the panel fills that strip itself and so
    // needs the same colour.
    palette.setColor(QPalette::Window, colour);
    m_panel->setPalette(palette);
    m_panel->setAutoFillBackground(true);
}

void mWelNavigate::FeaturedClick(int k)
{
    // The address is read back from the button; one equal to kNoSite emits nothing.
    const QString url = m_nav[k]->nc_Url();
    if (url == kNoSite)
        return;
    emit ReOpenUrl(url);
}

void mWelNavigate::mComicStart()
{
    m_comic.stop();
    // In twips: 1600 past the right edge is about 106 px, so the title starts out of view.
    m_titleLeft = width() * kNavTwips + 1600;
    PlaceTitle();
    m_comic.start();
}

void mWelNavigate::ComicTick()
{
    const int d = TitleStep(m_titleLeft);
    m_titleLeft += d;
    PlaceTitle();
    // A step of zero means the title has come to rest; without this the timer would go on firing.
    if (d == 0)
        m_comic.stop();
}

void mWelNavigate::PlaceTitle()
{
    // Pixels are worked out only here, so steps smaller than a pixel still add up in m_titleLeft.
    m_title->move(qRound(m_titleLeft / kNavTwips), 540 / kNavTwips);
}

void mWelNavigate::CentreHighlight(QLabel* link)
{
    // Both centres use halves rounded down: a link at left 134, 52 px wide, puts the 81 px
    // highlight at 134 + 26 - 40 = 120.
    const QRect at = link->geometry();
    m_highlight->move(at.left() + at.width() / 2 - m_highlight->width() / 2,
        at.top() + at.height() / 2 - m_highlight->height() / 2);
}

void mWelNavigate::resizeEvent(QResizeEvent*)
{
    // The page keeps one fixed size. The inner resize brings a second event, which finds the size
    // right and ends there.
    if (size() != QSize(kWidth, kHeight))
        resize(kWidth, kHeight);
}

void mWelNavigate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BackColor());
    QLinearGradient light(0, 0, 0, height());
    light.setColorAt(0, QColor(255, 255, 255, 18));
    light.setColorAt(1, QColor(0, 0, 0, 30));
    painter.fillRect(rect(), light);
}

// Handles mouse events of the links, the surface and the title; other events, and other watched
// objects, go on to the base class.
bool mWelNavigate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (!mouse)
        return WelcomeSubPage::eventFilter(watched, event);

    for (QLabel* link : m_links) {
        if (watched != link)
            continue;
        auto* e = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseMove) {
            CentreHighlight(link);
            m_highlight->FadeInOut(kHighlightOpacity, 1);
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            CentreHighlight(link);
            // A press shows the highlight at once instead of waiting for the fade.
            m_highlight->SetOpacity(kHighlightOpacity);
        } else {
            m_highlight->FadeInOut(0, 1);
            // The pressed label keeps receiving the mouse until release, even outside its bounds,
            // so dragging off a link before letting go cancels the click.
            if (e->button() == Qt::LeftButton && link->rect().contains(e->position().toPoint()))
                emit ReOpenUrl(link->toolTip());
        }
        // Consumed without RelayMouse, so pressing a link is not also taken as a press on the
        // page.
        return true;
    }

    if (watched == m_surface || watched == m_title) {
        // No leave event is watched: the pointer has left a link when a move arrives here or in
        // mouseMoveEvent.
        if (type == QEvent::MouseMove)
            m_highlight->FadeInOut(0, 1);
        RelayMouse(static_cast<QWidget*>(watched), event);
        return true; // reported once, not again by the page behind
    }
    return WelcomeSubPage::eventFilter(watched, event);
}

void mWelNavigate::mousePressEvent(QMouseEvent* event)
{
    RelayMouse(this, event);
}

void mWelNavigate::mouseMoveEvent(QMouseEvent* event)
{
    m_highlight->FadeInOut(0, 1);
    RelayMouse(this, event);
}

void mWelNavigate::mouseReleaseEvent(QMouseEvent* event)
{
    RelayMouse(this, event);
}

} // namespace welcome
