/*
 * Shows one download as a row with a name, a progress fill, a speed text and buttons. Button
 * clicks update m_record first and then emit a signal for the owner; worker reports enter through
 * SetDwnMessage, which lets the record judge them and redraws the row from the result. The row
 * fixes its own size: focus switches m_itemHeight, doHisListResize applies it, and ResizeMe tells
 * the host. Hover, focus and press looks are opacity fades on m_shading and on the buttons.
 */
#include "lists/download/jDwnList.h"

#include "imaging/control/PngImage.h"
#include "imaging/control/PngImagePropertyBag.h"
#include "lists/common/ListLook.h"

#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

namespace lists {

namespace {

// These captions are both the first texts of a new row and the defaults in ReadProperties and
// WriteProperties, so the two methods must go on using the same ones.
const QString kRowCaption = QStringLiteral("下载名");
const QString kRowUrl = QStringLiteral("URL");

imaging::PngImage* MakeButton(QWidget* parent, const QImage& glyph, int opacity)
{
    auto* button = MakePicture(parent, glyph, opacity, false);
    // MakePicture turns automatic sizing off, so the button has to be given its glyph's size here.
    button->resize(glyph.size());
    // This only sets up the shadow's look; the press and release handlers in ConnectButton switch
    // it on and off.
    button->SetShadowColor(0);
    button->SetShadowDepth(4);
    button->SetShadowOffsetX(-4);
    button->SetShadowOffsetY(-4);
    button->SetShadowOpacity(100);
    return button;
}

// A button hidden under the pointer (its own click hides it) comes back at rest: its fade stops
// with the hiding, so it would otherwise keep the opacity it had reached.
void Park(imaging::PngImage* button)
{
    button->hide();
    button->SetShadowEnabled(false);
    // 30 is also the opacity that ConnectButton fades to when the pointer leaves, so a button
    // shown again matches one at rest.
    button->SetOpacity(30);
}

// The file name: a name longer than its place ends in an ellipsis rather than in half a glyph;
// the label keeps the whole name as its text (and tooltip).
class FileNameLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Drawn in red after the name (which gives way to it): the word of a failed download.
    void SetNote(const QString& note)
    {
        // Reports set the same note again and again, so an unchanged one causes no repaint.
        if (note == m_note)
            return;
        m_note = note;
        update();
    }
    QString Note() const { return m_note; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        // The note's width plus a gap of 8 px is taken from the name's room. In a label 200 px
        // wide, a 48 px note leaves the name 144 px.
        const int noteWidth = m_note.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_note) + 8;
        const int room = qMax(0, width() - noteWidth);
        // The cut is made in the middle, so the start of the name and its extension stay readable.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (!m_note.isEmpty()) {
            // The note follows the drawn name instead of sitting at the right edge: a 100 px name
            // puts it at x = 108. A name that fills its 144 px puts it at 152, where its 48 px
            // just fit into 200.
            const int x = shown.isEmpty() ? 0 : fontMetrics().horizontalAdvance(shown) + 8;
            p.setPen(QColor(204, 51, 38));
            p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_note);
        }
    }

private:
    QString m_note;
};

const QString FailedNote = QStringLiteral("下载失败");

} // namespace

jDwnList::jDwnList(QWidget* parent)
    : QWidget(parent)
{
    MakePixelContainer(this);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    const QFont font = InterfaceFont(9);
    // Created from the bottom of the stacking order up.
    m_shading = MakePicture(this, pictures::Solid(8, 8, QColor(0, 0, 0, 64)), 0, true);
    // The small picture is stretched, so resizing the control is enough to show progress.
    m_fill = MakePicture(this, pictures::Solid(8, 8, QColor(134, 186, 135)), 40, true);
    // Starts 2 px left of the row and is 2 px wide, so nothing of it shows before the first
    // progress.
    m_fill->setGeometry(-2, 0, 2, 60);
    m_title = new FileNameLabel(this);
    m_title->setFont(font);
    m_title->setAttribute(Qt::WA_TranslucentBackground);
    SetLabelColour(m_title, ButtonTextColour());
    SetLabelText(m_title, kRowCaption);
    // This x is kept by the layout, which also uses it as the margin on both sides when it sets
    // the name's width.
    m_title->move(32, 0);
    m_url = MakeLabel(this, kRowUrl, font, AddressGrey());
    m_url->move(40, 60); // holds the address; below both heights, never seen
    m_speed = MakeLabel(this, QString(), font, QColor(128, 128, 128));
    // An empty picture over the whole row that catches the pointer. It lies above the texts but
    // below the buttons created next, so the buttons still get their own clicks.
    m_hit = MakePicture(this, QImage(), 100, true);
    m_close = MakeButton(this, pictures::DeleteGlyph(), 30);
    m_start = MakeButton(this, pictures::StartGlyph(), 30);
    m_stop = MakeButton(this, pictures::PauseGlyph(), 30);
    // Start, pause and finished pictures share the place at the left edge, so just the start
    // button is visible at first.
    m_stop->hide();
    m_finish = MakePicture(this, pictures::FinishedGlyph(), 70, false);
    m_finish->resize(30, 30);
    m_finish->hide();
    m_line = new QWidget(this);
    m_line->setAutoFillBackground(true);
    QPalette lp = m_line->palette();
    lp.setColor(QPalette::Window, QColor(245, 245, 245));
    m_line->setPalette(lp);
    // The line is created last and lies on top, so without this it would keep the pointer from
    // m_hit along the bottom pixel row.
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_hit, &imaging::PngImage::MouseEnter, this, [this] { HoverIn(); });
    connect(m_hit, &imaging::PngImage::MouseExit, this, [this] { HoverOut(); });
    // m_hit covers the row from its top left corner, so its coordinates can be passed on unchanged
    // as the row's own.
    connect(m_hit, &imaging::PngImage::MouseDown, this,
        [this](qint16 b, qint16 s, float x, float y) { Q_EMIT MouseDown(b, s, x, y); });
    connect(m_hit, &imaging::PngImage::MouseMove, this,
        [this](qint16 b, qint16 s, float x, float y) { Q_EMIT MouseMove(b, s, x, y); });
    connect(m_hit, &imaging::PngImage::MouseUp, this,
        [this](qint16 b, qint16 s, float x, float y) { Q_EMIT MouseUp(b, s, x, y); });
    connect(m_hit, &imaging::PngImage::Click, this, [this](qint16) { Q_EMIT Click(); });

    ConnectButton(m_start, true);
    ConnectButton(m_stop, false);
    ConnectButton(m_close, true);
    connect(m_start, &imaging::PngImage::Click, this, [this](qint16) { DoStartDwn(); });
    connect(m_stop, &imaging::PngImage::Click, this, [this](qint16) { DoPausedDwn(); });
    connect(m_close, &imaging::PngImage::Click, this, [this](qint16) { DoDeleteDwn(); });

    doHisListResize();
}

void jDwnList::ConnectButton(imaging::PngImage* button, bool pressLook)
{
    // The buttons lighten while the pointer is on them and keep the row's hover look; the start
    // and delete buttons also run that look on a press, the pause button only its shadow.
    auto over = [this, button] {
        // The buttons are siblings of m_hit, so moving onto one takes the pointer off m_hit and
        // fades the row; the button therefore asks for the hover look itself.
        HoverIn();
        button->FadeInOut(50);
    };
    auto away = [this, button] {
        HoverOut();
        button->FadeInOut(30);
    };
    connect(button, &imaging::PngImage::MouseEnter, this, over);
    connect(button, &imaging::PngImage::MouseExit, this, away);
    // The handlers capture `over` and `away` by value, because they are called long after this
    // method has returned.
    connect(button, &imaging::PngImage::MouseDown, this, [button, over, pressLook] {
        if (pressLook)
            over();
        button->SetShadowEnabled(true);
    });
    connect(button, &imaging::PngImage::MouseUp, this, [button, away, pressLook] {
        // After a release the start and delete buttons go back to rest even if the pointer is
        // still on them, until it enters again.
        if (pressLook)
            away();
        button->SetShadowEnabled(false);
    });
}

void jDwnList::HoverIn()
{
    m_shading->FadeInOut(30);
}

void jDwnList::HoverOut()
{
    // A focused row falls back to its faint focus shading instead of losing it altogether.
    m_shading->FadeInOut(m_hasFocus ? 15 : 0);
}

// ---- layout -----------------------------------------------------------------------------

void jDwnList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    doHisListResize();
}

void jDwnList::doHisListResize()
{
    // The resize below can call resizeEvent and so this method again. The flag ends that inner
    // call at once, and the outer one finishes the layout with the new size.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // The item keeps its own size whatever the host gives it.
    if (size() != QSize(kWidth, m_itemHeight))
        resize(kWidth, m_itemHeight);
    m_line->setGeometry(0, m_itemHeight - 1, kWidth, 1);
    m_hit->setGeometry(0, 0, kWidth, m_itemHeight);
    m_shading->setGeometry(0, 0, kWidth, m_itemHeight);
    // Centres on y = 14 whatever the row's height, so nothing jumps when focus makes the row
    // taller. A height of 30 gives -1, and a height of 17 gives 5.5, rounded to 6.
    const auto centred = [](int h) { return int(RoundHalfEven(14.0 - h / 2.0)); };
    m_title->setGeometry(
        m_title->x(), centred(m_title->height()), width() - 2 * m_title->x(), m_title->height());
    m_close->move(kWidth - m_close->width(), centred(m_close->height()) + 2);
    // Has to follow the title's setGeometry, since it reads the title's new y.
    m_speed->move(m_title->x() + 2, m_title->y() + 25);
    m_finish->move(0, centred(m_finish->height()) + 1);
    m_start->move(0, centred(m_start->height()) + 1);
    m_stop->move(0, centred(m_stop->height()));
    m_inLayout = false;
}

void jDwnList::SetFillPercent(double percent)
{
    const double p = qBound(0.0, percent, 100.0);
    // The 4 extra pixels make up for the start at x = -2. In a row 300 px wide, 50 per cent gives
    // a width of 152, which ends at x = 150, and 100 per cent gives 304, which ends 2 px past the
    // right edge.
    m_fill->resize(int(RoundHalfEven(p / 100.0 * (width() + 4))), m_fill->height());
}

void jDwnList::SetFillFailed(bool failed)
{
    // Avoids building and loading a new picture for each report while the colour stays the same.
    if (failed == m_fillFailed)
        return;
    m_fillFailed = failed;
    m_fill->LoadImage_FromStdPicture(
        pictures::Solid(8, 8, failed ? QColor(222, 120, 110) : QColor(134, 186, 135)));
}

void jDwnList::SendPixNum(qint32 LngPix)
{
    // Carries the percentage of a download moved from another item.
    m_record.SetPercent(LngPix);
    // The bar limits the value to 0..100, while the record keeps it as given.
    SetFillPercent(LngPix);
}

// ---- properties -------------------------------------------------------------------------

QString jDwnList::URL() const
{
    // The hidden label is the only place the address is stored.
    return m_url->text();
}

void jDwnList::setURL(const QString& url)
{
    SetLabelText(m_url, url);
    Q_EMIT PropertyChanged(QStringLiteral("Url"));
    doHisListResize();
}

QString jDwnList::Caption() const
{
    return m_title->text();
}

void jDwnList::setCaption(const QString& caption)
{
    // Uses setText rather than SetLabelText, because the layout decides the width and
    // FileNameLabel shortens a long name.
    m_title->setText(caption);
    m_title->setToolTip(caption);
    // Sets the state back to New, so this setter is for a new download and not for showing a name
    // that a report brought.
    m_record.Renamed();
    Q_EMIT PropertyChanged(QStringLiteral("Caption"));
}

void jDwnList::setDwnId(const QString& New_ID)
{
    // SetDwnMessage ignores reports whose ID differs from this one, so it must be set before the
    // first report is due.
    m_record.Id = New_ID;
    Q_EMIT PropertyChanged(QStringLiteral("DwnId"));
}

void jDwnList::setgFilePath(const QString& New_Path)
{
    m_filePath = New_Path;
    Q_EMIT PropertyChanged(QStringLiteral("gFilePath"));
}

void jDwnList::ReadProperties(const imaging::PngImagePropertyBag& bag)
{
    // Writes the members directly, so loading neither emits PropertyChanged nor resets the
    // record's state as setCaption would.
    m_title->setText(bag.ReadProperty(QStringLiteral("Caption"), kRowCaption).toString());
    SetLabelText(m_url, bag.ReadProperty(QStringLiteral("Url"), kRowUrl).toString());
    m_record.Id = bag.ReadProperty(QStringLiteral("DwnId"), QString()).toString();
    m_filePath = bag.ReadProperty(QStringLiteral("gFilePath"), QString()).toString();
    doHisListResize();
}

void jDwnList::WriteProperties(imaging::PngImagePropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), kRowCaption);
    bag.WriteProperty(QStringLiteral("Url"), URL(), kRowUrl);
    bag.WriteProperty(QStringLiteral("DwnId"), m_record.Id, QString());
    bag.WriteProperty(QStringLiteral("gFilePath"), m_filePath, QString());
}

// ---- reports and commands ---------------------------------------------------------------

void jDwnList::ShowRunning(bool running)
{
    if (running) {
        m_stop->show();
        Park(m_start);
    } else {
        m_start->show();
        Park(m_stop);
    }
    // A finished row that gets a new running or stopped report must drop its tick, which shares
    // the place of these buttons.
    m_finish->hide();
}

void jDwnList::SetDwnMessage(const QString& message)
{
    DownloadRecord::Look look;
    bool hasPercent = false;
    if (!m_record.Apply(message, look, hasPercent))
        return;
    // A name the worker chose (the request gave none) is the one the item shows.
    const QString reported = m_record.ReportedName();
    if (!reported.isEmpty() && reported != Caption()) {
        // Set on the label and not through setCaption, which would put the state that Apply has
        // just set back to New.
        m_title->setText(reported);
        m_title->setToolTip(reported);
    }
    const bool failed = m_record.state() == DownloadRecord::State::Failed;
    // The cast holds because the constructor creates m_title as a FileNameLabel. An empty note
    // removes the mark of an earlier failure.
    static_cast<FileNameLabel*>(m_title)->SetNote(failed ? FailedNote : QString());
    switch (look) {
    case DownloadRecord::Look::Finished: {
        // The worker may have saved under another name (one of the folder's files had this
        // one): the item shows the name the file has.
        const QString saved = QFileInfo(m_record.SavedFilePath()).fileName();
        if (!saved.isEmpty() && saved != Caption()) {
            m_title->setText(saved);
            m_title->setToolTip(saved);
        }
        Park(m_stop);
        Park(m_start);
        m_finish->show();
        // Fills the bar whatever percentage the last report carried.
        SetFillPercent(100);
        SetLabelText(m_speed, m_record.SizeText() + QStringLiteral("MB"));
        // Emitted once the name and size are up to date, so handlers get the saved name. The
        // layout below still runs, so a directly connected handler must not delete the row.
        Q_EMIT DownloadFinish(URL(), m_filePath, Caption());
        break;
    }
    case DownloadRecord::Look::Stopped:
    case DownloadRecord::Look::Running:
        // A failed download counts as stopped too, so it gets the start button back and can be
        // tried again.
        ShowRunning(look == DownloadRecord::Look::Running);
        // A failed download is told from a paused one by the colour of its fill.
        SetFillFailed(m_record.state() == DownloadRecord::State::Failed);
        // A report without a readable percentage leaves the bar where it was.
        if (hasPercent)
            SetFillPercent(m_record.Percent());
        if (failed) {
            // Never a silent row: the failure and its cause, also in the name's tip.
            const QString why = m_record.FailureText();
            SetLabelText(m_speed, why.isEmpty() ? FailedNote : FailedNote + QStringLiteral("：") + why);
            m_title->setToolTip(why.isEmpty() ? Caption() : Caption() + QLatin1Char('\n') + why);
        } else {
            SetLabelText(m_speed, m_record.RunningText());
            // Also removes the cause that an earlier failure had added to the tip.
            m_title->setToolTip(Caption());
        }
        break;
    // A report of an unknown type still updates the record's numbers, but the row shows them only
    // with a later report.
    case DownloadRecord::Look::Unchanged:
        break;
    }
    doHisListResize();
}

void jDwnList::DoStartDwn()
{
    // Takes the failure look away on the click itself, without waiting for a report.
    SetFillFailed(false);
    static_cast<FileNameLabel*>(m_title)->SetNote(QString());
    Park(m_start);
    m_stop->show();
    // Runs before the signal, so a handler that asks for the state already finds Downloading.
    m_record.Started();
    Q_EMIT StartClick();
}

void jDwnList::DoPausedDwn()
{
    m_start->show();
    Park(m_stop);
    // Must come before StopClick: a "failed" report that arrives while the signal is handled is
    // then taken as a pause.
    m_record.Paused();
    Q_EMIT StopClick();
}

void jDwnList::DoDeleteDwn()
{
    m_record.Cancelled();
    // The row does not remove itself; that is left to whoever handles this signal, and nothing of
    // the row is used afterwards.
    Q_EMIT CloseClick();
}

// ---- focus ------------------------------------------------------------------------------

void jDwnList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    GotFocus();
}

void jDwnList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    LostFocus();
}

void jDwnList::GotFocus()
{
    // The height is changed first, then applied by the layout, and only then announced, so the
    // host reads the new size when ResizeMe arrives.
    m_itemHeight = kFocusedHeight;
    doHisListResize();
    Q_EMIT ResizeMe();
    m_hasFocus = true;
    m_shading->FadeInOut(15);
}

void jDwnList::LostFocus()
{
    m_itemHeight = kHeight;
    doHisListResize();
    Q_EMIT ResizeMe();
    // Once this is false, HoverOut fades the shading to 0 again and no longer to 15.
    m_hasFocus = false;
    m_shading->FadeInOut(0);
}

} // namespace lists
