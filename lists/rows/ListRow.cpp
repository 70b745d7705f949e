#include "lists/rows/ListRow.h"

#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "lists/common/ListLook.h"

#include <QLabel>

namespace lists {

namespace {
const QString DefaultCaption = QStringLiteral("标题");
const QString DefaultUrl = QStringLiteral("URL");
} // namespace

ListRow::ListRow(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    MakePixelContainer(this);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    const QFont font = InterfaceFont(9);
    const bool history = kind == Kind::History;
    // The hover shading is made when the row is first on view: rows of a hidden window (the
    // app manager's list) hold no pixels until it opens.
    m_shading = MakePicture(this, QImage(), 0, true);
    m_shading->SetPictureSource([history] {
        return history ? pictures::Solid(213, 29, QColor(0, 0, 0, 64)) : pictures::Solid(4000, 28, QColor(0, 0, 0, 77));
    });
    m_title = MakeLabel(this, DefaultCaption, font, ButtonTextColour());
    m_title->move(history ? 44 : 16, 0);
    m_url = MakeLabel(this, DefaultUrl, font, AddressGrey());
    m_more = MakeLabel(this, QStringLiteral("..."), font, ButtonTextColour());
    m_more->move(0, 4);
    m_hit = MakePicture(this, QImage(), 100, true);

    // Stacking from the bottom: shading, texts, hit area; the marker stays above the hit area
    // on a history row and below it on a suggestion row.
    m_shading->raise();
    if (history) {
        m_title->raise();
        m_url->raise();
    } else {
        m_more->raise();
        m_url->raise();
        m_title->raise();
    }
    m_hit->raise();
    if (history)
        m_more->raise();

    ConnectHitArea();
    resize(248, kRowHeight);
    LayoutRow();
}

void ListRow::ConnectHitArea()
{
    connect(m_hit, &imaging::PngImage::MouseEnter, this, [this] { HoverIn(); });
    connect(m_hit, &imaging::PngImage::MouseExit, this, [this] { HoverOut(); });
    connect(m_hit, &imaging::PngImage::MouseDown, this, [this](qint16 b, qint16 s, float x, float y) {
        m_shading->FadeInOut(20);
        Q_EMIT MouseDown(b, s, x, y);
    });
    connect(m_hit, &imaging::PngImage::MouseMove, this,
        [this](qint16 b, qint16 s, float x, float y) { Q_EMIT MouseMove(b, s, x, y); });
    connect(m_hit, &imaging::PngImage::MouseUp, this, [this](qint16 b, qint16 s, float x, float y) {
        HoverOut();
        Q_EMIT MouseUp(b, s, x, y);
    });
    connect(m_hit, &imaging::PngImage::Click, this, [this](qint16) { Q_EMIT Click(); });
}

void ListRow::HoverIn()
{
    m_shading->FadeInOut(10);
}

void ListRow::HoverOut()
{
    m_shading->FadeInOut(0);
}

QString ListRow::URL() const
{
    return m_url->text();
}

void ListRow::setURL(const QString& url)
{
    SetLabelText(m_url, url);
    Q_EMIT PropertyChanged(QStringLiteral("Url"));
    LayoutRow();
}

QString ListRow::Caption() const
{
    return m_title->text();
}

void ListRow::setCaption(const QString& caption)
{
    SetLabelText(m_title, caption);
    Q_EMIT PropertyChanged(QStringLiteral("Caption"));
}

void ListRow::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    SetLabelText(m_title, bag.ReadProperty(QStringLiteral("Caption"), DefaultCaption).toString());
    SetLabelText(m_url, bag.ReadProperty(QStringLiteral("Url"), DefaultUrl).toString());
    LayoutRow();
}

void ListRow::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), DefaultCaption);
    bag.WriteProperty(QStringLiteral("Url"), URL(), DefaultUrl);
}

void ListRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutRow();
}

void ListRow::LayoutRow()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Every layout works on the full texts: a label cut by an earlier layout would otherwise
    // end exactly at the margin, count as fitting and lose its marker on the next one (the
    // row is laid out again on every size change), and a widened row would keep the cut.
    SetLabelText(m_title, m_title->text());
    SetLabelText(m_url, m_url->text());
    if (height() != kRowHeight)
        resize(width(), kRowHeight);
    const int sw = width();
    const int sh = height();
    m_shading->setGeometry(0, 0, sw, sh);
    m_hit->setGeometry(0, 0, sw, sh);
    m_title->move(m_title->x(), int(RoundHalfEven(sh / 2.0 - m_title->height() / 2.0)));
    m_url->move(m_title->x() + m_title->width() + 4, m_title->y());

    const int limit = sw - kRightMargin;
    if (m_title->x() + m_title->width() > limit) {
        // A width below 0 is refused: the title then keeps its full width.
        const int w = limit - m_title->x();
        if (w >= 0)
            m_title->resize(w, m_title->height());
        m_url->hide();
        m_more->move(m_title->x() + m_title->width(), m_more->y());
        SetLabelColour(m_more, ButtonTextColour());
        m_more->show();
    } else {
        m_url->show();
        if (m_url->x() + m_url->width() > limit) {
            // A title ending within 4 px of the margin leaves the address no room at all: it
            // shrinks to nothing rather than running on to the edge without a marker.
            m_url->resize(qMax(0, limit - m_url->x()), m_url->height());
            m_more->move(m_url->x() + m_url->width(), m_more->y());
            SetLabelColour(m_more, AddressGrey());
            m_more->show();
        } else {
            m_more->hide();
        }
    }
    m_inLayout = false;
}

} // namespace lists
