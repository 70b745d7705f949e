/*
 * Shows the installed apps as a grid of tiles with message counts and reports clicks through
 * signals. zGetSubDirs rebuilds the grid: it keeps tile 0, sends each app folder name and then the
 * add tile through PlaceTile, and has aDoAppResize set the positions. Apps of type SEARCH get no
 * tile; they fill two lists that SearchAppsChanged hands out. A tile's count is kept as the text
 * of its label, which SetAppNum and TileClick write and ReAllNum and ShowMsg read back.
 */
#include "apps/mAppBox.h"

#include "apps/ModAppLoader.h"
#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <climits>
#include <cmath>

namespace apps {

using imaging::PngImage;

namespace {

// Halves go to the even neighbour in the default rounding mode: 122.5 gives 122 and 123.5 gives
// 124.
int Nearest(double v)
{
    return int(std::nearbyint(v));
}

// The manager button: four rounded squares, the app grid in ink.
QImage ManagerPicture()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B, 0x4A, 0x6B));
    // The squares start at 6 and 17 and are 9 px wide, so they end at 26 and leave a 6 px margin
    // on each side of the 32 px picture.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRoundedRect(QRectF(6 + c * 11, 6 + r * 11, 9, 9), 2, 2);
    return img;
}

// Draws one layer of the close button, either the blue ground or the white caption. The
// constructor stacks two controls at the same place, so the caption can fade while the ground
// stays as it is.
QImage ClosePicture(bool background)
{
    QImage img(85, 34, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (background) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3A, 0x8E, 0xE6));
        p.drawRoundedRect(QRectF(0.5, 0.5, 84, 33), 4, 4);
    } else {
        p.setPen(Qt::white);
        p.setFont(controls::InterfaceFont(9));
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("关闭"));
    }
    return img;
}

QWidget* WhiteBox(QWidget* parent)
{
    auto* w = new QWidget(parent);
    // Without auto-fill the palette's window colour would not be painted.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

} // namespace

const QString& mAppBox::AddCaption()
{
    static const QString caption = QStringLiteral("添加新的扩展");
    return caption;
}

// Creates the fixed controls and tile 0, but reads no app folders; that waits for zGetSubDirs.
// Tile 0 must exist from here on, because zGetSubDirs and aDoAppResize use it without a check. A
// null clock is allowed: the pictures then keep the clock they were made with.
mAppBox::mAppBox(QWidget* parent, imaging::PngImageClock* clock)
    : QWidget(parent)
    , m_clock(clock)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The box keeps its size whatever its host asks.
    setFixedSize(kWidth, kHeight);

    m_picBox = WhiteBox(this);
    m_picBox->setGeometry(4, 44, 673, 353);
    m_picApp = WhiteBox(m_picBox);
    m_picApp->setGeometry(0, 0, 673, 313);

    m_other = new PngImage(this);
    if (m_clock)
        m_other->SetClock(m_clock);
    m_other->LoadImage_FromStdPicture(ManagerPicture());
    m_other->setGeometry(636, 4, 32, 32);
    m_other->SetOpacity(20);
    m_other->setToolTip(QStringLiteral("应用扩展管理"));
    connect(m_other, &PngImage::MouseEnter, this, [this] { m_other->FadeInOut(50); });
    connect(m_other, &PngImage::MouseExit, this, [this] { m_other->FadeInOut(30); });
    connect(m_other, &PngImage::MouseDown, this, [this] { m_other->FadeInOut(100); });
    connect(m_other, &PngImage::MouseUp, this, [this] { m_other->FadeInOut(30); });
    connect(m_other, &PngImage::Click, this, [this] {
        emit MoreMenu();
        emit ShowAppManager();
    });

    // A close button outside the box's area: never seen, kept for its event.
    m_cmdAppBj = new PngImage(this);
    m_cmdAppBj->LoadImage_FromStdPicture(ClosePicture(true));
    m_cmdAppBj->setGeometry(740, 396, 85, 34);
    m_cmdApp = new PngImage(this);
    if (m_clock)
        m_cmdApp->SetClock(m_clock);
    m_cmdApp->LoadImage_FromStdPicture(ClosePicture(false));
    m_cmdApp->setGeometry(740, 396, 85, 34);
    connect(m_cmdApp, &PngImage::MouseExit, this, [this] { m_cmdApp->FadeInOut(80); });
    connect(m_cmdApp, &PngImage::MouseDown, this, [this] {
        m_cmdApp->SetShadowEnabled(true);
        m_cmdApp->FadeInOut(50);
    });
    connect(m_cmdApp, &PngImage::MouseUp, this, [this] {
        m_cmdApp->FadeInOut(80);
        m_cmdApp->SetShadowEnabled(false);
    });
    connect(m_cmdApp, &PngImage::Click, this, [this] { emit CloseAppBox(); });

    // Tile 0 in its design state: the free add tile.
    Tile first = MakeTile();
    first.icon->LoadImage_FromResource(QStringLiteral("THEME"), QStringLiteral("ADD_APP"));
    first.icon->setGeometry(40, 16, 45, 45);
    first.icon->SetOpacity(50);
    first.icon->setVisible(true);
    first.caption->setGeometry(28, 68, 73, 17);
    first.caption->setText(AddCaption());
    first.badge->move(68, 4);
    first.count->setGeometry(74, 7, 21, 17);
    first.count->setText(QStringLiteral("0"));
    first.add = true;
    m_tiles.push_back(first);
}

mAppBox::~mAppBox() = default;

// Makes a tile's four widgets, hidden and mostly unplaced, as children of the sheet, which owns
// them. The caller still has to put the tile into m_tiles; until then IndexOf does not find its
// icon and the mouse handlers do nothing.
mAppBox::Tile mAppBox::MakeTile()
{
    Tile t;
    t.icon = new PngImage(m_picApp);
    if (m_clock)
        t.icon->SetClock(m_clock);
    t.icon->SetShadowColor(0);
    t.icon->SetShadowDepth(3);
    t.icon->SetShadowOpacity(35);
    t.icon->setCursor(Qt::PointingHandCursor);
    t.icon->setVisible(false);
    WireIcon(t.icon);

    t.caption = new QLabel(m_picApp);
    t.caption->setTextFormat(Qt::PlainText);
    t.caption->setFont(controls::InterfaceFont(9));
    t.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t.caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    t.caption->setVisible(false);

    t.badge = new PngImage(m_picApp);
    t.badge->LoadImage_FromResource(QStringLiteral("THEME"), QStringLiteral("APPMSGBJ"));
    t.badge->resize(34, 28);
    // The badge sits 28 px right of and 12 px above the icon's corner, so it covers 17 by 16 px of
    // a 45 px icon. Letting the mouse through keeps clicks there with the icon.
    t.badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    t.badge->setVisible(false);

    t.count = new QLabel(m_picApp);
    t.count->setTextFormat(Qt::PlainText);
    t.count->setFont(controls::InterfaceFont(9));
    t.count->setAlignment(Qt::AlignCenter);
    QPalette pal = t.count->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    t.count->setPalette(pal);
    t.count->resize(21, 17);
    t.count->setAttribute(Qt::WA_TransparentForMouseEvents);
    t.count->setVisible(false);
    return t;
}

void mAppBox::DropTile(Tile& tile)
{
    // A tile's own click may be what rebuilds the box: let its events finish first.
    for (QWidget* w : { static_cast<QWidget*>(tile.icon), static_cast<QWidget*>(tile.caption),
             static_cast<QWidget*>(tile.badge), static_cast<QWidget*>(tile.count) }) {
        w->setVisible(false);
        w->deleteLater();
    }
    // The entry must not keep pointers to widgets that are about to be deleted.
    tile = Tile {};
}

// The handlers hold the icon and look up its index when the event comes, as MakeTile calls this
// before the tile has a place in the list.
void mAppBox::WireIcon(PngImage* icon)
{
    connect(icon, &PngImage::Click, this, [this, icon](qint16) { TileClick(IndexOf(icon)); });
    connect(icon, &PngImage::MouseEnter, this, [this, icon] { TileEnter(IndexOf(icon)); });
    connect(icon, &PngImage::MouseExit, this, [this, icon] { TileExit(IndexOf(icon)); });
    connect(icon, &PngImage::MouseDown, this, [this, icon] { TileDown(IndexOf(icon)); });
    connect(icon, &PngImage::MouseUp, this, [this, icon] { TileUp(IndexOf(icon)); });
}

// Gives -1 for an icon whose tile was dropped but whose deletion is still pending. Late events
// from such an icon reach the Tile handlers with that index, and they ignore it.
int mAppBox::IndexOf(const QObject* icon) const
{
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i].icon == icon)
            return int(i);
    return -1;
}

// Like the three accessors that follow, returns null for an index outside the list.
PngImage* mAppBox::TileIcon(int i) const
{
    return i >= 0 && i < TileCount() ? m_tiles[size_t(i)].icon : nullptr;
}
QLabel* mAppBox::TileCaption(int i) const
{
    return i >= 0 && i < TileCount() ? m_tiles[size_t(i)].caption : nullptr;
}
PngImage* mAppBox::TileBadge(int i) const
{
    return i >= 0 && i < TileCount() ? m_tiles[size_t(i)].badge : nullptr;
}
QLabel* mAppBox::TileCount(int i) const
{
    return i >= 0 && i < TileCount() ? m_tiles[size_t(i)].count : nullptr;
}

// ---- building --------------------------------------------------------------------------------

void mAppBox::zGetSubDirs()
{
    while (m_tiles.size() > 1) {
        DropTile(m_tiles.back());
        m_tiles.pop_back();
    }
    m_tiles[0].icon->FadeInOut(30);
    m_tiles[0].caption->setText(AddCaption());
    // Tile 0 is free again, and the next name that gets a tile takes it over. With apps A and B, A
    // goes to tile 0, B to tile 1 and the add tile to tile 2; with no apps the add tile takes tile
    // 0 itself.
    m_firstFree = true;

    const QStringList names = AppFolderNames();
    m_schName.clear();
    m_schUrl.clear();
    for (const QString& name : names)
        zAddApps(name);
    // Placed after the apps so that it ends the grid. The flag, not the caption, marks it as the
    // add tile.
    PlaceTile(AddCaption(), true);
    aDoAppResize();
    emit SearchAppsChanged(m_schName, m_schUrl);
}

void mAppBox::zAddApps(const QString& name)
{
    PlaceTile(name, false);
}

void mAppBox::PlaceTile(const QString& name, bool addTile)
{
    if (name.isEmpty())
        return;
    const int index = m_firstFree ? 0 : TileCount();

    const QString type = addTile ? QString() : GetAppType(name);
    // Leaves before m_firstFree is cleared, so a search app that comes first does not use up tile
    // 0. Both lists grow together: equal positions belong to the same app.
    if (type == QLatin1String("SEARCH")) {
        m_schName.append(name);
        m_schUrl.append(GetAppUrl(name));
        return;
    }
    // Autostart needs an EXE app, autorun=true in its descriptor and a setting of "开" (on);
    // without a source for the setting it counts as on. The app gets its tile either way.
    if (type == QLatin1String("EXE") && GetAppAutorun(name) == QLatin1String("true")
        && (m_autoRun ? m_autoRun() : QStringLiteral("开")) == QStringLiteral("开")) {
        // Once a run message has gone out, the flag holds back further ones, so a rebuild does not
        // start the app again.
        if (!m_autoRunDone)
            emit SendToManager(AppMessage(name, QStringLiteral("run")));
        m_autoRunDone = true;
    }

    if (index > 0)
        m_tiles.push_back(MakeTile());
    m_firstFree = false;
    // Taken after the push_back above, which may move the stored tiles and leave an earlier
    // reference dangling.
    Tile& tile = m_tiles[size_t(index)];
    tile.add = addTile;
    // An empty count adds nothing in ReAllNum, and ShowMsg hides the badge for it.
    tile.count->setText(QString());
    tile.badge->LoadImage_FromResource(QStringLiteral("THEME"), QStringLiteral("APPMSGBJ"));

    if (addTile) {
        tile.icon->LoadImage_FromResource(QStringLiteral("THEME"), QStringLiteral("ADD_APP"));
        tile.icon->resize(45, 45);
        tile.icon->FadeInOut(50);
        // Hidden, yet still filled: TileClick passes this text on as the tile's name.
        tile.caption->setVisible(false);
        tile.caption->setText(AddCaption());
        tile.icon->setToolTip(AddCaption());
    } else {
        LoadAppIcon(tile.icon, name);
        tile.icon->FadeInOut(80);
        tile.caption->setText(name);
        tile.caption->setVisible(true);
        tile.icon->setToolTip(name);
    }
    // Tile 0 keeps the fixed caption place from the constructor, since aDoAppResize starts at tile
    // 1. The other captions shrink to their text so that they can be centred under their icons.
    if (index > 0) {
        tile.caption->adjustSize();
        tile.caption->resize(tile.caption->width(), 17);
    }
    tile.icon->setVisible(true);
}

void mAppBox::LoadAppIcon(PngImage* icon, const QString& name)
{
    // The tile shows the app's picture at its own size; one that is missing or unreadable gets
    // the plain app picture in its place.
    QImage picture;
    const QString path = AppFolder(name) + QStringLiteral("App_Icon.png");
    const QFileInfo file(path);
    // The size is tested before decoding, so a file of 8 MiB or more is not loaded.
    if (file.isFile() && file.size() < 8 * 1024 * 1024)
        picture.load(path);
    // The decoded picture is used to check and apply the dimensions; the control loads the file
    // for itself. A side of 256 px passes, 257 px gets the plain picture at 45 px.
    if (!picture.isNull() && picture.width() <= 256 && picture.height() <= 256
        && icon->LoadImage_FromFile(path)) {
        icon->resize(picture.size());
        return;
    }
    icon->LoadImage_FromResource(QStringLiteral("THEME"), QStringLiteral("APPICON"));
    icon->resize(45, 45);
}

// Places each tile from the one before it, so the order of the loop matters. On the 673 px sheet
// with 45 px icons, x runs 40, 130 and so on to 580; there 580 + 45 + 100 = 725 exceeds 673, so
// the eighth tile starts a new row at x 40, 94 px lower.
void mAppBox::aDoAppResize()
{
    const int sheetWidth = m_picApp->width();
    for (int i = 1; i < TileCount(); ++i) {
        const PngImage* p = m_tiles[size_t(i - 1)].icon;
        Tile& t = m_tiles[size_t(i)];
        int top, left;
        if (p->x() + p->width() + 100 > sheetWidth) {
            top = p->y() + 94;
            left = m_tiles[0].icon->x();
        } else {
            top = p->y();
            left = p->x() + 90;
        }
        t.icon->move(left, top);
        // These offsets match tile 0's fixed places: an icon at 40, 16 has its badge at 68, 4 and
        // its count at 74, 7.
        t.badge->move(left + 28, top - 12);
        t.count->move(left + 28 + 6, top - 12 + 3);
        t.caption->move(Nearest(left + t.icon->width() / 2.0 - t.caption->width() / 2.0), top + 52);
    }
    // The badge lies over its icon; the count over its badge.
    for (Tile& t : m_tiles) {
        t.badge->raise();
        t.count->raise();
    }
}

// ---- badges ----------------------------------------------------------------------------------

void mAppBox::SetAppNum(const QString& appName, int count)
{
    // The first match ends the search. The add tile is skipped, so an app folder with the same
    // caption can still receive its count.
    for (Tile& t : m_tiles) {
        if (!t.add && t.caption->text().compare(appName, Qt::CaseInsensitive) == 0) {
            t.badge->setVisible(true);
            t.count->setVisible(true);
            t.count->setText(QString::number(count));
            break;
        }
    }
    // Sent even when no tile has the name; the total is then unchanged.
    emit EReAppAllMsgNum(ReAllNum());
}

int mAppBox::ReAllNum() const
{
    // Summed in 64 bits and clamped at the end: two counts of 2000000000 give 2147483647 instead
    // of overflowing. Text that is not a number is left out.
    qint64 total = 0;
    for (const Tile& t : m_tiles) {
        bool ok = false;
        const int n = t.count->text().toInt(&ok);
        if (ok)
            total += n;
    }
    return int(qBound<qint64>(qint64(INT_MIN), total, qint64(INT_MAX)));
}

void mAppBox::ShowMsg()
{
    for (Tile& t : m_tiles) {
        const QString c = t.count->text();
        const bool show = !(c.isEmpty() || c == QLatin1String("0"));
        t.badge->setVisible(show);
        t.count->setVisible(show);
    }
}

// ---- tiles -----------------------------------------------------------------------------------

void mAppBox::TileClick(int i)
{
    if (i < 0)
        return;
    Tile& t = m_tiles[size_t(i)];
    // Reset before the signals, so the total sent below no longer includes this tile.
    t.count->setText(QStringLiteral("0"));
    t.badge->setVisible(false);
    t.count->setVisible(false);
    // The tile reference is not used after this signal, because a slot may rebuild the box and
    // drop the tile.
    emit AppClick(t.caption->text(), t.add);
    emit EReAppAllMsgNum(ReAllNum());
}

// Hovering brightens a tile from its resting opacity: 50 to 80 for the add tile, 80 to 100 for an
// app.
void mAppBox::TileEnter(int i)
{
    if (i >= 0)
        m_tiles[size_t(i)].icon->FadeInOut(IsAddTile(i) ? 80 : 100);
}

void mAppBox::TileExit(int i)
{
    if (i < 0)
        return;
    PngImage* icon = m_tiles[size_t(i)].icon;
    if (IsAddTile(i)) {
        icon->FadeInOut(50);
        icon->SetShadowEnabled(false);
    } else {
        icon->FadeInOut(80);
    }
}

void mAppBox::TileDown(int i)
{
    if (i < 0)
        return;
    PngImage* icon = m_tiles[size_t(i)].icon;
    if (IsAddTile(i)) {
        icon->FadeInOut(80);
        icon->SetShadowEnabled(true);
    } else {
        icon->FadeInOut(100);
    }
}

void mAppBox::TileUp(int i)
{
    if (i < 0)
        return;
    // Release returns the tile to its resting opacity even with the pointer still over it; the
    // hover level comes back with the next MouseEnter.
    TileExit(i);
    // TileExit turns the shadow off for the add tile alone, so this covers app tiles too.
    m_tiles[size_t(i)].icon->SetShadowEnabled(false);
}

} // namespace apps
