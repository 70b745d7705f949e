// Draws the list controls in typical states onto one picture, for a look at them as a whole:
// a history box with all three day sections (and one scrolled so that a header is pinned),
// download items running, paused and finished, suggestion rows and a favourites bar with folders
// that overflows. Usage: lists_sheet [output.png]

#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "lists/common/ListLook.h"
#include "lists/download/jDwnList.h"
#include "lists/favorites/mFavorite.h"
#include "lists/history/kHisBox.h"
#include "lists/rows/kHisList.h"
#include "lists/rows/mURLList.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Real list controls are filled with made-up history, favourites and downloads, put into their
// states by direct calls, and grabbed as one image. The application object comes first, then the
// data folder and the data, then the controls, which are children of one sheet widget at fixed
// positions. Events are processed once before the grab. Hover and focus are set by hand, since no
// pointer or keyboard takes part.
const QString Scheme = QStringLiteral("veltranadownloaderback://");

// Builds a downloader message as the download items receive it: the scheme, then KEY=value fields,
// each closed by the separator, the last one too. For item 1 the fields read ID=1, PGS=70, SPD=0,
// SIZE=48234496, TP=failed.
QString Report(const QString& id, int pgs, int spd, qint64 size, const QString& tp)
{
    // Six characters in the source make three backslashes in the string.
    const QString end = QStringLiteral("\\\\\\");
    return Scheme + "ID=" + id + end + "PGS=" + QString::number(pgs) + end + "SPD=" + QString::number(spd)
        + end + "SIZE=" + QString::number(size) + end + "TP=" + tp + end;
}

QLabel* Caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = lists::MakeLabel(parent, text, lists::InterfaceFont(9), QColor(90, 100, 115));
    label->move(x, y);
    return label;
}

// A card: a white panel with a soft border the controls sit on, as the panels show them.
QWidget* Card(QWidget* parent, QRect r)
{
    auto* card = new QWidget(parent);
    card->setGeometry(r);
    card->setAutoFillBackground(true);
    QPalette p = card->palette();
    p.setColor(QPalette::Window, Qt::white);
    card->setPalette(p);
    // The rule names the object, so only the card gets the border; a plain QWidget rule would also
    // reach the controls placed inside it. The object name set below must match.
    card->setStyleSheet(QStringLiteral("QWidget#card { border: 1px solid #d8dce3; }"));
    card->setObjectName(QStringLiteral("card"));
    return card;
}

} // namespace

int main(int argc, char** argv)
{
    // Must run before the application object is created, because that is when Qt loads its
    // platform plugin. A value already set in the environment wins, so the sheet can also be drawn
    // on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitVeltranaResources();
    imaging::RegisterCodecs();
    // Read after QApplication has taken its own options out of argc and argv, so the first
    // remaining argument is the output path.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("lists-sheet.png");

    // Serves as the application folder during the run and is deleted with its contents when main
    // ends. It is declared before the data and the sheet, so it outlives both.
    QTemporaryDir dir;
    platform::SetAppPath(dir.path());
    shell::BrowsingData data;
    const QStringList today = { QStringLiteral("百度一下，你就知道"), QStringLiteral("新浪首页"),
        QStringLiteral("天气预报 - 北京今天多云转晴，气温 3 到 12 度"),
        QStringLiteral("星澜浏览器 - 快速、安全的浏览器") };
    for (int i = 0; i < today.size(); ++i)
        data.HisToday().Append(today.at(i), QStringLiteral("http://www.site%1.com/").arg(i));
    const QStringList yesterday
        = { QStringLiteral("网易新闻"), QStringLiteral("淘宝网 - 淘！我喜欢"), QStringLiteral("地图搜索") };
    for (int i = 0; i < yesterday.size(); ++i)
        data.HisYesterday().Append(
            yesterday.at(i), QStringLiteral("http://y%1.example.cn/index.html").arg(i));
    for (int i = 0; i < 12; ++i)
        data.HisBefore().Append(
            QStringLiteral("更早的网页 %1").arg(i + 1), QStringLiteral("http://old.example.org/p/%1").arg(i));
    // Two titles share one bracketed prefix, a third has another, and six have none, which gives
    // the bars both folders and single items.
    const QList<QPair<QString, QString>> favourites
        = { { QStringLiteral("[工作]邮箱"), QStringLiteral("http://mail.example/") },
              { QStringLiteral("[工作]项目维基"), QStringLiteral("http://wiki.example/") },
              { QStringLiteral("[学习]在线词典"), QStringLiteral("http://dict.example/") },
              { QStringLiteral("新闻"), QStringLiteral("http://news.example/") },
              { QStringLiteral("视频"), QStringLiteral("http://video.example/") },
              { QStringLiteral("购物"), QStringLiteral("http://shop.example/") },
              { QStringLiteral("微博"), QStringLiteral("http://weibo.example/") },
              { QStringLiteral("音乐电台"), QStringLiteral("http://music.example/") },
              { QStringLiteral("体育频道"), QStringLiteral("http://sport.example/") } };
    for (const auto& f : favourites)
        data.Fav().Append(f.first, f.second);
    data.ASaveFavFile();

    // Declared after data and so destroyed before it: the boxes and bars that were given a pointer
    // to data are deleted with the sheet while data still exists.
    QWidget sheet;
    sheet.resize(1180, 640);
    sheet.setAutoFillBackground(true);
    QPalette sp = sheet.palette();
    sp.setColor(QPalette::Window, QColor(236, 239, 244));
    sheet.setPalette(sp);

    // History boxes: as opened, and scrolled into yesterday's section.
    Caption(&sheet, QStringLiteral("历史记录 (kHisBox)"), 20, 12);
    QWidget* historyCard = Card(&sheet, QRect(20, 36, 258, 420));
    auto* box = new lists::kHisBox(historyCard);
    // Data and size are both in place before DoLoadlist, which loads the entries and lays them
    // out. The box leaves a margin of 5 on each side of its card.
    box->SetData(&data);
    box->move(5, 5);
    box->resize(248, 410);
    box->DoLoadlist();
    Caption(&sheet, QStringLiteral("滚动后 (标题固定)"), 298, 12);
    QWidget* scrolledCard = Card(&sheet, QRect(298, 36, 258, 420));
    auto* scrolled = new lists::kHisBox(scrolledCard);
    scrolled->SetData(&data);
    scrolled->move(5, 5);
    scrolled->resize(248, 410);
    scrolled->DoLoadlist();
    // The scroll position comes from a replayed drag: a press, seventeen equal moves and a
    // release. Which header ends up pinned depends on that count and on the number of entries
    // filled in above, so change them together.
    scrolled->DragStart(0);
    for (int i = 0; i < 17; ++i)
        scrolled->MoveStep(-10);
    scrolled->Release(0);
    // A row has a widget only while it is bound to one, so the result is tested before use.
    if (lists::kHisList* row = scrolled->RowWidget(lists::kHisBox::Yesterday, 1))
        row->Shading()->SetOpacity(10); // the pointer over a row

    // Download items: running with the focus (size and speed line), paused, finished.
    Caption(&sheet, QStringLiteral("下载 (jDwnList)"), 576, 12);
    // Margins of 5 above and below, 56 for the focused first item with its extra line, and 28 for
    // each of the other three: 150 in all.
    QWidget* downloadCard = Card(&sheet, QRect(576, 36, 258, 10 + 56 + 28 + 28 + 28));
    struct Dwn
    {
        const char* name;
        int pgs;
        const char* tp;
    };
    // The order matters, as the loop below picks out items 0 and 1 by index. The empty type of the
    // last entry means that it gets no report and stays as it was created.
    const Dwn dwns[] = { { "ubuntu-22.04-desktop-amd64.iso", 45, "Downloading" },
        { "安装程序.exe", 70, "failed" }, { "会议纪要.docx", 100, "success" }, { "photos.zip", 0, "" } };
    int y = 5;
    for (int i = 0; i < 4; ++i) {
        auto* item = new lists::jDwnList(downloadCard);
        item->setCaption(QString::fromUtf8(dwns[i].name));
        item->setURL(QStringLiteral("http://dl.example/%1").arg(i));
        item->setDwnId(QString::number(i));
        item->setgFilePath(QStringLiteral("/home/u/下载/"));
        item->move(5, y);
        if (i == 0)
            item->DoStartDwn();
        // Started first and then paused, so the item reaches this state by the same steps as a
        // real download.
        if (i == 1) {
            item->DoStartDwn();
            item->DoPausedDwn();
        }
        // The ID in the report equals the one given to setDwnId. The first size is above the
        // 32-bit signed range, hence the 64-bit literals.
        if (*dwns[i].tp)
            item->SetDwnMessage(Report(QString::number(i), dwns[i].pgs, i == 0 ? 812 : 0,
                i == 0 ? 3654957056LL : 48234496LL, QString::fromLatin1(dwns[i].tp)));
        if (i == 0) {
            item->GotFocus();
            item->Shading()->SetOpacity(15);
        }
        // Read after the focus call, so that a taller first item pushes the others down. With the
        // heights the card allows for, the items start at 5, 61, 89 and 117.
        y += item->height();
    }

    // Suggestion rows under an address box, the second one highlighted from the keyboard.
    Caption(&sheet, QStringLiteral("地址建议 (mURLList)"), 576, 232);
    QWidget* suggestCard = Card(&sheet, QRect(576, 256, 420, 10 + 3 * 28));
    const char* suggestions[][2] = { { "星澜浏览器官方网站", "http://www.veltrana.example/" },
        { "星空摄影作品集与拍摄技巧", "http://photo.example.com/stars/gallery/2026/index.html" },
        { "星期几计算器", "http://tools.example/weekday" } };
    for (int i = 0; i < 3; ++i) {
        auto* row = new lists::mURLList(suggestCard);
        row->setGeometry(5, 5 + 28 * i, 410, 28);
        row->setCaption(QString::fromUtf8(suggestions[i][0]));
        row->setURL(QString::fromUtf8(suggestions[i][1]));
        if (i == 1)
            row->Shading()->SetOpacity(10);
    }

    // Favourites bars: overflowing with arrows and one item under the pointer, and empty.
    Caption(&sheet, QStringLiteral("收藏栏 (mFavorite)"), 20, 476);
    auto* bar = new lists::mFavorite(&data, &sheet);
    bar->setGeometry(20, 500, 420, 28);
    bar->AddFavorites();
    // The count guards the access to the third item. The highlight takes its position and width
    // from that item's hit area, which exists only after AddFavorites.
    if (bar->ItemCount() > 2) {
        const auto& item = bar->ItemAt(2);
        bar->Highlight()->setGeometry(item.hit->x(), 0, item.hit->width(), 30);
        bar->Highlight()->SetOpacity(70);
    }
    // Same data as the bar above, but 1140 wide instead of 420, so the two differ only in the room
    // they have.
    auto* wide = new lists::mFavorite(&data, &sheet);
    wide->setGeometry(20, 540, 1140, 28);
    wide->AddFavorites();
    shell::BrowsingData none;
    auto* empty = new lists::mFavorite(&none, &sheet);
    empty->setGeometry(20, 580, 400, 28);

    sheet.show();
    // Delivers the events that showing the sheet has queued, so the controls have handled them
    // before the picture is taken.
    QApplication::processEvents();
    const QImage picture = sheet.grab().toImage();
    // Qt picks the format from the file name's ending. The result is kept so that the application
    // path can be reset before it becomes the exit code.
    const bool saved = picture.save(out);
    platform::SetAppPath(QString());
    return saved ? 0 : 1;
}
