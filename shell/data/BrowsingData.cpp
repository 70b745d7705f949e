#include "shell/data/BrowsingData.h"

#include "platform/Trace.h"
#include "platform/dde/MessageFields.h"
#include "shell/ShownAddress.h"
#include "shell/data/RecordFormat.h"

namespace shell {
namespace {

constexpr int kCoalesceMs = 1000;

bool IsOneOf(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text == QString::fromUtf8(word))
            return true;
    }
    return false;
}

// The slot number left in a screenshot ID once its decorations are gone ("ql3" -> 3); only
// plain digits count, so a name that does not parse can never land in slot 0.
int SlotFromId(QString id)
{
    id.remove(QStringLiteral("sc"));
    id.remove(QStringLiteral(".jpg"));
    id.remove(QStringLiteral("ql"));
    id = id.trimmed();
    if (id.isEmpty() || id.size() > 3)
        return -1;
    for (QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    const int n = id.toInt();
    return QuickLinks::IsSlot(n) ? n : -1;
}

// Addresses of the engine's own pages (a blocked pop-up's "about:blank#blocked", its error and
// settings pages), also in the form the page form reports them, with "about:" cut off.
bool IsEngineAddress(const QString& address)
{
    const QString lower = address.trimmed().toLower();
    for (const char* scheme : { "about:", "chrome:", "chrome-error:", "chrome-untrusted:", "devtools:" }) {
        if (lower.startsWith(QLatin1String(scheme)))
            return true;
    }
    return lower == QLatin1String("blank") || lower.startsWith(QLatin1String("blank#"))
        || lower == QLatin1String("srcdoc");
}

} // namespace

BrowsingData::BrowsingData(platform::Trace* trace, QObject* parent)
    : QObject(parent)
    , m_trace(trace)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_historySaveTimer.setSingleShot(true);
    connect(&m_historySaveTimer, &QTimer::timeout, this, &BrowsingData::WriteTodayHistory);
    connect(&m_hisToday, &PairedList::AboutToClear, this, &BrowsingData::TodayAboutToClear);
}

BrowsingData::~BrowsingData()
{
    FlushPendingSaves();
}

void BrowsingData::SetClock(Clock clock)
{
    if (clock)
        m_clock = std::move(clock);
}

void BrowsingData::SetPrivacyMode(Flag privacyMode)
{
    m_privacyMode = std::move(privacyMode);
}

qint16 BrowsingData::AddHistory(const QString& title, const QString& url)
{
    if (m_privacyMode && m_privacyMode())
        return kInvalid;
    // One record is one line in the day's file, so line breaks go before anything compares.
    // A password written into an address is never kept (an untitled page's title is its address).
    const QString name = OneLine(WithoutPassword(title));
    const QString address = OneLine(StoredAddress(WithoutPassword(url)));
    if (name == QString::fromUtf8("无法载入这个网页"))
        return kRefused;
    if (IsOneOf(name, { "新标签页", "about:blank", "about:startpage", "" }))
        return kBlankTab;
    if (IsOneOf(address, { "输入网址或搜索", "about:blank", "about:startpage", "" }) || IsEngineAddress(address))
        return kAdded;
    // Entries of a day that has just ended must not count as (or be saved as) today's.
    CheckNewDay();
    if (m_hisToday.IndexOfName(name) >= 0 || m_hisToday.IndexOfUrl(address) >= 0)
        return kRefused;
    m_hisToday.Append(name, address);
    ScheduleHistorySave();
    return kAdded;
}

qint16 BrowsingData::AddFavorites(const QString& name, const QString& url)
{
    const QString title = OneLine(name);
    const QString address = OneLine(url);
    if (IsOneOf(title, { "", "about:blank", "about:startpage" })
        || IsOneOf(address, { "", "about:blank", "about:startpage", "输入网址或搜索" }))
        return kInvalid;
    const int known = m_fav.IndexOfUrl(address);
    if (known >= 0) {
        m_fav.SetName(known, title);
        return kAdded;
    }
    if (m_fav.IndexOfName(title) >= 0)
        return kRefused;
    m_fav.Append(title, address);
    return kAdded;
}

void BrowsingData::LoadQlPic(const QString& message)
{
    LoadQlPic(platform::dde::MessageField(message, QStringLiteral("ID")),
        platform::dde::MessageField(message, QStringLiteral("FILE")));
}

void BrowsingData::LoadQlPic(const QString& id, const QString& file)
{
    const int slot = SlotFromId(id);
    if (slot >= 0) {
        const QImage picture = LoadPicture(file);
        if (!picture.isNull()) {
            m_quickLinks.SetQlPic(slot, picture);
            SaveQlThumbnail(slot);
        } else {
            Trace(QStringLiteral("quick-link picture not loaded: ") + file);
        }
    }
    QSaveQlmFile();
    Q_EMIT RefreshQL();
}

bool BrowsingData::ReopenClosedPage(int i)
{
    if (i < 0 || i >= m_lstClose.Count())
        return false;
    const QString url = m_lstClose.Url(i);
    Q_EMIT OpenUrlRequested(url);
    m_lstClose.RemoveAt(i);
    return true;
}

bool BrowsingData::CheckNewDay()
{
    const QDate today = m_clock().date();
    if (!m_todayDate.isValid()) {
        m_todayDate = today;
        return false;
    }
    if (today == m_todayDate)
        return false;
    EndDay(today);
    m_hisToday.Clear();
    return true;
}

void BrowsingData::EndDay(const QDate& today)
{
    // A save still waiting belongs to the day that ended and goes to that day's file.
    FlushPendingSaves();
    m_todayDate = today;
}

void BrowsingData::TodayAboutToClear()
{
    // Today's lists emptied by someone else once the date has moved on (a midnight hook that
    // clears them itself): the ended day's waiting save must reach its file before its
    // entries are gone, and the lists then belong to the new day.
    const QDate today = m_clock().date();
    if (m_todayDate.isValid() && today != m_todayDate)
        EndDay(today);
}

void BrowsingData::ScheduleHistorySave()
{
    const bool recent = m_lastHistorySave.isValid() && m_lastHistorySave.elapsed() < kCoalesceMs;
    if (m_hisToday.Count() < kCoalesceFrom || !recent) {
        m_historySaveTimer.stop();
        WriteTodayHistory();
        return;
    }
    if (!m_historySaveTimer.isActive())
        m_historySaveTimer.start(static_cast<int>(kCoalesceMs - m_lastHistorySave.elapsed()));
}

void BrowsingData::FlushPendingSaves()
{
    if (!m_historySaveTimer.isActive())
        return;
    m_historySaveTimer.stop();
    WriteTodayHistory();
}

void BrowsingData::Trace(const QString& line) const
{
    if (m_trace)
        m_trace->AddDebugLine(line);
}

} // namespace shell
