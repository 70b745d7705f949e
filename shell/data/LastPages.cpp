/*
 * Writes the open tabs to a file as record lines and reads them back as tabs fit to reopen.
 * Changed() starts a one-shot timer whose timeout runs Flush(), which asks the source for the tabs
 * and writes only when they differ from the last written state. Reading goes the other way: Read()
 * checks the file and its size, then Decode() filters the records. SetSource() has to come before
 * Changed(), which otherwise starts nothing.
 */
#include "shell/data/LastPages.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "shell/data/RecordFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace shell {
namespace {

const QByteArray kCurrentOpen("<current>");
const QByteArray kCurrentClose("</current>");

} // namespace

LastPages::LastPages(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSaveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Flush(); });
}

LastPages::~LastPages()
{
    // A waiting save calls m_source from here, so whatever the source reads must still be alive.
    if (m_timer.isActive())
        Flush();
}

QString LastPages::File()
{
    return platform::AppFile(QStringLiteral("User\\Vt4LastPages.dat"));
}

bool LastPages::Reopenable(const QString& url)
{
    if (url.isEmpty())
        return true;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme();
    if (scheme == QLatin1String("file"))
        return !parsed.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        && !parsed.host().isEmpty();
}

QString LastPages::Text(const OpenTabs& tabs)
{
    QString text = QStringLiteral("<current>%1</current>\r\n").arg(tabs.current);
    // The addresses set the number of records; a caption missing from a shorter titles list is
    // written empty.
    for (int i = 0; i < tabs.urls.size(); ++i)
        text += RecordLine(tabs.titles.value(i), tabs.urls.at(i));
    return text;
}

OpenTabs LastPages::Decode(const QByteArray& gbk)
{
    OpenTabs tabs;
    const RecordColumns records = ParseRecordBytes(gbk);
    int current = 0;
    const qsizetype open = gbk.indexOf(kCurrentOpen);
    const qsizetype firstLineEnd = gbk.indexOf('\n');
    // The tag counts only when it opens on the first line; the same bytes in a later record are
    // ignored.
    if (open >= 0 && (firstLineEnd < 0 || open < firstLineEnd)) {
        const qsizetype from = open + kCurrentOpen.size();
        const qsizetype close = gbk.indexOf(kCurrentClose, from);
        // One to six bytes always fit an int; an empty or longer number leaves current at 0.
        if (close > from && close - from <= 6) {
            bool ok = false;
            const int n = gbk.mid(from, close - from).toInt(&ok);
            if (ok && n >= 0)
                current = n;
        }
    }
    // The limit counts tabs kept, so refused records do not use it up.
    for (int i = 0; i < records.urls.size() && tabs.urls.size() < kMostTabs; ++i) {
        const QString& url = records.urls.at(i);
        if (!Reopenable(url)) {
            // The tab on view keeps its place among the tabs that are left.
            if (i < current)
                --current;
            continue;
        }
        tabs.titles << records.titles.at(i);
        tabs.urls << url;
    }
    // A position past the end falls on the last tab: 7 with three tabs gives 2.
    tabs.current = tabs.urls.isEmpty() ? 0 : std::clamp(current, 0, int(tabs.urls.size()) - 1);
    return tabs;
}

OpenTabs LastPages::Read(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path) || file.size() > kMostBytes)
        return {};
    // Bounded again, since the file can grow after the size check.
    const QByteArray bytes = file.read(kMostBytes);
    if (file.error() != QFileDevice::NoError)
        return {};
    return Decode(bytes);
}

void LastPages::SetSource(std::function<OpenTabs()> source)
{
    m_source = std::move(source);
}

void LastPages::Changed()
{
    // Not restarted by later changes: a page that keeps changing is still written in time.
    if (m_source && !m_timer.isActive())
        m_timer.start();
}

bool LastPages::Flush()
{
    m_timer.stop();
    if (!m_source)
        return true;
    OpenTabs tabs = m_source();
    for (QString& url : tabs.urls) {
        // Kept escaped: the file's code page cannot spoil an address.
        if (!url.isEmpty())
            url = QString::fromLatin1(QUrl(url).toEncoded());
    }
    // Both sides hold escaped addresses here. Without m_hasWritten, a first state with no tabs
    // would equal the default m_written and never reach the file.
    if (m_hasWritten && tabs == m_written)
        return true;
    const QString path = File();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !platform::WriteAnsiFile(path, Text(tabs)))
        return false;
    // Set only after a successful write, so after a failure the next Flush() tries again even with
    // unchanged tabs.
    m_written = std::move(tabs);
    m_hasWritten = true;
    return true;
}

} // namespace shell
