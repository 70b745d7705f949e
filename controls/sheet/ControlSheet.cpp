// Draws every skinned control in its states onto one sheet picture, for looking at them side by
// side: push buttons (both sets: normal, hover, pressed, default, disabled), slide switches,
// text boxes, option rows of each kind, drop-down lists and quick-link tiles.
//
//     control_sheet <out.png>

#include "controls/button/mButton.h"
#include "controls/combo/Combo.h"
#include "controls/common/SkinCommon.h"
#include "controls/option/mOptBtn.h"
#include "controls/quicklink/mQuickLink.h"
#include "controls/switch/oCheckBox.h"
#include "controls/textbox/mTextBox.h"
#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/tests/SteppedClock.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

using namespace controls;

namespace {

// Stands in for the default animation clock, so animations move only when Advance is called and
// the sheet does not depend on the machine's speed. As a global it outlives the widgets made in
// main.
imaging::test::SteppedClock g_clock;

// Looks that need the keyboard focus (an open field) are taken while they have it and pasted
// over the finished sheet: only one field of the program can hold the focus at a time.
struct Snapshot
{
    // In sheet coordinates, which holds because the widgets kept are direct children of the sheet.
    QPoint at;
    QPixmap picture;
};
std::vector<Snapshot> g_snapshots;

// Takes the picture at once, after pending events are handled. Call it while the state still
// holds: a later focus change or clock step would alter the widget.
void Keep(QWidget* w)
{
    QCoreApplication::processEvents();
    g_snapshots.push_back({ w->pos(), w->grab() });
}

// Moves the clock on by 3000 and then handles the events this caused, so hover and press fades
// have reached their end values. For a tile's strip that is 70 under the pointer.
void Settle()
{
    g_clock.Advance(3000);
    QCoreApplication::processEvents();
}

// b is the button that changed and held the buttons that are down, so a plain move passes NoButton
// for both. The event goes straight to the widget, without a real pointer.
void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos), b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Enter(QWidget* w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

QLabel* Title(QWidget* sheet, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, sheet);
    l->setFont(InterfaceFont(9));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x7A, 0x8A, 0x9C));
    l->setPalette(pal);
    l->move(x, y);
    l->adjustSize();
    // The sheet is already on screen by now, and a child added to a visible parent stays hidden
    // until shown. The controls below are shown one by one for the same reason.
    l->show();
    return l;
}

// A neutral page picture: a header band, a picture block and lines of text.
QImage PagePicture(QColor accent)
{
    // Twice the size of the 200 x 140 tile in both directions, so it scales down without
    // distortion.
    QImage img(400, 280, QImage::Format_ARGB32);
    img.fill(QColor(0xFA, 0xFB, 0xFD));
    QPainter p(&img);
    p.fillRect(0, 0, 400, 46, accent);
    p.fillRect(24, 14, 90, 18, QColor(255, 255, 255, 200));
    p.fillRect(24, 70, 150, 110, accent.lighter(150));
    for (int i = 0; i < 7; ++i)
        p.fillRect(196, 72 + i * 16, i % 3 == 2 ? 110 : 170, 7, QColor(0xD5, 0xDC, 0xE6));
    // Four lines below the block at y 200, 216, 232 and 248, the last one cut to 200 wide.
    for (int i = 0; i < 4; ++i)
        p.fillRect(24, 200 + i * 16, i == 3 ? 200 : 350, 7, QColor(0xD5, 0xDC, 0xE6));
    return img;
}

mButton* Button(QWidget* sheet, const QString& caption, int x, int y, int w = 88, int h = 32)
{
    auto* b = new mButton(sheet);
    b->setGeometry(x, y, w, h);
    b->SetCaption(caption);
    b->show();
    b->SetEnabled(true);
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    // Off the screen: the real pointer must not hover any control of the sheet.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when QApplication is built, so the variable has to be set before this
    // line. A value the caller has already set is kept.
    QApplication app(argc, argv);
    InitVeltranaResources();
    imaging::RegisterCodecs();
    // Set before the first control is made, so that all of them are drawn under the stepped clock.
    imaging::PngImageClock::SetDefault(&g_clock);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls-sheet.png");

    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    sheet.setPalette(pal);
    sheet.resize(1000, 900);
    // Shown first: a control's first resize rebuilds its face, and the states come after it.
    sheet.show();
    QCoreApplication::processEvents();

    // ---- push buttons ----
    Title(&sheet, QStringLiteral("按钮：常态 · 悬停 · 按下 · 默认 · 禁用"), 20, 14);
    const QString captions[2] = { QStringLiteral("取消"), QStringLiteral("确认") };
    // One row of five buttons for each caption, at y 40 and 86.
    for (int set = 0; set < 2; ++set) {
        const int y = 40 + set * 46;
        Button(&sheet, captions[set], 20, y);
        mButton* hover = Button(&sheet, captions[set], 120, y);
        mButton* pressed = Button(&sheet, captions[set], 220, y);
        mButton* def = Button(&sheet, captions[set], 320, y);
        mButton* off = Button(&sheet, captions[set], 420, y);
        // Lets the new buttons come to rest first, so that hover and press start from the normal
        // look.
        Settle();
        SendMouse(hover, QEvent::MouseMove, { 20, 10 }, Qt::NoButton, Qt::NoButton);
        SendMouse(pressed, QEvent::MouseButtonPress, { 20, 10 }, Qt::LeftButton, Qt::LeftButton);
        off->SetEnabled(false);
        Settle();
        // Turned on after the last Settle, so the pulse starts here and has run for exactly 255 +
        // 765 = 1020 when the picture is taken.
        def->SetDisplayAsDefault(true);
        g_clock.Advance(17 * 15 + 51 * 15); // the pulse at its second look
        // Kept now because each later Settle moves the pulse on; the snapshot replaces the live
        // button on the finished sheet.
        Keep(def);
    }
    Button(&sheet, QStringLiteral("关闭(&C)"), 540, 40);
    Button(&sheet, QStringLiteral("重新载入此页"), 640, 40, 110);
    Button(&sheet, QStringLiteral("修复网络连接并重新载入"), 540, 86, 110, 44);
    Button(&sheet, QStringLiteral("确认"), 660, 86, 120, 40);
    Settle();

    // ---- switches and text boxes ----
    Title(&sheet, QStringLiteral("开关：关 · 开 · 滑动中"), 20, 148);
    auto* offSwitch = new oCheckBox(&sheet);
    offSwitch->move(20, 174);
    offSwitch->show();
    offSwitch->aSetType(false);
    auto* onSwitch = new oCheckBox(&sheet);
    onSwitch->move(100, 174);
    onSwitch->show();
    onSwitch->aSetType(true);
    auto* gliding = new oCheckBox(&sheet);
    gliding->move(180, 174);
    gliding->show();
    gliding->aSetType(false);
    gliding->aCheckBox_Click();
    g_clock.Advance(45);

    Title(&sheet, QStringLiteral("文本框：提示 · 已填 · 编辑中"), 300, 148);
    auto* tip = new mTextBox(&sheet);
    tip->setGeometry(300, 170, 200, 35);
    tip->show();
    tip->SetTipText(QStringLiteral("为快速链接添加名称"));
    auto* filled = new mTextBox(&sheet);
    filled->setGeometry(520, 170, 200, 35);
    filled->show();
    filled->SetTipText(QStringLiteral("必须添加网址"));
    filled->SetText(QStringLiteral("https://www.example.cn/"));
    auto* editing = new mTextBox(&sheet);
    editing->setGeometry(740, 170, 200, 35);
    editing->show();
    editing->SetText(QStringLiteral("新建文件夹"));
    editing->tChangeType(true);
    // A search field further down takes the focus away, so the editing look has to be kept here.
    Keep(editing);

    // ---- option rows ----
    Title(&sheet, QStringLiteral("选项行：命令 · 文本 · 选择（悬停）· 开关"), 20, 224);
    // The kinds 0 to 3 follow the heading: command, text, choice and switch. An empty tip makes a
    // row without a second line of text.
    struct RowSpec
    {
        qint16 kind;
        const char* title;
        const char* tip;
        const char* value;
    } specs[] = {
        { 0, "下载目录", "下载文件默认存放的位置", "打开文件夹" },
        { 1, "主页", "", "https://www.example.cn/" },
        { 2, "默认搜索引擎", "地址栏与搜索框使用的搜索引擎", "百度搜索" },
        { 3, "平滑滚动", "", "开" },
    };
    for (int i = 0; i < 4; ++i) {
        auto* row = new mOptBtn(&sheet);
        // Rows of 69 pixels at y 248, 317, 386 and 455; the last one ends at 524, just above the
        // tiles' heading at 540.
        row->setGeometry(20, 248 + i * 69, 640, 69);
        row->SetaCaption(QString::fromUtf8(specs[i].title));
        row->SetaTipText(QString::fromUtf8(specs[i].tip));
        row->SetaReValue(QString::fromUtf8(specs[i].value));
        row->SetaValue(specs[i].kind);
        row->show();
        // The choice row is the one shown under the pointer, as the heading says.
        if (specs[i].kind == 2)
            Enter(row);
    }
    Settle();

    // ---- drop-down lists ----
    Title(&sheet, QStringLiteral("下拉列表：常态 · 悬停 · 禁用"), 700, 224);
    for (int i = 0; i < 3; ++i) {
        auto* combo = new Combo(&sheet);
        combo->move(700, 250 + i * 44);
        combo->show();
        combo->SetSizeTwips(3600, 440);
        // The three lists differ by index: 0 is at rest, 1 hovered and 2 disabled.
        combo->SetEnabled(i != 2);
        combo->AddItem(QStringLiteral("书签目录"));
        combo->AddItem(QStringLiteral("工作资料"));
        combo->SetText(i == 0 ? QStringLiteral("书签目录") : QStringLiteral("工作资料"));
        if (i == 1)
            Enter(combo);
    }

    // ---- quick-link tiles ----
    Title(&sheet, QStringLiteral("快速链接：空 · 历史 · 已填 · 悬停 · 站内搜索"), 20, 540);
    // Tiles are 200 x 140, so steps of 220 across and 160 down leave gaps of 20 pixels.
    auto tile = [&](int x, int y) {
        auto* t = new mQuickLink(&sheet);
        t->move(x, y);
        t->show();
        return t;
    };
    mQuickLink* empty = tile(20, 566);
    // Neither caption nor address is given, so this tile keeps the unfilled look with the
    // placeholder of its type.
    empty->Setql_Type(QStringLiteral("quicklink"));
    mQuickLink* history = tile(240, 566);
    history->Setql_Type(QStringLiteral("history"));
    mQuickLink* full = tile(460, 566);
    full->Setql_Type(QStringLiteral("quicklink"));
    full->Setql_Caption(QStringLiteral("今日新闻"));
    full->Setql_Url(QStringLiteral("https://news.example.cn/"));
    // Comes after the address: with an empty address zSetPic would show the placeholder instead of
    // this picture.
    full->zSetPic(PagePicture(QColor(0x3A, 0x8E, 0xE6)));
    mQuickLink* hovered = tile(680, 566);
    hovered->Setql_Type(QStringLiteral("quicklink"));
    hovered->Setql_Caption(QStringLiteral("百度一下，你就知道"));
    hovered->Setql_Url(QStringLiteral("https://www.baidu.com/"));
    hovered->zSetPic(PagePicture(QColor(0x2E, 0x9D, 0x62)));
    mQuickLink* searching = tile(20, 726);
    searching->Setql_Type(QStringLiteral("quicklink"));
    searching->Setql_Caption(QStringLiteral("视频"));
    // ShowSearchBox does nothing without a template, so this address must be one that the site
    // table knows. The same goes for the next tile.
    searching->Setql_Url(QStringLiteral("https://www.bilibili.com/"));
    searching->zSetPic(PagePicture(QColor(0xF0, 0x56, 0x4A)));
    mQuickLink* typed = tile(240, 726);
    typed->Setql_Type(QStringLiteral("quicklink"));
    typed->Setql_Caption(QStringLiteral("视频"));
    typed->Setql_Url(QStringLiteral("https://www.bilibili.com/"));
    typed->zSetPic(PagePicture(QColor(0xF0, 0x56, 0x4A)));
    mQuickLink* pressedTile = tile(460, 726);
    pressedTile->Setql_Type(QStringLiteral("quicklink"));
    pressedTile->Setql_Caption(QStringLiteral("按下"));
    pressedTile->Setql_Url(QStringLiteral("https://pressed.example.cn/"));
    pressedTile->zSetPic(PagePicture(QColor(0x7A, 0x8A, 0x9C)));

    Enter(hovered);
    // Runs the hover fades to their end before the search boxes open, so no later step is needed
    // for them.
    Settle();
    searching->ShowSearchBox();
    // Kept before the next box opens, as that takes the focus and the FocusOut of this field
    // closes its box.
    Keep(searching);
    typed->ShowSearchBox();
    // Typing hides the tip, so this tile shows the keyword where the one before shows the hint.
    typed->SearchField()->setText(QStringLiteral("动画"));
    Keep(typed);
    // No release follows, so the pressed shadow is still on when the sheet is taken.
    SendMouse(pressedTile, QEvent::MouseButtonPress, { 50, 50 }, Qt::LeftButton, Qt::LeftButton);
    Settle();

    // Taken after the last Keep; the live sheet comes first and the snapshots are then laid over
    // it.
    QImage shot = sheet.grab().toImage();
    {
        QPainter p(&shot);
        // Each picture lands where its widget stands and covers the look that widget has now.
        for (const Snapshot& s : g_snapshots)
            p.drawPixmap(s.at, s.picture);
    }
    // The format is named, so the file is a PNG whatever ending the path has.
    bool ok = shot.save(out, "PNG");
    // The buttons and switches three times enlarged, to judge their edges pixel by pixel.
    const QImage detail
        = shot.copy(QRect(10, 30, 520, 180)).scaled(1560, 540, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The detail picture goes beside the sheet: out.png gives out-detail.png. It holds a 520 x 180
    // cut at three times the size, 1560 x 540, with no smoothing between pixels.
    QString detailPath = out;
    detailPath.replace(QStringLiteral(".png"), QStringLiteral("-detail.png"));
    // save stands before ok, so the detail is written even when the sheet itself failed. Either
    // failure makes the exit code 1.
    ok = detail.save(detailPath, "PNG") && ok;
    return ok ? 0 : 1;
}
