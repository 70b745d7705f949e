// The address box: a one-line text box over the toolbar's address field with an icon telling an
// address from a search, up to five suggestions from the history under it, and its own text
// menu (paste and open, cut, copy, paste, clear) with a long press for touch screens.

#include "panels/layer/AddressBoxCard.h"

#include "controls/common/RepeatingTimer.h"
#include "controls/common/SkinCommon.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "lists/rows/mURLList.h"
#include "panels/address/EventHook.h"
#include "panels/address/UrlSuggestions.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/HistoryCard.h"
#include "panels/layer/QuickLinkEditor.h"
#include "panels/layer/nMenu.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace panels {

using imaging::PngImage;

namespace {

const QString kPlaceholder = QStringLiteral("输入网址或搜索");
constexpr int kLineHeight = 29; // the text line with its divider
constexpr int kRowTop = 29;
constexpr int kTouchTickMs = 100;
constexpr int kTouchStillTicksNeeded = 6; // the seventh unmoved tick opens the menu

// The card: white, framed in light grey, with the divider under the text line.
class UrlCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.drawLine(0, 28, width(), 28);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); } // not an outside click
};

// The three history lists the suggestions come from (none without browsing data).
std::array<HistoryColumns, 3> HistoryOf(const shell::BrowsingData* data)
{
    std::array<HistoryColumns, 3> lists {};
    if (data) {
        const shell::PairedList* tables[] = { &data->HisToday(), &data->HisYesterday(), &data->HisBefore() };
        for (int i = 0; i < 3; ++i)
            lists[size_t(i)] = { &tables[i]->Names(), &tables[i]->Urls() };
    }
    return lists;
}

} // namespace

AddressBoxCard::AddressBoxCard(nMenu& layer)
    : LayerCard(layer, QStringLiteral("Url_"))
    // Set before the card is built, so that the host's own choice, made whenever, holds.
    , m_touchMode([] { return QStringLiteral("开"); })
    , m_pointer([] { return QCursor::pos(); })
    , m_longPress([] { controls::DoTouchRightClick(); })
{
}

AddressBoxCard::~AddressBoxCard() = default;

void AddressBoxCard::Build()
{
    for (const char* name : { "Url_Pic", "Url_Txt" })
        DropPlaceholder(QLatin1String(name));
    m_suggestions = std::make_unique<UrlSuggestions>();
    m_timTouchClick = std::make_unique<controls::RepeatingTimer>([this] { TouchTick(); }, Clock());
    BuildUrlBox();
    BuildTextMenu();
}

bool AddressBoxCard::AwaitsAnswer() const { return Shown(QStringLiteral("Url_Pic")); }

void AddressBoxCard::Close()
{
    // Leaving the box takes what was typed to the address bar.
    HideLayer();
    auto* text = qobject_cast<QLineEdit*>(Control(QStringLiteral("Url_Txt")));
    emit Layer().zChangeUrl(text ? text->text() : QString());
}

// ---- the box ---------------------------------------------------------------------------------

void AddressBoxCard::BuildUrlBox()
{
    m_urlPic = Add(new UrlCard(&Layer()), QStringLiteral("Url_Pic"));
    m_urlPic->setGeometry(129, 35, 402, kLineHeight);

    PngImage* icon = NewImage(m_urlPic, QStringLiteral("ImgIcon"), QImage());
    icon->setGeometry(9, 7, 14, 14);
    icon->SetOpacity(40);

    auto* text = Add(new QLineEdit(m_urlPic), QStringLiteral("Url_Txt"));
    text->setFrame(false);
    // Addresses in Verdana (its substitute here); Chinese falls back to the interface font.
    controls::RegisterFontSubstitutes();
    QFont font = controls::InterfaceFont(10.5);
    font.setFamilies({ QStringLiteral("Verdana"), font.family() });
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("QLineEdit { background: white; padding: 0px; }"));
    text->setTextMargins(0, 0, 0, 0);
    text->setContextMenuPolicy(Qt::PreventContextMenu);
    text->setGeometry(31, 5, 400, 18);
    new EventHook(text, [this](QEvent* e) { return UrlTextEvent(e); });

    for (int k = 0; k < UrlSuggestions::kMaxRows; ++k) {
        auto* row = new lists::mURLList(m_urlPic);
        row->setObjectName(QStringLiteral("Url_URLList(%1)").arg(k));
        row->setGeometry(1, kRowTop + k * lists::ListRow::kRowHeight, 400, lists::ListRow::kRowHeight);
        row->setVisible(k == 0); // row 0 is never unloaded; the card's height hides it
        connect(row, &lists::mURLList::Click, this, [this, k] { UrlRowClick(k); });
        connect(row, &lists::mURLList::iMouseEnter, this, [this, k] { UrlRowEntered(k); });
        m_urlRows.push_back(row);
    }
    m_urlRows.front()->setCaption(QString());
    m_urlRows.front()->setURL(QString());
    new EventHook(m_urlPic, [this](QEvent* e) {
        if (e->type() == QEvent::Resize)
            UrlLayout();
        return false;
    });
}

lists::mURLList* AddressBoxCard::UrlRow(int k) const
{
    return k >= 0 && k < int(m_urlRows.size()) ? m_urlRows[size_t(k)] : nullptr;
}

QLineEdit* AddressBoxCard::UrlText() const
{
    return qobject_cast<QLineEdit*>(Control(QStringLiteral("Url_Txt")));
}

void AddressBoxCard::Show(const QPixmap& picture, qint16 width, const QString& inputText)
{
    SetPicture(picture);
    m_urlPic->setGeometry(129, 35, width + 2, m_urlPic->height());
    QLineEdit* text = UrlText();
    text->setText(inputText == kPlaceholder ? QString() : inputText);
    emit Layer().ChangeSize();
    emit Layer().ChangeVisible(true);
    UrlIconRule();
    HideAll();
    ShowPrefix(QStringLiteral("Url_"));
    Control(QStringLiteral("ImgIcon"))->setVisible(true);
    m_urlPic->resize(m_urlPic->width(), kLineHeight);
    m_urlPic->raise();
    m_urlListIndex = -1;
    m_suggestions->Prepare(HistoryOf(m_data)); // the keys then find the history ready
    text->setFocus(Qt::OtherFocusReason);
    if (text->text().size() > 1)
        text->selectAll();
    else
        text->end(false);
}

void AddressBoxCard::UrlLayout()
{
    const int w = m_urlPic->width();
    UrlText()->resize(qMax(0, w - 31 - 2), 18);
    for (lists::mURLList* row : m_urlRows)
        row->resize(qMax(0, w - 2 * row->x()), row->height());
    m_urlPic->update();
}

bool AddressBoxCard::UrlTextEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            return true; // the caret stays; the release walks the list
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QLineEdit* text = UrlText();
            if (key->modifiers() & Qt::ControlModifier) {
                text->setText(QStringLiteral("www.") + text->text() + QStringLiteral(".com"));
                text->end(false);
            } else {
                emit Layer().zOpenUrl(text->text());
            }
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(e);
        // A held key walks one row, when it is let go.
        if (!key->isAutoRepeat())
            UrlKeyUp(key->key());
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::RightButton) {
            TextMenuPopup(mouse->globalPosition().toPoint());
            return true;
        }
        if (mouse->button() == Qt::LeftButton)
            TouchPress();
        return false;
    }
    case QEvent::MouseButtonRelease:
        TouchRelease();
        return false;
    default:
        return false;
    }
}

void AddressBoxCard::UrlKeyUp(int key)
{
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow)
        UrlRebuild();
    for (int k = 0; k < m_urlRowCount; ++k)
        m_urlRows[size_t(k)]->SetEnter(false);

    QLineEdit* text = UrlText();
    // The arrows walk a shown list only: with none shown, row 0 still holds the address of an
    // old list, which must not come back into the box.
    if (arrow && m_urlRowCount > 0) {
        if (key == Qt::Key_Up)
            m_urlListIndex = qint16(qMax(-1, m_urlListIndex - 1));
        else
            m_urlListIndex = qint16(qMin(m_urlRowCount - 1, m_urlListIndex + 1));
        if (lists::mURLList* row = m_urlListIndex >= 0 ? UrlRow(m_urlListIndex) : nullptr) {
            row->SetEnter(true);
            text->setText(row->URL());
        }
        text->end(false);
    } else if (key == Qt::Key_Control) {
        text->selectAll();
    }
    UrlIconRule();
}

void AddressBoxCard::UrlRebuild()
{
    m_urlPic->resize(m_urlPic->width(), kLineHeight);
    for (int k = 1; k < int(m_urlRows.size()); ++k)
        m_urlRows[size_t(k)]->setVisible(false);
    m_urlRows.front()->setCaption(QString());
    m_urlListIndex = -1;
    m_urlRowCount = 0;

    const std::vector<UrlSuggestion> rows = m_suggestions->Build(UrlText()->text(), HistoryOf(m_data));
    if (rows.empty())
        return;
    m_urlRowCount = int(rows.size());
    for (int k = 0; k < m_urlRowCount; ++k) {
        lists::mURLList* row = m_urlRows[size_t(k)];
        row->setCaption(rows[size_t(k)].title);
        row->setURL(rows[size_t(k)].address);
        row->setVisible(true);
    }
    const lists::mURLList* last = m_urlRows[size_t(m_urlRowCount - 1)];
    m_urlPic->resize(m_urlPic->width(), last->y() + last->height() + 1);
}

void AddressBoxCard::UrlIconRule()
{
    const QString t = UrlText()->text();
    const bool search = !t.isEmpty() && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char('.'))
        && !t.contains(QLatin1String("w.")) && !t.contains(QLatin1Char('\\'));
    const QString name = search ? QStringLiteral("Q") : QStringLiteral("W");
    if (name == m_urlIcon)
        return;
    if (Image(QStringLiteral("ImgIcon"))->LoadImage_FromResource(QStringLiteral("URL"), name))
        m_urlIcon = name;
}

void AddressBoxCard::UrlRowClick(int k)
{
    lists::mURLList* row = UrlRow(k);
    if (!row)
        return;
    UrlText()->setText(row->URL());
    emit Layer().zOpenUrl(UrlText()->text());
}

void AddressBoxCard::UrlRowEntered(int k)
{
    // The pointer's row lights itself; the keyboard's row goes dark but keeps its place.
    if (k != m_urlListIndex)
        if (lists::mURLList* row = m_urlListIndex >= 0 ? UrlRow(m_urlListIndex) : nullptr)
            row->SetEnter(false);
}

// ---- the text menu -------------------------------------------------------------------------

void AddressBoxCard::BuildTextMenu()
{
    m_mnTextMenu = Add(new QMenu(QStringLiteral("地址栏菜单"), &Layer()), QStringLiteral("MnTextMenu"));
    m_mnTextMenu->setFont(controls::InterfaceFont(9));
    // White with a hairline frame; the row under the pointer in the pale blue of the theme.
    m_mnTextMenu->setStyleSheet(QStringLiteral(
        "QMenu { background: white; border: 1px solid #E0E0E0; padding: 4px 0px; }"
        "QMenu::item { padding: 6px 28px 6px 20px; color: #2B4A6B; }"
        "QMenu::item:selected { background: #E8F1FB; }"
        "QMenu::separator { height: 1px; background: #E3E8EF; margin: 4px 10px; }"));
    const struct
    {
        const char* name;
        const char* caption;
    } items[] = {
        { "MnPrintOpen", "粘贴并打开(&O)      " },
        { "MnPrintOpenNew", "粘贴并在新标签页打开(&N)" },
        { "MnLine", nullptr },
        { "MnClip", "剪贴(&T)" },
        { "MnCopy", "复制(&C)" },
        { "MnPrint", "粘贴(&P)" },
        { "MnLine2", nullptr },
        { "MnClean", "清除(&D)" },
    };
    for (const auto& item : items) {
        QAction* action = item.caption ? m_mnTextMenu->addAction(QString::fromUtf8(item.caption))
                                       : m_mnTextMenu->addSeparator();
        action->setObjectName(QLatin1String(item.name));
        const QString name = QLatin1String(item.name);
        if (item.caption)
            connect(action, &QAction::triggered, this, [this, name] { TextMenuCommand(name); });
    }
}

QAction* AddressBoxCard::TextMenuItem(const QString& name) const
{
    for (QAction* action : m_mnTextMenu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void AddressBoxCard::TextMenuPopup(const QPoint& global)
{
    QLineEdit* text = UrlText();
    // Turning the box off and on again drops any edit menu the system had started for it.
    text->setEnabled(false);
    text->setEnabled(true);
    text->setFocus(Qt::PopupFocusReason);
    for (QAction* action : m_mnTextMenu->actions())
        action->setVisible(true);
    m_mnTextMenu->popup(global);
}

void AddressBoxCard::TextMenuCommand(const QString& name)
{
    QLineEdit* text = UrlText();
    QClipboard* clipboard = QApplication::clipboard();
    const auto putSelection = [&] {
        const QString selected = text->selectedText();
        clipboard->clear();
        if (!selected.isEmpty())
            clipboard->setText(selected);
    };
    if (name == QLatin1String("MnPrintOpen") || name == QLatin1String("MnPrintOpenNew")) {
        text->insert(clipboard->text());
        if (name == QLatin1String("MnPrintOpen"))
            emit Layer().zOpenUrl(text->text());
        else
            emit Layer().zOpenNewUrl(text->text());
    } else if (name == QLatin1String("MnClip")) {
        putSelection();
        if (text->hasSelectedText())
            text->del();
    } else if (name == QLatin1String("MnCopy")) {
        putSelection();
    } else if (name == QLatin1String("MnPrint")) {
        text->insert(clipboard->text());
    } else if (name == QLatin1String("MnClean")) {
        text->clear();
    }
}

// ---- the touch long-press ------------------------------------------------------------------

bool AddressBoxCard::TouchTimerOn() const
{
    return m_timTouchClick && m_timTouchClick->IsActive();
}

void AddressBoxCard::TouchPress()
{
    m_touchStillTicks = 0;
    m_timTouchClick->Start(kTouchTickMs);
}

void AddressBoxCard::TouchRelease()
{
    m_timTouchClick->Stop();
}

void AddressBoxCard::TouchTick()
{
    if (!m_touchMode || m_touchMode() != QStringLiteral("开"))
        return;
    const QPoint at = m_pointer ? m_pointer() : QCursor::pos();
    if (at == m_touchLast)
        m_touchStillTicks = qint16(m_touchStillTicks + 1);
    else
        m_touchStillTicks = 0;
    m_touchLast = at;
    if (m_touchStillTicks > kTouchStillTicksNeeded) {
        m_timTouchClick->Stop();
        if (m_longPress)
            m_longPress();
    }
}

// ---- the layer's members for this card

void nMenu::aShowUrlBox(const QPixmap& mCutScreenPic, qint16 InputboxWidth, const QString& InputText)
{
    AddressBox().Show(mCutScreenPic, InputboxWidth, InputText);
}

void nMenu::SetBrowsingData(const shell::BrowsingData* data)
{
    // The cards' objects stand from the layer's start: the data waits in them for their build.
    m_cardSet->addressBox->SetBrowsingData(data);
    m_cardSet->history->SetBrowsingData(data);
    m_cardSet->bookmark->SetBrowsingData(data);
    m_cardSet->qlEditor->SetBrowsingData(data);
}

void nMenu::SetTouchModeSource(std::function<QString()> source)
{
    m_cardSet->addressBox->SetTouchModeSource(std::move(source));
}

} // namespace panels
