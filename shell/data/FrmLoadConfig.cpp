/*
 * Owns the browser's data tables, the running-apps list and the closed-page menu for as long as it
 * lives, and can show them in a monitor window. The constructor does all the work the browser
 * needs, so the window itself may stay unbuilt. On first showing, the lists are made, each paired
 * with a function that fetches its rows. From then on a change signal from the data queues one
 * refresh, which refills each list through those functions. A page picked in the closed-page menu
 * goes to the data, and its address comes back out as this object's OpenUrlRequested.
 */
#include "shell/data/FrmLoadConfig.h"

#include "platform/Trace.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

// The trace is held by reference and must outlive this object: destroying m_data writes a history
// save still waiting, and a failed write reports to the trace.
FrmLoadConfig::FrmLoadConfig(platform::Trace& trace, QWidget* parent, bool loadFiles)
    : QWidget(parent)
    , m_trace(trace)
    , m_data(std::make_unique<BrowsingData>(&trace))
    , m_apps(std::make_unique<RunningApps>())
    , m_mnClose(std::make_unique<QMenu>(QString::fromUtf8("最近关闭")))
{
    setObjectName(QStringLiteral("FrmLoadConfig"));
    setWindowTitle(QString::fromUtf8("加载数据"));
    // Closing the data window only hides it; it must never end the browser.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_mnClose->setObjectName(QStringLiteral("MnClose"));
    // The window's lists and trace box are made when it is first shown (few ever open it).

    connect(m_data.get(), &BrowsingData::OpenUrlRequested, this, &FrmLoadConfig::OpenUrlRequested);
    connect(&m_trace, &platform::Trace::LineAdded, this,
        [this](const QString& line) {
            // Null until BuildWindow has run; lines that arrive earlier are not lost, since the
            // box is first filled from the trace's own Lines().
            if (m_txBug)
                m_txBug->appendPlainText(line);
        });
    // Today's lists start empty after midnight: a wait aimed at midnight notices the new day.
    connect(&m_newDay, &platform::MidnightTimer::DayChanged, m_data.get(), &BrowsingData::CheckNewDay);
    m_newDay.Start();

    // Without loading, the tables start empty and today's date is unset, so the first CheckNewDay
    // only records the date and clears nothing.
    if (loadFiles)
        m_data->LoadAll();
    m_apps->TimAppLst().start();
}

FrmLoadConfig::~FrmLoadConfig() = default;

void FrmLoadConfig::AddDebugLine(const QString& line)
{
    m_trace.AddDebugLine(line);
}

// Keeps the function, not its rows: the list stays empty until RefreshViews calls it. The model
// belongs to its view, so the pointer kept in m_views is good only as long as the view lives.
QListView* FrmLoadConfig::AddList(std::function<QStringList()> items, const QString& name)
{
    auto* view = new QListView(this);
    view->setObjectName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true); // keeps a 100,000-row list quick to show
    auto* model = new QStringListModel(view);
    view->setModel(model);
    m_views.push_back(ListView { model, std::move(items) });
    return view;
}

// Must run only once, as a second run would add every list and connection again; setVisible sees
// to that by testing m_txBug, which is set here.
void FrmLoadConfig::BuildWindow()
{
    BrowsingData& d = *m_data;
    auto group = [this](const char* caption, std::initializer_list<QWidget*> lists) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), this);
        auto* row = new QHBoxLayout(box);
        for (QWidget* list : lists)
            row->addWidget(list);
        return box;
    };
    // The inner function refers to the table inside m_data, not to a copy, so each refresh reads
    // the rows as they are then.
    auto names = [](const PairedList& l) { return [&l] { return l.Names(); }; };
    auto urls = [](const PairedList& l) { return [&l] { return l.Urls(); }; };

    QGroupBox* history = group("历史记录",
        {
            AddList(names(d.HisToday()), QStringLiteral("HisToday")),
            AddList(urls(d.HisToday()), QStringLiteral("HisToday_URL")),
            AddList(names(d.HisYesterday()), QStringLiteral("HisYesterday")),
            AddList(urls(d.HisYesterday()), QStringLiteral("HisYesterday_URL")),
            AddList(names(d.HisBefore()), QStringLiteral("HisBefore")),
            AddList(urls(d.HisBefore()), QStringLiteral("HisBefore_URL")),
        });
    QGroupBox* closed = group("最近关闭",
        {
            AddList(names(d.LstClose()), QStringLiteral("LstClose")),
            AddList(urls(d.LstClose()), QStringLiteral("LstClose_URL")),
        });
    QGroupBox* quick = group("快速链接",
        {
            AddList(
                [&d] {
                    // Every slot gets a row, empty or not, so row and slot numbers agree: slot 3
                    // titled "News" with a picture gives "3  News  [pic]". Title and mark go in
                    // with one arg call, so a "%3" within a title is left as text.
                    QStringList rows;
                    for (int i = 0; i < QuickLinks::kSlots; ++i)
                        rows.append(
                            QStringLiteral("%1  %2%3")
                                .arg(i)
                                .arg(d.QuickLink().QLTitle(i),
                                    d.QuickLink().QlPic(i).isNull() ? QString() : QStringLiteral("  [pic]")));
                    return rows;
                },
                QStringLiteral("QLTitle")),
            AddList(
                [&d] {
                    QStringList rows;
                    for (int i = 0; i < QuickLinks::kSlots; ++i)
                        rows.append(d.QuickLink().QLUrl(i));
                    return rows;
                },
                QStringLiteral("QLUrl")),
        });
    QGroupBox* search = group("搜索扩展",
        {
            AddList(names(d.Sch()), QStringLiteral("SchName")),
            AddList(urls(d.Sch()), QStringLiteral("SchUrl")),
        });
    QGroupBox* favourites = group("书签",
        {
            AddList(names(d.Fav()), QStringLiteral("FavName")),
            AddList(urls(d.Fav()), QStringLiteral("FavUrl")),
            AddList([&d] { return d.FavPathName(); }, QStringLiteral("FavPathName")),
        });
    QGroupBox* running = group("正在运行",
        {
            AddList([this] { return m_apps->LstAppRun(); }, QStringLiteral("LstAppRun")),
        });

    m_txBug = new QPlainTextEdit(this);
    m_txBug->setObjectName(QStringLiteral("TxBug"));
    m_txBug->setReadOnly(true);
    m_txBug->setPlainText(m_trace.Lines().join(QLatin1Char('\n')));

    m_button1 = new QPushButton(QString::fromUtf8("关闭(&C)"), this);
    m_button1->setObjectName(QStringLiteral("mButton1"));
    m_button2 = new QPushButton(QString::fromUtf8("检查更新"), this);
    m_button2->setObjectName(QStringLiteral("mButton2"));
    connect(m_button1, &QPushButton::clicked, this, &FrmLoadConfig::mButton1_Click);
    connect(m_button2, &QPushButton::clicked, this, &FrmLoadConfig::mButton2_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(history, 0, 0, 1, 3);
    grid->addWidget(closed, 1, 0);
    grid->addWidget(quick, 1, 1);
    grid->addWidget(search, 1, 2);
    grid->addWidget(favourites, 2, 0, 1, 2);
    grid->addWidget(running, 2, 2);
    grid->addWidget(m_txBug, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button2);
    buttons->addWidget(m_button1);
    grid->addLayout(buttons, 4, 0, 1, 3);
    resize(900, 700);

    // Connected only now, so changes made before the window exists cost nothing here; the first
    // showEvent fills the lists.
    for (PairedList* list :
        { &d.Fav(), &d.HisToday(), &d.HisYesterday(), &d.HisBefore(), &d.LstClose(), &d.Sch() })
        connect(list, &PairedList::Changed, this, &FrmLoadConfig::ScheduleRefresh);
    connect(&d, &BrowsingData::FavPathNameChanged, this, &FrmLoadConfig::ScheduleRefresh);
    connect(&d.QuickLink(), &QuickLinks::SlotChanged, this, &FrmLoadConfig::ScheduleRefresh);
    connect(m_apps.get(), &RunningApps::Changed, this, &FrmLoadConfig::ScheduleRefresh);
}

void FrmLoadConfig::ScheduleRefresh()
{
    // Hidden lists are filled when the window opens; changes while it is open are gathered
    // into one refresh, so a burst of entries costs one copy of each list.
    if (!isVisible() || m_refreshPending)
        return;
    m_refreshPending = true;
    // Zero delay means after the running handler returns, when the tables agree again.
    // ALoadFavFile, for one, may signal new folder names before it assigns the favourites, and an
    // immediate refresh would show new folders beside old entries.
    QTimer::singleShot(0, this, &FrmLoadConfig::RefreshViews);
}

void FrmLoadConfig::RefreshViews()
{
    // Cleared before the rows are read, so that a change signalled from here on can queue another
    // refresh.
    m_refreshPending = false;
    for (const ListView& view : m_views)
        view.model->setStringList(view.items());
}

// Both show() and hide() come through here. Building has to precede the base call, which delivers
// the showEvent that fills the lists and shows the child widgets along with the window.
void FrmLoadConfig::setVisible(bool visible)
{
    if (visible && !m_txBug)
        BuildWindow();
    QWidget::setVisible(visible);
}

void FrmLoadConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RefreshViews();
}

void FrmLoadConfig::ShowMonitor()
{
    move(0, 0);
    show();
    raise();
}

void FrmLoadConfig::mButton1_Click()
{
    hide();
}

void FrmLoadConfig::mButton2_Click()
{
    const QString label = m_updateLabel ? m_updateLabel() : QString();
    // The 7 is the length of the prefix, colon included, and must change with it. A shorter or
    // empty label, as when no m_updateLabel is set, fails the comparison and nothing is sent.
    if (label.left(7) != QString::fromUtf8("发现最新版本："))
        return;
    AddDebugLine(QString::fromUtf8(">>>检查到新版本"));
    if (m_sendToManager)
        m_sendToManager(QStringLiteral("veltranaupdate"));
}

// Each item carries its index in the closed-page list, which holds only while that list is
// unchanged: reopening item 1 of three turns item 2 into item 1. The menu is therefore rebuilt
// from scratch before each popup.
void FrmLoadConfig::LoadCloseMenu()
{
    m_mnClose->clear();
    const PairedList& closed = m_data->LstClose();
    for (int i = 0; i < closed.Count(); ++i) {
        QAction* item = m_mnClose->addAction(closed.Name(i));
        item->setObjectName(QStringLiteral("MnCloseLst%1").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { MnCloseLst_Click(i); });
    }
}

void FrmLoadConfig::PopupCloseMenu(const QPoint& globalPos)
{
    LoadCloseMenu();
    // Returns at once without waiting for a choice; the choice arrives later through the item's
    // triggered signal.
    m_mnClose->popup(globalPos);
}

void FrmLoadConfig::MnCloseLst_Click(int i)
{
    // Requests the page's address first and then drops the entry; an index outside the list does
    // nothing.
    m_data->ReopenClosedPage(i);
}

} // namespace shell
