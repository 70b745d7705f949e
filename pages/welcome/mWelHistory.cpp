#include "pages/welcome/mWelHistory.h"

#include "controls/quicklink/mQuickLink.h"
#include "imaging/control/PngImage.h"
#include "platform/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <sys/stat.h>

#include <utility>

namespace welcome {

namespace {

constexpr int kTwips = 15;
// Tile places in twips: two rows of four.
constexpr int kTileLeft[4] = { 600, 3660, 6720, 9780 };
constexpr int kTileTop[2] = { 2100, 4260 };
const QString kSep = QStringLiteral("\\\\\\");

// The text after the first `key` up to the next separator (or the end), CR LF removed.
QString Field(const QString& msg, const QString& key)
{
    const int at = msg.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0)
        return QString();
    const int from = at + key.size();
    const int end = msg.indexOf(kSep, from);
    QString value = end < 0 ? msg.mid(from) : msg.mid(from, end - from);
    value.remove(QStringLiteral("\r\n"));
    return value;
}

QImage LoadPicture(const QString& file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return QImage();
    // The format comes from the content: older screenshot workers wrote bitmaps named .jpg.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

mWelHistory::mWelHistory(const QString& appPath, QWidget* parent)
    : WelcomeSubPage(parent)
    , m_appPath(appPath)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < kTiles; ++i) {
        auto* tile = new controls::mQuickLink(this);
        tile->Setql_Type(QStringLiteral("history"));
        tile->move(kTileLeft[i % 4] / kTwips, kTileTop[i / 4] / kTwips);
        connect(tile, &controls::mQuickLink::mqlClick, this, [this, tile](const QString&) {
            // The tile's own address, not the text its click carries.
            emit tClick(tile->ql_Url());
        });
        m_tiles[i] = tile;
    }

    m_title = new imaging::PngImage(this);
    m_title->LoadImage_FromStdPicture(TitlePicture());
    m_title->resize(1575 / kTwips, 1125 / kTwips);
    m_title->installEventFilter(this);
    PlaceTitle();

    m_waitLoad.setInterval(kWaitLoadMs);
    m_loadPic.setInterval(kLoadPicMs);
    m_comic.setInterval(kComicMs);
    connect(&m_waitLoad, &QTimer::timeout, this, &mWelHistory::WaitLoadTick);
    connect(&m_loadPic, &QTimer::timeout, this, &mWelHistory::LoadPicTick);
    connect(&m_comic, &QTimer::timeout, this, &mWelHistory::ComicTick);

    // The title the pictures were last asked for, and the pictures of the last run.
    QFile last(TempPath(QStringLiteral("LastHis.dat")));
    if (last.open(QIODevice::ReadOnly))
        m_lbOld = platform::FromAnsi(last.readAll()).remove(QStringLiteral("\r\n"));
    LoadPicTick();
}

mWelHistory::~mWelHistory()
{
    // Only into an existing Temp folder; written even when empty.
    if (!QFileInfo(m_appPath + QStringLiteral("Temp")).isDir())
        return;
    QFile last(TempPath(QStringLiteral("LastHis.dat")));
    if (last.open(QIODevice::WriteOnly | QIODevice::Truncate))
        last.write(platform::ToAnsi(m_lbOld) + "\r\n");
}

HistoryTable mWelHistory::NewestEntries(const std::vector<HistoryTable>& tables)
{
    HistoryTable newest;
    for (const HistoryTable& table : tables) {
        for (int i = int(table.titles.size()) - 1; i >= 0; --i) {
            if (newest.titles.size() >= kTiles)
                return newest;
            newest.titles << table.titles.at(i);
            newest.urls << table.urls.value(i);
        }
    }
    return newest;
}

QString mWelHistory::ScreenshotRequest(int index, const QString& url)
{
    return QStringLiteral("veltranascreenshot://ID=qh") + QString::number(index) + kSep + QStringLiteral("URL=")
        + url + kSep;
}

std::optional<mWelHistory::TileReply> mWelHistory::ParseReply(const QString& message)
{
    QString id = Field(message, QStringLiteral("ID="));
    id.remove(QStringLiteral("sc")).remove(QStringLiteral(".jpg")).remove(QStringLiteral("qh"));
    bool number = false;
    const int index = id.trimmed().toInt(&number);
    if (!number || index < 0 || index >= kTiles)
        return std::nullopt;
    return TileReply { index, Field(message, QStringLiteral("FILE=")) };
}

void mWelHistory::LoadHisList()
{
    m_lstNerHis = NewestEntries(m_source ? m_source() : std::vector<HistoryTable>());
}

void mWelHistory::LoadHistory()
{
    m_waitLoad.stop();
    m_waitLoad.start();
}

void mWelHistory::WaitLoadTick()
{
    LoadHisList();
    const QStringList& titles = m_lstNerHis.titles;
    const QStringList& urls = m_lstNerHis.urls;
    const int n = int(titles.size());
    const QString first = titles.value(0);

    if (m_lbOld == first) {
        // Unchanged: the pictures of the files already there (those of the last run are taken
        // to be of these pages, as they were asked for the same newest title).
        for (int i = 0; i < n; ++i) {
            if (titles.at(i).isEmpty()) {
                m_waitLoad.stop();
                continue;
            }
            m_tiles[i]->Setql_Caption(titles.at(i));
            m_tiles[i]->Setql_Url(urls.at(i));
            if (!m_slots[i].known) {
                m_slots[i].known = true;
                m_slots[i].fileUrl = urls.at(i);
            }
            ShowTilePicture(i);
        }
    } else if (m_tiles[0]->ql_Url() == urls.value(0)) {
        return; // asked already; look again on the next tick
    } else {
        for (int i = 0; i < n; ++i) {
            if (titles.at(i).isEmpty()) {
                m_waitLoad.stop();
                continue;
            }
            // What the last run left in the file is of other pages.
            m_slots[i].known = true;
            if (!urls.at(i).isEmpty())
                AskPicture(i, urls.at(i));
            m_tiles[i]->Setql_Caption(titles.at(i));
            m_tiles[i]->Setql_Url(urls.at(i));
            ShowTilePicture(i);
        }
        m_lbOld = first;
    }
    m_loadPic.stop();
    m_loadPic.start();
    m_waitLoad.stop();
}

mWelHistory::FileStamp mWelHistory::Stamp(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.inode = qint64(st.st_ino);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = qint64(st.st_size);
    return stamp;
}

void mWelHistory::AskPicture(int index, const QString& url)
{
    PictureSlot& slot = m_slots[index];
    CheckAnswer(index);
    if (!slot.asked.isEmpty()) {
        // One worker at a time per file: this page is asked for once the one out is answered.
        slot.next = slot.asked == url ? QString() : url;
        return;
    }
    slot.asked = url;
    slot.next.clear();
    slot.fileAtAsk = Stamp(PictureFile(index));
    slot.askedAt.start();
    emit SendToManager(ScreenshotRequest(index, url));
}

void mWelHistory::CheckAnswer(int index)
{
    PictureSlot& slot = m_slots[index];
    if (slot.asked.isEmpty())
        return;
    const FileStamp now = Stamp(PictureFile(index));
    if (now.exists && now != slot.fileAtAsk) {
        slot.fileUrl = slot.asked;
        slot.known = true;
    } else if (slot.askedAt.elapsed() < kAnswerMs) {
        return;
    }
    // Answered, or lost: the file keeps what it held.
    slot.asked.clear();
    const QString next = std::exchange(slot.next, QString());
    if (!next.isEmpty())
        AskPicture(index, next);
}

void mWelHistory::ShowTilePicture(int index)
{
    controls::mQuickLink* tile = m_tiles[index];
    const QString url = tile->ql_Url();
    if (url.isEmpty())
        return; // the tile shows its placeholder itself
    PictureSlot& slot = m_slots[index];
    if (slot.known && slot.fileUrl == url) {
        const FileStamp now = Stamp(PictureFile(index));
        if (slot.shownUrl == url && slot.shownFile == now)
            return;
        // A file being written is read again on the next tick.
        if (LoadTilePicture(index, PictureFile(index))) {
            slot.shownUrl = url;
            slot.shownFile = now;
            slot.placeholder = false;
        }
        return;
    }
    if (slot.shownUrl == url || slot.placeholder || !slot.known)
        return; // its page's picture (from a reply), the placeholder, or nothing known yet
    // Setting the type puts the tile's placeholder back.
    tile->Setql_Type(QStringLiteral("history"));
    slot.placeholder = true;
    slot.shownUrl.clear();
    slot.shownFile = FileStamp {};
}

bool mWelHistory::LoadTilePicture(int index, const QString& file)
{
    const QImage picture = LoadPicture(file);
    if (picture.isNull())
        return false; // missing or still being written: the next reload tries again
    m_tiles[index]->zSetPic(picture);
    return true;
}

void mWelHistory::LoadPicTick()
{
    for (int i = 0; i < kTiles; ++i) {
        CheckAnswer(i);
        ShowTilePicture(i);
    }
}

void mWelHistory::getMessage(const QString& msg)
{
    const auto reply = ParseReply(msg);
    if (!reply)
        return;
    // Only a picture of the program's own picture folder (where the screenshot worker writes),
    // links followed: a report that names any other file shows nothing of it.
    const QString real = QFileInfo(reply->file).canonicalFilePath();
    const QString own = QFileInfo(m_appPath + QStringLiteral("Temp")).canonicalFilePath();
    if (real.isEmpty() || own.isEmpty() || QFileInfo(real).absolutePath() != own)
        return;
    const int i = reply->index;
    if (real == QFileInfo(PictureFile(i)).canonicalFilePath()) {
        CheckAnswer(i);
        ShowTilePicture(i);
        return;
    }
    // A picture kept elsewhere answers the request out, when that is for the tile's own page.
    const QString url = m_tiles[i]->ql_Url();
    if (!url.isEmpty() && m_slots[i].asked == url && LoadTilePicture(i, real)) {
        m_slots[i].shownUrl = url;
        m_slots[i].shownFile = FileStamp {};
        m_slots[i].placeholder = false;
    }
}

void mWelHistory::mComicStart()
{
    m_comic.stop();
    m_titleLeft = kTitleStart;
    PlaceTitle();
    m_comic.start();
}

void mWelHistory::ComicTick()
{
    const int d = TitleStep(m_titleLeft);
    m_titleLeft += d;
    PlaceTitle();
    if (d == 0)
        m_comic.stop();
}

void mWelHistory::PlaceTitle()
{
    m_title->move(qRound(m_titleLeft / kTwips), 660 / kTwips);
}

QImage mWelHistory::TitlePicture()
{
    QImage picture(105, 75, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(40);
    font.setWeight(QFont::Light);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("最近"));
    return picture;
}

void mWelHistory::resizeEvent(QResizeEvent*)
{
    if (size() != QSize(kWidth, kHeight))
        resize(kWidth, kHeight);
}

void mWelHistory::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), BackColor());
    QLinearGradient light(0, 0, 0, height());
    light.setColorAt(0, QColor(255, 255, 255, 18));
    light.setColorAt(1, QColor(0, 0, 0, 30));
    painter.fillRect(rect(), light);
    // A hair line under the title's row sets the tiles apart from it.
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(kTileLeft[0] / kTwips, 118, (kTileLeft[3] + 3000) / kTwips, 118);
}

bool mWelHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            RelayMouse(m_title, event);
            return true; // reported once, not again by the page behind
        default:
            break;
        }
    }
    return WelcomeSubPage::eventFilter(watched, event);
}

void mWelHistory::mousePressEvent(QMouseEvent* event)
{
    RelayMouse(this, event);
}

void mWelHistory::mouseMoveEvent(QMouseEvent* event)
{
    RelayMouse(this, event);
}

void mWelHistory::mouseReleaseEvent(QMouseEvent* event)
{
    RelayMouse(this, event);
}

} // namespace welcome
