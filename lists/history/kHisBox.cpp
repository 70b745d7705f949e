/*
 * Turns one scroll offset, m_top, into the positions of rows, headers and the timeline. DoLoadlist
 * fills the sections, stacks them from offset 0 and binds rows to entries. Later movement goes
 * through MoveStep, which changes m_top, sets the headers and ends in PlaceRows. A press on a row,
 * a wheel step and a timer tick share the sequence DragStart, MoveStep, Release, and Release picks
 * the target the next tick glides towards. A row widget stands for a section and a row number only
 * while it is bound, so widgets can be reused.
 */
#include "lists/history/kHisBox.h"

#include "controls/timer/mTimer.h"
#include "imaging/control/PngImage.h"
#include "lists/common/ListLook.h"
#include "lists/rows/kHisList.h"
#include "shell/data/BrowsingData.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

namespace lists {

namespace {

const QString NoHistory = QStringLiteral("无历史记录");
constexpr int kTimelineLength = 1800; // three 600-px pieces of the dashed background
constexpr int kTimelineX = 26;

// The canvas: white, with the dashed timeline background running down from its top.
class HisCanvas : public QWidget
{
public:
    explicit HisCanvas(QWidget* parent)
        : QWidget(parent)
        , m_line(pictures::TimelineBackground(kTimelineLength))
    {
        // With this attribute Qt does not clear the background first, so paintEvent has to cover
        // the exposed area itself; its white fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void SetTop(qint32 top)
    {
        if (top != m_top) {
            m_top = top;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), Qt::white);
        p.drawImage(kTimelineX, m_top, m_line);
    }

private:
    QImage m_line;
    qint32 m_top = 0;
};

// Headers lie above the canvas, so each fills itself with white to keep the rows passing beneath
// from showing through. The height chosen here is the one that stacking and pinning count with.
QWidget* MakeHeader(QWidget* parent, const QString& word, bool today)
{
    auto* header = new QWidget(parent);
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, Qt::white);
    header->setPalette(p);
    header->resize(249, today ? kHisBox::kTodayHeaderHeight : kHisBox::kHeaderHeight);
    auto* ring = MakePicture(header, today ? pictures::Ring(26, 4.0) : pictures::Ring(17, 3.0), 100, false);
    if (today)
        ring->setGeometry(15, 0, 26, 26);
    else
        ring->setGeometry(18, 2, 17, 17);
    auto* label = MakeLabel(header, word, InterfaceFont(today ? 12 : 9), QColor(0, 153, 102));
    label->move(today ? 48 : 45, 2);
    label->setObjectName(QStringLiteral("word"));
    return header;
}

} // namespace

kHisBox::kHisBox(QWidget* parent)
    : QWidget(parent)
    , m_timer(std::make_unique<controls::mTimer>())
{
    m_timer->setAsynExecute(true);
    m_timer->setInterval(kGlideIntervalMs);
    m_timer->setEnabled(false);
    connect(m_timer.get(), &controls::mTimer::RaiseTimer, this, [this] { TimMoveBack_Timer(); });

    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // Canvas and headers have to exist before the two calls below, which move the headers and
    // reach PlaceRows, where rows are created as children of the canvas. The resize comes before
    // them because PlaceRows chooses rows by the box's height.
    m_canvas = new HisCanvas(this);
    BuildHeaders();
    resize(kWidth, 381);
    doHisListBoxResize();
    doHisListBoxHeightResize();
}

// Defaulted here rather than in the header, where mTimer is only forward declared: unique_ptr
// needs the complete type to delete it.
kHisBox::~kHisBox() = default;

void kHisBox::BuildHeaders()
{
    m_sections[Today].header = MakeHeader(this, QStringLiteral("今天"), true);
    m_sections[Yesterday].header = MakeHeader(this, QStringLiteral("昨天"), false);
    m_sections[Before].header = MakeHeader(this, QStringLiteral("更早"), false);
    // Parked below the box until the first load places them.
    m_sections[Today].header->move(0, 9999);
    m_sections[Yesterday].header->move(0, 999);
    m_sections[Before].header->move(0, 999);
    // Headers above the canvas; earlier above yesterday above today.
    m_sections[Today].header->raise();
    m_sections[Yesterday].header->raise();
    m_sections[Before].header->raise();
    m_sections[Today].listTop = kTodayListTop;
}

QString kHisBox::SectionWord(Section s)
{
    switch (s) {
    case Today:
        return QStringLiteral("today");
    case Yesterday:
        return QStringLiteral("yesterday");
    case Before:
        return QStringLiteral("before");
    }
    return QString();
}

// An empty section counts as one row, which gives its placeholder a place and 28 px in the
// stacking.
int kHisBox::RowCount(Section s) const
{
    return qMax(1, EntryCount(s));
}

// Entries are held oldest first and shown newest first, so the index is mirrored: with 10 entries,
// row 2 is entry 10 - 1 - 2 = 7.
int kHisBox::EntryIndexOfRow(Section s, int k) const
{
    const int n = EntryCount(s);
    if (k < 0 || k >= n)
        return -1;
    return n - 1 - k;
}

// ---- loading ----------------------------------------------------------------------------

void kHisBox::ClearHisList()
{
    m_sections[Today].header->move(0, 0);
    // The stacking that follows gives the headers canvas coordinates as their box positions, and
    // the two agree only at offset 0.
    m_top = 0;
    m_sections[Today].titles.clear();
    m_sections[Today].urls.clear();
    if (m_firstLoad) {
        for (Section s : { Yesterday, Before }) {
            m_sections[s].titles.clear();
            m_sections[s].urls.clear();
        }
    }
}

void kHisBox::LoadSection(Section s)
{
    // Without data the section stays as ClearHisList left it.
    if (!m_data)
        return;
    const shell::PairedList& list = s == Today ? m_data->HisToday()
        : s == Yesterday                       ? m_data->HisYesterday()
                                               : m_data->HisBefore();
    // Shared copies: the section keeps the entries as they were when it was loaded, so that each
    // row goes on naming the entry it shows.
    m_sections[s].titles = list.Names();
    m_sections[s].urls = list.Urls();
}

void kHisBox::DoLoadlist()
{
    ClearHisList();
    LoadSection(Today);
    if (m_firstLoad) {
        LoadSection(Yesterday);
        LoadSection(Before);
        // A section is shown when it holds entries, whatever their titles say.
        for (Section s : { Yesterday, Before }) {
            m_sections[s].shown = EntryCount(s) > 0;
            m_sections[s].header->setVisible(m_sections[s].shown);
        }
    }
    m_sections[Today].header->show();
    doHisListBoxResize();
    doHisListBoxHeightResize();
    // Needs the stacking just done, since ListBottom reads listTop. An earlier section without
    // entries still adds its header and one row. Taking at least the box's height keeps height() -
    // m_height, the lower resting place in Release, from being positive for a short list.
    m_height = qMax(ListBottom(Before), height());
    m_firstLoad = false;
    doHisListBoxHeightResize();
    OpenAnmi();
    // Rows built before show the entries of the earlier load: bind them again.
    for (const Bound& b : m_active)
        BindRow(b.row, b.section, b.k);
    PlaceRows();
}

void kHisBox::doHisListBoxResize()
{
    if (width() != kWidth)
        resize(kWidth, height());
}

// With 3 entries today and 10 yesterday, today's list ends at 26 + 3 * 28 = 110 and yesterday's
// starts at 132. Then a is 22 + 280 = 302, so the earlier header goes to 412 and its list to 434.
// A hidden yesterday adds 0.
void kHisBox::doHisListBoxHeightResize()
{
    const qint32 todayBottom = ListBottom(Today);
    m_sections[Yesterday].header->move(0, todayBottom);
    m_sections[Yesterday].listTop = todayBottom + kHeaderHeight;
    const qint32 a = m_sections[Yesterday].shown ? kHeaderHeight + RowCount(Yesterday) * kRowHeight : 0;
    m_sections[Before].header->move(0, todayBottom + a);
    m_sections[Before].listTop = todayBottom + a + kHeaderHeight;
    PlaceRows();
}

void kHisBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // May resize the box from within its own resize event; the width check in the callee ends the
    // recursion.
    doHisListBoxResize();
    // The canvas widget is only as large as the box. Scrolling moves the rows and the timeline
    // inside it, not the widget.
    m_canvas->setGeometry(0, 0, width(), height());
    PlaceRows();
}

// ---- rows -------------------------------------------------------------------------------

kHisList* kHisBox::RowWidget(Section s, int k) const
{
    for (const Bound& b : m_active)
        if (b.section == s && b.k == k)
            return b.row;
    return nullptr;
}

// The result points into m_active and is valid only until PlaceRows adds or removes an element.
const kHisBox::Bound* kHisBox::Find(const kHisList* row) const
{
    for (const Bound& b : m_active)
        if (b.row == row)
            return &b;
    return nullptr;
}

// Signals are connected once, when the widget is created. The handlers capture the widget, not a
// section or row number, so they stay right after reuse; RowClick looks up the current binding.
kHisList* kHisBox::TakeRow()
{
    if (!m_spare.empty()) {
        kHisList* row = m_spare.back();
        m_spare.pop_back();
        return row;
    }
    auto* row = new kHisList(m_canvas);
    row->resize(kWidth, kRowHeight);
    connect(row, &kHisList::MouseDown, this,
        [this, row](qint16, qint16, float, float y) { RowMouseDown(row, y); });
    connect(row, &kHisList::MouseMove, this, [this](qint16, qint16, float, float y) { MoveStep(y); });
    // Release moves the canvas once more and runs PlaceRows, so m_pressed is cleared only
    // afterwards; a row out of view is let go by a later pass.
    connect(row, &kHisList::MouseUp, this, [this](qint16, qint16, float, float y) {
        Release(y);
        m_pressed = nullptr;
    });
    connect(row, &kHisList::Click, this, [this, row] { RowClick(row); });
    return row;
}

void kHisBox::BindRow(kHisList* row, Section s, int k)
{
    const int entry = EntryIndexOfRow(s, k);
    if (entry >= 0) {
        row->setCaption(m_sections[s].titles.at(entry));
        // The index comes from the number of titles; value() gives an empty string if the address
        // list is shorter, where at() would assert.
        row->setURL(m_sections[s].urls.value(entry));
    } else {
        row->setCaption(s == Today ? NoHistory : QString());
        row->setURL(QString());
    }
}

void kHisBox::PlaceRows()
{
    // The rows that show in the box: for each shown section, the range of k whose row meets
    // 0..height. The row under a held button stays, wherever it has gone, so that its press
    // keeps its input.
    struct Want
    {
        Section s;
        int first;
        int last;
    };
    std::vector<Want> wants;
    const qint32 sh = height();
    for (Section s : { Today, Yesterday, Before }) {
        if (s != Today && !m_sections[s].shown)
            continue;
        const qint32 top = m_top + m_sections[s].listTop;
        const int rows = RowCount(s);
        const qint64 firstPx = qint64(0) - top;
        // Rows wholly above the box are skipped. With m_top at -2000 and the list at 26, top is
        // -1974, so first is 1974 / 28 = 70, and in a box of 381 px last is 2354 / 28 = 84.
        int first = int(qMax<qint64>(0, firstPx >= 0 ? firstPx / kRowHeight : 0));
        int last = int(qMin<qint64>(rows - 1, (qint64(sh) - 1 - top) / kRowHeight));
        // Integer division rounds towards zero, so a list starting just below the box would seem
        // to show row 0: for top 390 and height 381, -10 / 28 is 0. The sign has to be tested
        // separately.
        if (qint64(sh) - 1 - top < 0)
            continue;
        // A section scrolled off the top gives first > last and wants no rows.
        if (first <= last)
            wants.push_back({ s, first, last });
    }
    auto wanted = [&wants](Section s, int k) {
        for (const Want& w : wants)
            if (w.s == s && k >= w.first && k <= w.last)
                return true;
        return false;
    };
    // Release what no longer shows.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (!wanted(it->section, it->k) && it->row != m_pressed) {
            it->row->hide();
            m_spare.push_back(it->row);
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    // Bind what is missing.
    for (const Want& w : wants) {
        // Rows already bound keep their contents, which is why DoLoadlist has to bind them again
        // after a load.
        for (int k = w.first; k <= w.last; ++k) {
            if (RowWidget(w.s, k))
                continue;
            kHisList* row = TakeRow();
            BindRow(row, w.s, k);
            m_active.push_back({ row, w.s, k });
        }
    }
    for (const Bound& b : m_active) {
        b.row->move(0, m_top + m_sections[b.section].listTop + b.k * kRowHeight);
        if (!b.row->isVisible())
            b.row->show();
    }
    // The constructor makes m_canvas a HisCanvas, a type local to this source file that the header
    // cannot name.
    static_cast<HisCanvas*>(m_canvas)->SetTop(m_top);
}

void kHisBox::RowMouseDown(const kHisList* row, float y)
{
    m_pressed = row;
    DragStart(y);
}

void kHisBox::RowClick(const kHisList* row)
{
    if (m_downTop != m_top)
        return; // the canvas moved since the press: that was a drag
    const Bound* b = Find(row);
    if (!b)
        return;
    const int entry = EntryIndexOfRow(b->section, b->k);
    if (entry < 0)
        return; // the empty row of a section names no entry
    Q_EMIT ListClick(SectionWord(b->section), entry);
}

// ---- drag and glide ---------------------------------------------------------------------

void kHisBox::DragStart(float y)
{
    // RowClick compares this with m_top to tell a click from a drag. The timer is stopped so that
    // a glide does not move the canvas under the hand.
    m_downTop = m_top;
    m_timer->setEnabled(false);
    m_downY = qint32(RoundHalfEven(y));
    m_dragging = true;
}

void kHisBox::MoveStep(float y)
{
    // Moves without a press before them are ignored.
    if (!m_dragging)
        return;
    // For a dragged row, y is measured in the row, which follows the pointer. After a step the
    // pointer is back near m_downY, so d is the movement since the last step and m_downY stays
    // unchanged: press at 10, move to 110, and d is 100; the release then reads 10 and d is 0.
    const qint32 d = qint32(RoundHalfEven(double(y) - m_downY));
    // 1-2
    m_top += d;
    // Three more steps of the same size, so a release without further movement leaves the target
    // at m_top.
    m_flingTop = qint32(RoundHalfEven(double(m_top) + 3.0 * d));
    const qint32 t = m_top;

    // 3. Today's header: pinned, unless the end of today's list has come up into it.
    QWidget* today = m_sections[Today].header;
    {
        const qint32 l = ListBottom(Today);
        const qint32 h = today->height();
        if (t < 0 && t < h - l)
            today->move(0, today->y() + d);
        else if (t > 0)
            today->move(0, t);
        else
            today->move(0, 0);
    }
    // 4. Yesterday's header: pinned until the earlier header reaches into it.
    QWidget* yesterday = m_sections[Yesterday].header;
    QWidget* before = m_sections[Before].header;
    {
        const qint32 h = yesterday->height();
        const qint32 y0 = m_sections[Yesterday].listTop;
        // before->y() is still the position from the previous step, as the earlier header moves
        // only in part 5. With that header at 412 and steps of -10, it reaches 22 at top -390, and
        // yesterday's header starts moving at -400.
        if (t < h - y0 && before->y() > h)
            yesterday->move(0, 0);
        else if (t > h - y0)
            yesterday->move(0, t + ListBottom(Today));
        else
            yesterday->move(0, yesterday->y() + d);
    }
    // 5. Earlier header.
    {
        const qint32 h = before->height();
        const qint32 b0 = m_sections[Before].listTop;
        if (t < h - b0) {
            before->move(0, 0);
        } else {
            // The earlier header's unpinned canvas position is the end of whichever section is
            // shown above it.
            const qint32 a = m_sections[Yesterday].shown ? ListBottom(Yesterday) : ListBottom(Today);
            if (t > h - b0)
                before->move(0, a + t);
            else
                before->move(0, before->y() + d);
        }
    }
    // 6
    PlaceRows();
}

// Applies y as one more step before choosing the target, so MoveStep(y) followed by Release(y)
// moves the canvas twice. Past either end the target is that end; otherwise it is the fling
// position, which may lie outside the bounds, but each tick releases again and chooses anew.
void kHisBox::Release(float y)
{
    MoveStep(y);
    m_dragging = false;
    const qint32 sh = height();
    if (m_top > 0)
        m_targetTop = 0;
    else if (m_top < 0 && m_top + m_height < sh)
        m_targetTop = sh - m_height;
    else
        m_targetTop = m_flingTop;
    m_timer->setEnabled(false);
    m_timer->setEnabled(true);
}

void kHisBox::TimMoveBack_Timer()
{
    // An eighth of the distance, applied by both MoveStep and Release, covers about a quarter per
    // tick. From 100 towards 0, 12.5 rounds to the even 12 and the canvas goes to 76.
    const qint32 a = qint32(RoundHalfEven(double(qint32(RoundHalfEven(double(m_top) - m_targetTop))) / 8.0));
    DragStart(0);
    MoveStep(float(-a));
    Release(float(-a));
    // Release has just switched the timer on again, so stopping has to come after it. A distance
    // of 4 px gives 0.5, which rounds to 0, so the glide can rest up to 4 px from its target.
    if (a == 0) {
        m_timer->setEnabled(false);
        m_dragging = false;
    }
}

// The 15 px are applied twice, giving 30 at once. Downwards from 0 the canvas goes to -30 with the
// target at -30 - 45 = -75, and the glide then runs through -42 and -46 to -48.
void kHisBox::iSetScroll(bool iScrollUp)
{
    const float y = iScrollUp ? 15.0f : -15.0f;
    DragStart(0);
    MoveStep(y);
    Release(y);
}

} // namespace lists
