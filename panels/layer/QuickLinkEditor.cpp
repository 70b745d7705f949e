// The quick-link editor and its pick list of recent pages or bookmarks.

#include "panels/layer/QuickLinkEditor.h"

#include "controls/textbox/mTextBox.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "lists/rows/kHisList.h"
#include "panels/layer/LayerTicker.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/QuickLinkPictures.h"
#include "panels/layer/nMenu.h"
#include "shell/data/BrowsingData.h"

#include <cmath>
#include <functional>

namespace panels {

using imaging::PngImage;

namespace {

// The caption of row 0 when there is nothing to list. Code that must recognise the empty row looks
// at its empty address, not at this text, so a page with the same title still works.
const QString kNone = QStringLiteral("无");
// The limit covers the history list; bookmarks are listed without one.
constexpr int kHistoryRows = 20;
constexpr int kRowLeft = -28;

int CentredIn(int outer, int inner)
{
    // Halves round to the even number: 384 in 1001 gives 308.5 and so 308, while 384 in 1003 gives
    // 309.5 and so 310. An inner size larger than the outer one gives a negative position.
    return int(std::nearbyint(outer / 2.0 - inner / 2.0));
}

QWidget* WhiteBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    // A plain QWidget does not paint its palette's background unless this is set.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::white);
    box->setPalette(pal);
    return box;
}

// A bookmark kept in a folder carries "[folder]" in front of its title and of its address. The
// address without it is the page's real address; the title keeps it, as the user knows it.
QString BookmarkAddress(const QString& title, const QString& url)
{
    if (title.startsWith(QLatin1Char('['))) {
        const int close = title.indexOf(QLatin1Char(']'));
        // The title begins with '[', so a closing bracket is found at 1 or later; -1 means that
        // there is none.
        if (close > 0) {
            const QString tag = title.left(close + 1);
            if (url.startsWith(tag))
                return url.mid(tag.size());
        }
    }
    return url;
}

} // namespace

controls::mTextBox* QuickLinkEditor::TextBox(const QString& name) const
{
    // Null for an unknown name or another kind of control. The callers here use the result
    // unchecked, so the names must match those given in Build.
    return qobject_cast<controls::mTextBox*>(Control(name));
}

bool QuickLinkEditor::QleSliding() const
{
    // The ticker does not exist before Build, hence the null test.
    return m_timQlELst && m_timQlELst->Enabled();
}

std::vector<lists::kHisList*> QuickLinkEditor::QleRows() const
{
    // The pointers are good until the next LoadList, which deletes every row but the first.
    std::vector<lists::kHisList*> rows;
    for (const auto& r : m_qleRows)
        if (r)
            rows.push_back(r);
    return rows;
}

// The editor's tick is a picture, not a button.
void QuickLinkEditor::Enter() { QleOk(); }

void QuickLinkEditor::Wheel(bool up) { QleWheel(up); }

// ---- building --------------------------------------------------------------------------------

void QuickLinkEditor::Build()
{
    PngImage* bj = AdoptLazy(QStringLiteral("Qle_Bj"), pictures::EditorCard);
    connect(bj, &PngImage::FadeTerminated, this, &QuickLinkEditor::QleFade);
    PictureBox* box = NewBox(QStringLiteral("Qle_Pic"), 356, 394);
    box->SetPictureSource([] { return pictures::EditorFace(); });

    for (int i = 0; i < 2; ++i) {
        // Each tab is an invisible shade over half of the 356-pixel box: opacity 0 at rest, 10
        // under the mouse and 20 while pressed. The tab names themselves are not drawn by these
        // controls.
        PngImage* tab = NewImage(box, QStringLiteral("Qle_Cmd(%1)").arg(i), pictures::TabShade(), true);
        tab->setGeometry(i == 0 ? 0 : 178, 146, 178, 43);
        tab->SetOpacity(0);
        tab->SetShadowDepth(0);
        tab->SetShadowOffsetX(0);
        tab->SetShadowOffsetY(0);
        connect(tab, &PngImage::MouseEnter, tab, [tab] { tab->FadeInOut(10); });
        connect(tab, &PngImage::MouseDown, tab, [tab] { tab->FadeInOut(20); });
        connect(tab, &PngImage::MouseUp, tab, [tab] { tab->FadeInOut(0); });
        connect(tab, &PngImage::MouseExit, tab, [tab] { tab->FadeInOut(0); });
        connect(tab, &PngImage::Click, this, [this, i] { QleTab(i); });
    }
    NewImage(box, QStringLiteral("Qle_Line"), pictures::TabPointer())->move(-4, 180);

    QWidget* viewport = Add(WhiteBox(box), QStringLiteral("Qle_LstPic"));
    // The viewport clips and the content moves inside it: scrolling means changing the content's
    // y, which follows m_qleListTop and is 0 at the top and negative further down.
    viewport->setGeometry(0, 188, 356, 206);
    QWidget* content = Add(WhiteBox(viewport), QStringLiteral("Qle_LstScl"));
    content->setGeometry(0, 0, 356, lists::ListRow::kRowHeight);
    auto* row0 = Add(new lists::kHisList(content), QStringLiteral("Qle_List(0)"));
    row0->setGeometry(kRowLeft, 0, 385, lists::ListRow::kRowHeight);
    // Row 0 lives as long as the card. LoadList reuses it, and QleAppendRow takes its parent and
    // geometry, so m_qleRows must not be empty after Build.
    m_qleRows.emplace_back(row0);
    // The ticker moves the list back after it was dragged past an end; QleRowUp starts it, and a
    // new press or a reload stops it.
    m_timQlELst = new LayerTicker(this, Clock(), 15, [this] { QleSlideTick(); });

    struct Field
    {
        const char* name;
        int top;
        const char* tip;
    };
    for (const Field& f : { Field { "Qle_Title", 60, "为快速链接添加名称" }, Field { "Qle_Url", 100, "必须添加网址" } }) {
        auto* text = Add(new controls::mTextBox(box, Clock()), QLatin1String(f.name));
        text->setGeometry(136, f.top, 205, 35);
        text->SetTipText(QString::fromUtf8(f.tip));
    }

    PngImage* ok = NewImage(box, QStringLiteral("Qle_Ok"), pictures::CheckMark(30));
    PngImage* cancel = NewImage(box, QStringLiteral("Qle_Cancel"), pictures::BrownCross(30));
    ok->move(290, 8);
    cancel->move(319, 8);
    ok->SetOpacity(25);
    ok->SetGrayScale(7);
    cancel->SetOpacity(30);
    cancel->SetGrayScale(6);
    for (PngImage* b : { ok, cancel }) {
        b->SetShadowColor(0);
        b->SetShadowOffsetX(-2);
        b->SetShadowOffsetY(-2);
    }
    connect(ok, &PngImage::MouseEnter, ok, [ok] { ok->FadeInOut(45); });
    // The shadow marks the pressed state, so it goes on here and off on release.
    connect(ok, &PngImage::MouseDown, ok, [ok] {
        ok->FadeInOut(45);
        ok->SetShadowEnabled(true);
    });
    connect(ok, &PngImage::MouseUp, ok, [ok] {
        ok->FadeInOut(25);
        ok->SetShadowEnabled(false);
    });
    connect(ok, &PngImage::MouseExit, ok, [ok] { ok->FadeInOut(25); });
    connect(ok, &PngImage::Click, this, [this] { QleOk(); });
    connect(cancel, &PngImage::MouseEnter, cancel, [cancel] { cancel->FadeInOut(50); });
    connect(cancel, &PngImage::MouseDown, cancel, [cancel] {
        cancel->FadeInOut(50);
        cancel->SetShadowEnabled(true);
    });
    connect(cancel, &PngImage::MouseUp, cancel, [cancel] {
        cancel->SetShadowEnabled(false);
        cancel->FadeInOut(30);
    });
    connect(cancel, &PngImage::MouseExit, cancel, [cancel] {
        cancel->SetShadowEnabled(false);
        cancel->FadeInOut(30);
    });
    connect(cancel, &PngImage::Click, this, [this] { QleCancel(); });
    ConnectQleRow(row0);
}

void QuickLinkEditor::ConnectQleRow(lists::kHisList* row)
{
    // Every row gets the same connections, since the list is dragged by its rows. Only the click
    // needs to know which row it was; the drag handlers act on the whole list.
    connect(row, &lists::ListRow::Click, this, [this, row] { QleRowClick(row); });
    connect(row, &lists::ListRow::MouseDown, this, [this](qint16, qint16, float, float y) { QleRowDown(y); });
    connect(row, &lists::ListRow::MouseMove, this, [this](qint16, qint16, float, float y) { QleRowMove(y); });
    connect(row, &lists::ListRow::MouseUp, this, [this](qint16, qint16, float, float) { QleRowUp(); });
}

lists::kHisList* QuickLinkEditor::QleAppendRow()
{
    // A new element takes the place, size and look of element 0 and starts hidden.
    lists::kHisList* first = m_qleRows.front();
    auto* row = new lists::kHisList(first->parentWidget());
    // The number is the count before the row is added: with only row 0 present, the new one
    // becomes "Qle_List(1)", matching its index in m_qleRows.
    row->setObjectName(QStringLiteral("Qle_List(%1)").arg(m_qleRows.size()));
    row->setGeometry(first->geometry());
    // It still lies exactly on row 0 here. LoadList shows it once it has its own place.
    row->setVisible(false);
    ConnectQleRow(row);
    m_qleRows.emplace_back(row);
    return row;
}

// ---- the editor --------------------------------------------------------------------------------

void QuickLinkEditor::Show(const QPixmap& mCutScreenPic, qint16 qIndex, const QString& qTitle, const QString& qUrl)
{
    SetPicture(mCutScreenPic);
    PngImage* bj = Image(QStringLiteral("Qle_Bj"));
    bj->SetOpacity(0);
    // The index is not interpreted here; it goes back to the host with SetNewQl so that the host
    // knows which link was edited.
    m_qleIndex = qIndex;
    // A confirmation left from the last opening would otherwise save the link when this one is
    // cancelled.
    m_qleConfirmed = false;
    TextBox(QStringLiteral("Qle_Url"))->SetText(qUrl);
    TextBox(QStringLiteral("Qle_Title"))->SetText(qTitle);
    Control(QStringLiteral("Qle_Line"))->move(-4, 180);
    // The editor opens on the history tab, so the pointer above and the list are reset together.
    LoadList(true);

    emit Layer().ChangeSize();
    emit Layer().ChangeVisible(true);
    HideAll();
    ShowPrefix(QStringLiteral("Qle_"), { QStringLiteral("Qle_Pic") });
    bj->move(CentredIn(Layer().width(), bj->width()), CentredIn(Layer().height(), bj->height()));
    Control(QStringLiteral("Qle_Pic"))->move(bj->x() + 14, bj->y() + 10);
    bj->FadeInOut(50);
}

void QuickLinkEditor::QleFade(qint32 opacity)
{
    QWidget* box = Control(QStringLiteral("Qle_Pic"));
    if (opacity == 50) {
        FadeTo(QStringLiteral("Qle_Bj"), 100);
        box->setVisible(true);
        TextBox(QStringLiteral("Qle_Title"))->tChangeType(true);
    } else if (opacity == 49) {
        FadeTo(QStringLiteral("Qle_Bj"), 1);
        box->setVisible(false);
    } else if (opacity == 1) {
        // The address is checked only after the layer is hidden, so the host gets SetNewQl or
        // NewQlError when the card is gone. The text boxes are hidden by then but still hold what
        // was typed.
        HideLayer();
        if (m_qleConfirmed)
            QleCheckAddress();
    }
}

void QuickLinkEditor::QleCheckAddress()
{
    const QString address = TextBox(QStringLiteral("Qle_Url"))->Text();
    static const QStringList rejected = { QString(), QStringLiteral("about:blank"),
        QStringLiteral("about:startpage"), QStringLiteral("http://"), QStringLiteral(" ") };
    if (address.isEmpty() || rejected.contains(address)) {
        emit Layer().NewQlError(Layer().Background());
        return;
    }
    controls::mTextBox* title = TextBox(QStringLiteral("Qle_Title"));
    if (title->Text().isEmpty())
        title->SetText(QStringLiteral("未命名"));
    // The title is read from the box again, so a name left empty arrives as "未命名".
    emit Layer().SetNewQl(m_qleIndex, address, title->Text());
}

void QuickLinkEditor::QleOk()
{
    // The closing fade ends on a later tick, so the flag is always set before it does.
    OutsideClick();
    m_qleConfirmed = true;
}

void QuickLinkEditor::QleCancel()
{
    OutsideClick();
    // With the flag down, the end of the fade saves nothing and reports no error. Whichever of
    // QleOk and QleCancel ran last before that moment decides.
    m_qleConfirmed = false;
}

void QuickLinkEditor::QleTab(int index)
{
    if (index == 0) {
        LoadList(true);
        Control(QStringLiteral("Qle_Line"))->move(-4, 180);
    } else if (index == 1) {
        LoadList(false);
        Control(QStringLiteral("Qle_Line"))->move(170, 180);
    }
}

// ---- the pick list ------------------------------------------------------------------------------

void QuickLinkEditor::LoadList(bool lHis)
{
    // Rows are deleted at once, not later, so this must not be called from a signal of one of
    // them: the row would be destroyed while still sending it. Row 0 stays as the pattern for new
    // rows.
    while (m_qleRows.size() > 1) {
        delete m_qleRows.back().data();
        m_qleRows.pop_back();
    }
    lists::kHisList* first = m_qleRows.front();
    first->setCaption(kNone);
    first->setURL(QString());
    QWidget* content = Control(QStringLiteral("Qle_LstScl"));
    content->resize(content->width(), first->height());
    // A drag or slide in progress refers to the old list's height, so both are ended and the new
    // list starts at its top.
    m_qleDragging = false;
    m_qleListTarget = 0;
    m_timQlELst->SetEnabled(false);
    m_qleListTop = 0;
    content->move(content->x(), 0);

    // Row 0 is taken by the first entry, whatever that entry's title is.
    bool firstTaken = false;
    const auto put = [&](const QString& title, const QString& url) {
        // The first entry fills row 0 and later ones append. If no entry comes, row 0 keeps "无"
        // and its empty address.
        lists::kHisList* row = firstTaken ? QleAppendRow() : first;
        firstTaken = true;
        row->setCaption(title);
        row->setURL(url);
    };

    const shell::BrowsingData* data = m_data;
    if (data && lHis) {
        const shell::PairedList* sections[] = { &data->HisToday(), &data->HisYesterday(),
            &data->HisBefore() };
        bool full = false;
        for (int s = 0; s < 3 && !full; ++s) {
            const shell::PairedList& list = *sections[s];
            // Sections run from today to the oldest, and each is read from its last entry to its
            // first.
            for (int i = list.Count() - 1; i >= 0; --i) {
                const QString title = list.Name(i);
                const QString url = list.Url(i);
                // Today's entries need an address and may lack a title; the older sections are
                // filtered by title instead. A listed row without an address ignores clicks.
                if (s == 0 ? url.isEmpty() : title.isEmpty())
                    continue;
                // The test comes before adding: with 20 rows filled, the next usable entry sets
                // `full`, which ends the outer loop as well.
                if (int(m_qleRows.size()) >= kHistoryRows && firstTaken) {
                    full = true;
                    break;
                }
                put(title, url);
            }
        }
    } else if (data) {
        const shell::PairedList& fav = data->Fav();
        for (int i = 0; i < fav.Count(); ++i) {
            // The row shows the title with its folder tag but carries the address without it.
            const QString url = BookmarkAddress(fav.Name(i), fav.Url(i));
            if (url.isEmpty())
                continue;
            put(fav.Name(i), url);
        }
    }

    const int inner = content->width() + 31;
    for (size_t i = 1; i < m_qleRows.size(); ++i) {
        lists::kHisList* before = m_qleRows[i - 1];
        lists::kHisList* row = m_qleRows[i];
        // Each row goes directly below the one before, so they have to be placed in order. Row 0
        // is already at the top.
        row->move(row->x(), before->y() + before->height());
        row->setVisible(true);
        row->resize(inner, row->height());
    }
    lists::kHisList* last = m_qleRows.back();
    // The content ends exactly at the last row; QleRowUp takes this height to tell how far the
    // list may scroll.
    content->resize(content->width(), last->y() + last->height());
}

void QuickLinkEditor::QleRowClick(lists::kHisList* row)
{
    // m_qleDragMoved outlasts the release, so a click that ends a drag does not pick the row under
    // the mouse.
    if (row->URL().isEmpty() || m_qleDragMoved)
        return;
    // Picking only fills the two boxes, replacing what was typed; nothing is saved until the tick
    // is pressed.
    TextBox(QStringLiteral("Qle_Title"))->SetText(row->Caption());
    TextBox(QStringLiteral("Qle_Url"))->SetText(row->URL());
}

void QuickLinkEditor::QleRowDown(float y)
{
    m_qleDragging = true;
    m_qleDragMoved = false;
    // Pressing during a slide catches the list where it is, as m_qleListTop holds its current
    // position.
    m_timQlELst->SetEnabled(false);
    m_qleDragY = qint16(std::nearbyint(y));
}

void QuickLinkEditor::QleRowMove(float y)
{
    if (!m_qleDragging)
        return;
    const double dy = double(y) - m_qleDragY;
    // The press point is not updated between moves. This relies on y being measured within the
    // row: the row moves along with the content, so the difference is just the step still to be
    // made. The position is kept as a double so that fractions of a pixel add up.
    m_qleListTop += dy;
    QWidget* content = Control(QStringLiteral("Qle_LstScl"));
    content->move(content->x(), int(std::nearbyint(m_qleListTop)));
    // Movement under one pixel still counts as a click.
    if (dy >= 1 || dy <= -1)
        m_qleDragMoved = true;
}

void QuickLinkEditor::QleRowUp()
{
    if (!m_qleDragging)
        return;
    QWidget* content = Control(QStringLiteral("Qle_LstScl"));
    const double h = content->height();
    const double t = m_qleListTop;
    const double v = Control(QStringLiteral("Qle_LstPic"))->height();
    // During the drag the list may pass either end; here it gets a target to slide back to. In the
    // 206-pixel viewport, a 500-pixel list at -350 ends at 150, so its target is 206 - 500 = -294.
    // One at 30 returns to 0, as does any list shorter than the viewport. Within the limits it
    // stays where it was dropped.
    if (h < v || t > 0) {
        m_qleListTarget = 0;
        m_timQlELst->Restart();
    } else if (t + h < v) {
        m_qleListTarget = qint32(std::nearbyint(v - h));
        m_timQlELst->Restart();
    }
    m_qleDragging = false;
}

void QuickLinkEditor::QleSlideTick()
{
    // Each tick covers a third of the remaining way: from -350 to -294 the first step is about
    // 18.7, the next about 12.4. Once a step rounds to 0, at most 1.5 pixels are left and the list
    // jumps to the target, which it would otherwise only approach.
    const double step = (m_qleListTarget - m_qleListTop) / 3.0;
    m_qleListTop += step;
    if (std::nearbyint(step) == 0) {
        m_qleListTop = m_qleListTarget;
        m_timQlELst->SetEnabled(false);
    }
    QWidget* content = Control(QStringLiteral("Qle_LstScl"));
    content->move(content->x(), int(std::nearbyint(m_qleListTop)));
}

void QuickLinkEditor::QleWheel(bool up)
{
    // One notch is a 15-pixel drag on the first row.
    const float y = up ? 15.f : -15.f;
    // Using the drag handlers gives the wheel the same limits as a drag. A notch up at the top
    // moves the list to 15, and the release then sends it back to 0; a notch down in a long list
    // leaves it at -15.
    QleRowDown(0.f);
    QleRowMove(y);
    QleRowUp();
}

// ---- the layer's members for this card

void nMenu::aShowQLEdit(const QPixmap& mCutScreenPic, qint16 qIndex, const QString& qTitle, const QString& qUrl)
{
    QlEditor().Show(mCutScreenPic, qIndex, qTitle, qUrl);
}

// This refills the list alone; the pointer under the tabs stays where it is, unlike in QleTab.
void nMenu::LoadList(bool lHis) { QlEditor().LoadList(lHis); }

} // namespace panels
