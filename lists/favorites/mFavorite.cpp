#include "lists/favorites/mFavorite.h"

#include "imaging/control/PngImage.h"
#include "lists/common/ListLook.h"
#include "shell/data/BrowsingData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace lists {

namespace {

const QString Placeholder = QStringLiteral("无收藏网页");
const QString EmptyFolderEntry = QStringLiteral("_");

// The bar's background: the viewport and the strip carry the same one, so that the items slide
// over one continuous surface.
class FavSurface : public QWidget
{
public:
    explicit FavSurface(QWidget* parent)
        : QWidget(parent)
        , m_picture(pictures::FavBackground(1))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(240, 241, 244));
        p.drawImage(QRect(0, 0, width(), mFavorite::kHeight), m_picture);
    }

private:
    QImage m_picture;
};

} // namespace

mFavorite::mFavorite(const shell::BrowsingData* data, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
{
    MakePixelContainer(this);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_cmdL = MakePicture(this, pictures::FavArrow(true), 30, false);
    m_cmdR = MakePicture(this, pictures::FavArrow(false), 30, false);
    for (imaging::PngImage* button : { m_cmdL, m_cmdR }) {
        button->resize(41, 36);
        button->SetShadowColor(0);
        button->SetShadowOffsetX(-2);
        button->SetShadowOffsetY(-2);
        button->SetShadowOpacity(70);
        connect(button, &imaging::PngImage::MouseEnter, this, [button] { button->FadeInOut(100); });
        connect(button, &imaging::PngImage::MouseExit, this, [button] { button->FadeInOut(30); });
        connect(button, &imaging::PngImage::MouseUp, this, [button] { button->SetShadowEnabled(false); });
    }
    m_cmdL->move(-6, 0);
    // The left arrow acts on the press, the right one on the click, as the bar always had it.
    connect(m_cmdL, &imaging::PngImage::MouseDown, this,
        [this] { fMove(m_strip, m_stripLeft + width() / 2.0, true); });
    connect(m_cmdR, &imaging::PngImage::MouseDown, this, [this] { m_cmdR->SetShadowEnabled(true); });
    connect(m_cmdR, &imaging::PngImage::Click, this,
        [this] { fMove(m_strip, m_stripLeft - width() / 2.0, true); });

    m_viewport = new FavSurface(this);
    m_viewport->raise(); // a window over the windowless arrows: they show only beside it
    m_strip = new FavSurface(m_viewport);
    MakePixelContainer(m_strip);
    m_highlight = MakePicture(m_strip, pictures::FavHighlight(), 0, true);
    m_highlight->setGeometry(0, 0, 150, 30);
    m_highlight->SetShadowColor(0);
    m_highlight->SetShadowOffsetX(1);
    m_highlight->SetShadowOffsetY(1);

    m_slideTimer.setInterval(kSlideIntervalMs);
    connect(&m_slideTimer, &QTimer::timeout, this, &mFavorite::fTimCon_Timer);

    BuildMenus();
    resize(600, kHeight);
    AddFavorites();
}

mFavorite::~mFavorite() = default;

void mFavorite::BuildMenus()
{
    m_pageMenu = new QMenu(QStringLiteral("菜单(收藏)"), this);
    // The menu stays open while the bar may be rebuilt: each command finds its favourite again
    // and does nothing when it is gone.
    connect(m_pageMenu->addAction(QStringLiteral("在后台打开(&O)")), &QAction::triggered, this, [this] {
        if (MenuItem() >= 0)
            Q_EMIT FavOpenBackground(m_menuUrl);
    });
    m_pageMenu->addSeparator();
    connect(m_pageMenu->addAction(QStringLiteral("编辑(&E)")), &QAction::triggered, this, [this] {
        const int i = MenuItem();
        if (i < 0)
            return;
        const double centre = ItemLeftInBar(i) + m_items.at(size_t(i)).hit->width() / 2.0;
        Q_EMIT FavEdit(m_menuUrl, int(RoundHalfEven(centre)));
    });
    connect(m_pageMenu->addAction(QStringLiteral("复制地址(&C)")), &QAction::triggered, this, [this] {
        if (MenuItem() < 0)
            return;
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(m_menuUrl);
    });
    connect(m_pageMenu->addAction(QStringLiteral("删除(&D)")), &QAction::triggered, this, [this] {
        const int i = MenuItem();
        if (i >= 0)
            Q_EMIT FavDelete(m_items.at(size_t(i)).title->text());
    });
    m_pageMenu->addSeparator();
    m_pageMenu->addAction(QStringLiteral("分享这个收藏(&S)"));

    m_folderMenu = new QMenu(QStringLiteral("菜单(文件夹)"), this);
    m_folderMenu->addAction(QStringLiteral("编辑收藏夹名称(&E)"));
    m_folderMenu->addAction(QStringLiteral("删除收藏目录(&D)"));

    m_folderPopup = new QMenu(QStringLiteral("内菜单"), this);
    // The browser's menu look: white with a hairline frame, the row under the pointer in the
    // theme's pale blue.
    for (QMenu* menu : { m_pageMenu, m_folderMenu, m_folderPopup }) {
        menu->setFont(InterfaceFont(9));
        menu->setStyleSheet(QStringLiteral(
            "QMenu { background: white; border: 1px solid #E0E0E0; padding: 4px 0px; }"
            "QMenu::item { padding: 6px 28px 6px 20px; color: #2B4A6B; }"
            "QMenu::item:selected { background: #E8F1FB; }"
            "QMenu::item:disabled { color: #A8B4C0; }"
            "QMenu::separator { height: 1px; background: #E3E8EF; margin: 4px 10px; }"));
    }
}

// ---- filling ----------------------------------------------------------------------------

void mFavorite::ClearItems()
{
    // A rebuild may be asked for from inside an item's own event: its widgets go once that
    // event has returned.
    for (const Item& item : m_items) {
        if (!item.hit)
            continue;
        for (QWidget* w : { static_cast<QWidget*>(item.hit), static_cast<QWidget*>(item.icon),
                 static_cast<QWidget*>(item.title) }) {
            w->hide();
            w->deleteLater();
        }
    }
    m_items.clear();
    m_shownFirst = 0;
    m_shownLast = 0;
}

void mFavorite::AddItem(const QString& title, const QString& url, bool folder)
{
    // Only the place of the item is worked out here; its widgets are made once it comes near the
    // viewport (MakeItemWidgets): tens of thousands of favourites would otherwise be hundreds of
    // thousands of widgets, each looked at against all others whenever one is drawn.
    Item item;
    item.placeholder = title == Placeholder;
    item.folder = folder;
    item.text = title;
    item.url = url;
    m_items.push_back(std::move(item));
}

void mFavorite::MeasureUpTo(int i)
{
    i = qMin(i, ItemCount() - 1);
    if (i < m_measured)
        return;
    // As wide as MakeLabel makes the title's label, cut to kTitleMax, and the icon's room; one
    // font for every title (making it for each cost more than measuring them).
    const QFontMetrics metrics(InterfaceFont(8.25).resolve(m_strip->font()));
    for (; m_measured <= i; ++m_measured) {
        Item& item = m_items.at(size_t(m_measured));
        const Item* before = m_measured > 0 ? &m_items.at(size_t(m_measured - 1)) : nullptr;
        item.left = before ? before->left + before->width : 0;
        item.width = qMin(metrics.horizontalAdvance(item.text), int(kTitleMax)) + 30;
    }
    const Item& last = m_items.at(size_t(m_measured - 1));
    m_strip->resize(last.left + last.width, 37);
}

void mFavorite::MeasureAcross(int right)
{
    if (!m_measureLater) {
        MeasureUpTo(ItemCount() - 1);
        return;
    }
    // In steps, so that a far reach does not measure item by item with a font made each time.
    while (m_measured < ItemCount()
        && (m_measured == 0 || m_items.at(size_t(m_measured - 1)).left + m_items.at(size_t(m_measured - 1)).width < right))
        MeasureUpTo(m_measured + 63);
}

void mFavorite::FinishMeasuring()
{
    m_measureLater = false;
    MeasureUpTo(ItemCount() - 1);
}

void mFavorite::MakeItemWidgets(int i)
{
    MeasureUpTo(i);
    Item& item = m_items.at(size_t(i));
    if (item.hit)
        return;
    const int left = item.left;
    // Made in their stacking order, title, icon, hit area, each over all made before: a new child
    // lies over its siblings already, and raising it would look it up among all of them.
    item.title = MakeLabel(m_strip, item.text, InterfaceFont(8.25), ButtonTextColour());
    item.title->move(left + 24, int(RoundHalfEven(kHeight / 2.0 - item.title->height() / 2.0)));
    if (item.title->width() > kTitleMax)
        item.title->resize(kTitleMax, item.title->height());
    item.icon = MakePicture(m_strip, QImage(), 100, true);
    item.icon->setGeometry(left + 4, 6, 16, 16);
    if (!item.placeholder)
        item.icon->LoadImage_FromResource(
            QStringLiteral("THEME"), item.folder ? QStringLiteral("16_FOLDER") : QStringLiteral("16_PAGE"));
    item.hit = MakePicture(m_strip, QImage(), 100, true);
    item.hit->setGeometry(left, 0, item.width, 30);
    item.hit->setToolTip(item.folder ? QString() : item.url);
    item.title->hide();
    item.icon->hide();
    item.hit->hide();

    imaging::PngImage* hit = item.hit;
    connect(hit, &imaging::PngImage::MouseEnter, this, [this, i] { ItemEnter(i); });
    connect(hit, &imaging::PngImage::MouseExit, this, [this] { ItemExit(); });
    connect(hit, &imaging::PngImage::MouseDown, this,
        [this, i](qint16 b, qint16, float x, float y) { ItemDown(i, b, x, y); });
    connect(hit, &imaging::PngImage::MouseMove, this,
        [this, i](qint16, qint16, float x, float) { ItemMove(i, x); });
    connect(hit, &imaging::PngImage::MouseUp, this, [this] { ItemUp(); });
    connect(hit, &imaging::PngImage::Click, this, [this, i](qint16 b) { ItemClick(i, b); });
}

void mFavorite::AddFavorites()
{
    ClearItems();
    m_measured = 0;
    if (m_data) {
        const QStringList& names = m_data->Fav().Names();
        m_items.reserve(size_t(m_data->FavPathName().size() + names.size()) + 1);
        for (const QString& folder : m_data->FavPathName())
            AddItem(folder, QString(), true);
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names.at(i);
            if (name.isEmpty() || name.startsWith(QLatin1Char('[')))
                continue;
            // An entry without an address behaves as a folder of that name.
            const QString url = m_data->Fav().Url(i);
            AddItem(name, url, url.isEmpty());
        }
    }
    if (m_items.empty())
        AddItem(Placeholder, QString(), false);
    // The strip reaches past the bar's right end, or holds every item.
    MeasureAcross(2 * qMax(width(), m_viewport->width()) + 200);
    m_highlight->lower();
    DoFResize();
    // The item the menus act on keeps its widgets, wherever it lies.
    if (m_itemIndex >= 0 && m_itemIndex < ItemCount()) {
        MeasureUpTo(m_itemIndex);
        MakeItemWidgets(m_itemIndex);
    }
}

bool mFavorite::IsFolderItem(int i) const
{
    const Item& item = m_items.at(size_t(i));
    return item.folder || item.url.isEmpty();
}

// ---- layout -----------------------------------------------------------------------------

void mFavorite::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DoFResize();
}

void mFavorite::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), QColor(240, 241, 244));
    p.drawImage(QRect(0, 0, width(), kHeight), pictures::FavBackground(1));
}

void mFavorite::DoFResize()
{
    if (height() != kHeight)
        resize(width(), kHeight);
    const int buttonTop = int(RoundHalfEven(kHeight / 2.0 - 36 / 2.0));
    m_cmdL->move(m_cmdL->x(), buttonTop);
    m_cmdR->move(width() - m_cmdR->width() + 6, buttonTop);
    PlaceStrip(0);
    MeasureAcross(width() + 1); // whether the strip is wider than the bar
    const int inset = m_strip->width() > width() ? kInset : 0;
    m_viewport->setGeometry(inset, 0, width() - 2 * inset, 37);
    ShowItemsNearView(); // the viewport's width may have changed
    LayoutViewport();
    if (!m_items.empty() && m_items.front().placeholder && m_items.front().hit) {
        const Item& item = m_items.front();
        item.icon->hide();
        item.title->move(item.icon->x() + 5, item.title->y());
    }
}

void mFavorite::LayoutViewport()
{
    for (int i = m_shownFirst; i < m_shownLast; ++i) {
        const Item& item = m_items.at(size_t(i));
        item.title->move(item.title->x(), int(RoundHalfEven(kHeight / 2.0 - item.title->height() / 2.0)));
    }
}

void mFavorite::PlaceStrip(double left)
{
    m_stripLeft = left;
    m_strip->move(int(RoundHalfEven(left)), 0);
    ShowItemsNearView();
}

void mFavorite::ShowItemsNearView()
{
    // Only the items over the viewport and a viewport's width either side of it are shown: each
    // shown control of the strip is looked at against all its shown siblings when the bar is
    // painted, so tens of thousands of them shown at once took minutes to start.
    const int reach = qMax(m_viewport->width(), 200);
    const int from = -int(RoundHalfEven(m_stripLeft)) - reach;
    const int to = -int(RoundHalfEven(m_stripLeft)) + m_viewport->width() + reach;
    MeasureAcross(to);
    const auto begin = m_items.begin();
    const auto end = m_items.begin() + m_measured;
    const int first = int(std::partition_point(begin, end,
                              [from](const Item& item) { return item.left + item.width <= from; })
        - begin);
    const int last = int(std::partition_point(begin + first, end,
                             [to](const Item& item) { return item.left < to; })
        - begin);
    for (int i = m_shownFirst; i < m_shownLast && i < ItemCount(); ++i) {
        if (i >= first && i < last)
            continue;
        const Item& item = m_items.at(size_t(i));
        if (!item.hit)
            continue;
        item.title->hide();
        item.icon->hide();
        item.hit->hide();
    }
    for (int i = first; i < last; ++i) {
        if (i >= m_shownFirst && i < m_shownLast)
            continue;
        MakeItemWidgets(i);
        const Item& item = m_items.at(size_t(i));
        item.title->show();
        if (!item.placeholder)
            item.icon->show();
        item.hit->show();
    }
    m_shownFirst = first;
    m_shownLast = last;
}

int mFavorite::ItemLeftInBar(int i) const
{
    return m_viewport->x() + int(RoundHalfEven(m_stripLeft)) + m_items.at(size_t(i)).left;
}

// ---- slide ------------------------------------------------------------------------------

void mFavorite::fMove(QWidget* zObject, double ToLeft, bool Enable)
{
    m_slideTimer.stop();
    m_moveObject = nullptr;
    m_moveTarget = 0;
    // The strip's ends are those of all its items.
    if (Enable && zObject == m_strip)
        FinishMeasuring();
    if (ToLeft == 0)
        ToLeft = -1;
    if (Enable) {
        m_moveObject = zObject;
        m_moveTarget = ToLeft;
        m_slideTimer.start();
    }
}

void mFavorite::fTimCon_Timer()
{
    if (!m_moveObject)
        return;
    QWidget* object = m_moveObject;
    const bool strip = object == m_strip;
    double left = strip ? m_stripLeft : object->x();
    if (m_moveTarget != left) {
        left += (m_moveTarget - left) / 7.0;
        if (strip)
            PlaceStrip(left);
        else
            object->move(int(RoundHalfEven(left)), object->y());
    }
    // Past an end the strip eases back to it.
    const double end = m_viewport->width() - m_strip->width();
    if (m_stripLeft > 0)
        fMove(m_strip, -1, true);
    else if (m_stripLeft < end)
        fMove(m_strip, end, true);
    if (m_moveObject && RoundHalfEven(strip ? m_stripLeft : m_moveObject->x()) == RoundHalfEven(m_moveTarget))
        m_slideTimer.stop();
}

// ---- items ------------------------------------------------------------------------------

void mFavorite::ItemEnter(int i)
{
    const Item& item = m_items.at(size_t(i));
    if (item.placeholder)
        return;
    m_highlight->SetOpacity(0);
    m_highlight->setGeometry(item.left, m_highlight->y(), item.width, m_highlight->height());
    m_highlight->FadeInOut(70);
}

void mFavorite::ItemExit()
{
    m_highlight->SetShadowEnabled(false);
    m_highlight->FadeInOut(0);
}

void mFavorite::ItemDown(int i, qint16 button, float x, float y)
{
    if (m_items.at(size_t(i)).placeholder)
        return;
    m_itemIndex = i;
    m_canClick = false;
    FinishMeasuring(); // a drag may take the strip to its end
    m_highlight->SetShadowEnabled(true);
    if (button == 1) {
        m_isDragging = true;
        m_canClick = true;
        m_downX = x;
    } else if (button == 2) {
        Q_EMIT ShowRMenu(float(ItemLeftInBar(i) + x), y);
    }
}

void mFavorite::ItemMove(int i, float x)
{
    if (!m_isDragging || m_strip->width() <= m_viewport->width())
        return;
    fMove(m_strip, m_stripLeft + x - m_downX, true);
    if (qAbs(x - m_downX) > 1)
        m_canClick = false;
}

void mFavorite::ItemUp()
{
    m_highlight->SetShadowEnabled(false);
    if (m_isDragging) {
        m_isDragging = false;
        m_downX = 0;
    }
}

void mFavorite::ItemClick(int i, qint16 button)
{
    const Item& item = m_items.at(size_t(i));
    if (item.placeholder)
        return;
    m_itemIndex = i;
    if (button == 1) {
        if (!m_canClick)
            return;
        if (IsFolderItem(i))
            OpenFolderPopup(i);
        else
            Q_EMIT FavOpenUrl(item.url);
    } else if (button == 2) {
        m_menuUrl = item.hit->toolTip();
        (IsFolderItem(i) ? m_folderMenu : m_pageMenu)->popup(QCursor::pos());
    }
}

int mFavorite::MenuItem() const
{
    const auto holds = [this](int i) {
        return i >= 0 && i < ItemCount() && !m_items.at(size_t(i)).placeholder && !IsFolderItem(i)
            && m_items.at(size_t(i)).hit->toolTip() == m_menuUrl;
    };
    if (holds(m_itemIndex))
        return m_itemIndex;
    for (int i = 0; i < ItemCount(); ++i)
        if (holds(i))
            return i;
    return -1;
}

void mFavorite::DoFavItemClick()
{
    m_canClick = true;
    if (m_itemIndex >= 0 && m_itemIndex < ItemCount())
        ItemClick(m_itemIndex, 1);
}

// ---- folder pop-up ----------------------------------------------------------------------

void mFavorite::OpenFolderPopup(int i)
{
    const QString folder = m_items.at(size_t(i)).text;
    const QString tag = QLatin1Char('[') + folder + QLatin1Char(']');
    m_folderPopup->clear();
    if (m_data) {
        const QStringList& names = m_data->Fav().Names();
        for (int k = 0; k < names.size(); ++k) {
            if (!names.at(k).startsWith(tag))
                continue;
            QAction* entry = m_folderPopup->addAction(QString(names.at(k)).remove(tag));
            // Each entry keeps the table index of its favourite: a title that itself contains
            // the bracketed folder name still opens its own address.
            entry->setData(k);
        }
    }
    if (m_folderPopup->actions().isEmpty())
        m_folderPopup->addAction(EmptyFolderEntry)->setData(-1);
    const QList<QAction*> actions = m_folderPopup->actions();
    for (int n = 0; n < actions.size(); ++n)
        connect(actions.at(n), &QAction::triggered, this, [this, n] { ChooseFolderEntry(n); });
    m_openFolder = folder;
    // Its left edge at the item's, opening upward from the bar's top (the bar lies along the
    // window's bottom), so that the folder's button stays in sight; where there is no room
    // above, the menu drops from the bar's bottom instead.
    const QWidget* hit = m_items.at(size_t(i)).hit;
    const QPoint top = mapToGlobal(QPoint(ItemLeftInBar(i), 0));
    const int bottom = qMax(top.y() + height(), hit->mapToGlobal(QPoint(0, hit->height())).y());
    const int menuHeight = m_folderPopup->sizeHint().height();
    const QScreen* screen = this->screen();
    const int screenTop = screen ? screen->availableGeometry().top() : 0;
    m_folderPopup->popup(top.y() - menuHeight >= screenTop ? top - QPoint(0, menuHeight) : QPoint(top.x(), bottom));
}

void mFavorite::ChooseFolderEntry(int i)
{
    const QList<QAction*> actions = m_folderPopup->actions();
    if (i < 0 || i >= actions.size() || !m_data)
        return;
    const int k = actions.at(i)->data().toInt();
    if (k < 0 || k >= m_data->Fav().Count())
        return; // the empty folder's "_", or a favourite gone since
    const QString tag = QLatin1Char('[') + m_openFolder + QLatin1Char(']');
    if (!m_data->Fav().Name(k).startsWith(tag))
        return;
    Q_EMIT FavOpenUrl(QString(m_data->Fav().Url(k)).remove(tag));
}

} // namespace lists
