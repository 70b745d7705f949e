// The file side of BrowsingData: loading and saving favourites, history, quick links,
// thumbnails and the tab-title file.
#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "shell/data/BrowsingData.h"
#include "shell/data/RecordFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <algorithm>

namespace shell {
namespace {

enum class FileRead { Missing, Unreadable, Read };

// Reads a data file whole (GBK bytes). A file that is there but cannot be opened is told
// apart from a missing one, so that a save never replaces data it could not see.
FileRead ReadDataFile(const QString& path, QByteArray* bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileRead::Missing;
    QFile file;
    if (!info.isFile() || !platform::OpenRegularFile(file, path))
        return FileRead::Unreadable;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileRead::Unreadable;
    return FileRead::Read;
}

// No more tabs than page indices: a longer file is no title file of ours.
constexpr qsizetype kMostPageTitleLines = 32768;

bool EnsureFolderOf(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

QString BrowsingData::FavoritesFile()
{
    return platform::AppFile(QStringLiteral("User\\Favorites\\Vt4favorites.dat"));
}

QString BrowsingData::HistoryFolder()
{
    return platform::AppFile(QStringLiteral("User\\History\\"));
}

QString BrowsingData::QuickLinkFile()
{
    return platform::AppFile(QStringLiteral("User\\QuickLink\\Vt4QuickLink.dat"));
}

QString BrowsingData::QuickLinkPicFile(int i)
{
    return platform::AppFile(QStringLiteral("User\\QuickLink\\Vt4QuickLinkPic%1.jpg").arg(i));
}

QString BrowsingData::PageTitleFile()
{
    return platform::AppFile(QStringLiteral("Temp\\pagetitle.tmp"));
}

QString BrowsingData::PrivatePageTitleMark()
{
    return platform::AppFile(QStringLiteral("Temp\\pagetitle.private"));
}

void BrowsingData::LoadAll()
{
    ALoadFavFile();
    HLoadHisFile();
    QLoadQlmFile();
}

// ---- favourites

void BrowsingData::ALoadFavFile()
{
    QByteArray bytes;
    const FileRead state = ReadDataFile(FavoritesFile(), &bytes);
    m_favUnreadable = state == FileRead::Unreadable;
    if (m_favUnreadable)
        Trace(QStringLiteral("favourites file cannot be read; it will not be overwritten"));
    RecordColumns records = ParseRecordBytes(bytes);
    RebuildFavPathName(records.titles);
    m_fav.Assign(std::move(records.titles), std::move(records.urls));
}

bool BrowsingData::ASaveFavFile()
{
    bool written = false;
    if (m_favUnreadable) {
        Trace(QStringLiteral("favourites not saved: the existing file could not be read"));
    } else {
        QString text;
        text.reserve(m_fav.Count() * 64);
        for (int i = 0; i < m_fav.Count(); ++i)
            text += RecordLine(m_fav.Name(i), m_fav.Url(i));
        written = EnsureFolderOf(FavoritesFile()) && platform::WriteAnsiFile(FavoritesFile(), text);
        if (!written)
            Trace(QStringLiteral("favourites file could not be written"));
    }
    // Reading back gives the tables exactly as stored; when nothing was stored the tables
    // keep the user's changes and only the folder list is rebuilt from them.
    if (written)
        ALoadFavFile();
    else
        RebuildFavPathName(m_fav.Names());
    return written;
}

void BrowsingData::RebuildFavPathName(const QStringList& names)
{
    QStringList folders;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype close = name.indexOf(QLatin1Char(']'), 1);
        if (close < 0)
            continue; // an unclosed bracket names no folder
        QString folder = name.mid(1, close - 1);
        folder.remove(QLatin1String("\r\n"));
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    }
    if (folders != m_favPathName) {
        m_favPathName = std::move(folders);
        Q_EMIT FavPathNameChanged();
    }
}

// ---- history

bool BrowsingData::IsOlderThan(const QString& path, const QDate& day) const
{
    // Day files are named without leading zeros, so some names stand for two dates of a year
    // (12 January and 2 November). A file last written before the day it is named for holds
    // the other, earlier date.
    const QDate written = QFileInfo(path).lastModified().date();
    return written.isValid() && written < day;
}

void BrowsingData::HLoadHisFile()
{
    FlushPendingSaves();
    m_fileHis.clear();
    m_fileHisList.clear();
    const QDate today = m_clock().date();
    const QDate yesterday = today.addDays(-1);
    m_todayDate = today;
    m_todayFileClaimed = QDate();

    const QString folder = HistoryFolder();
    const QString todayName = HistoryFileName(today);
    const QString yesterdayName = HistoryFileName(yesterday);
    // Plain byte-order sort: the order must not depend on the locale.
    m_fileHis = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    std::sort(m_fileHis.begin(), m_fileHis.end());

    RecordColumns todays;
    RecordColumns yesterdays;
    RecordColumns older;
    QByteArray bytes;
    const auto read = [&](const QString& name, RecordColumns* into) {
        bytes.clear();
        if (ReadDataFile(folder + name, &bytes) != FileRead::Read)
            return false;
        RecordColumns records = ParseRecordBytes(bytes);
        into->titles.append(std::move(records.titles));
        into->urls.append(std::move(records.urls));
        return true;
    };

    for (const QString& name : std::as_const(m_fileHis)) {
        // A file under today's or yesterday's name that was written earlier than that day is
        // another date's file of the same name: it is read as older history.
        const bool isToday = name == todayName && !IsOlderThan(folder + name, today);
        const bool isYesterday = name == yesterdayName && !IsOlderThan(folder + name, yesterday);
        if (!isToday && !isYesterday)
            m_fileHisList.append(name);
    }
    if (m_fileHis.contains(todayName) && !IsOlderThan(folder + todayName, today) && read(todayName, &todays))
        m_todayFileClaimed = today;
    if (m_fileHis.contains(yesterdayName) && !IsOlderThan(folder + yesterdayName, yesterday))
        read(yesterdayName, &yesterdays);
    for (const QString& name : std::as_const(m_fileHisList))
        read(name, &older);

    m_hisToday.Assign(std::move(todays.titles), std::move(todays.urls));
    m_hisYesterday.Assign(std::move(yesterdays.titles), std::move(yesterdays.urls));
    m_hisBefore.Assign(std::move(older.titles), std::move(older.urls));
}

bool BrowsingData::HSaveHisFile()
{
    m_historySaveTimer.stop();
    return WriteTodayHistory();
}

void BrowsingData::MoveAsideForeignDayFile(const QString& path)
{
    // The new name keeps the whole date the file was written on and can never be a day
    // file's name, so the loader reads it as older history from now on.
    const QFileInfo info(path);
    const QDate written = info.lastModified().date();
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-')
        + (written.isValid() ? written.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("earlier"));
    QString target = stem + QLatin1String(".dat");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n) + QLatin1String(".dat");
    if (QFile::rename(path, target))
        Trace(QStringLiteral("history file of another date kept as ") + QFileInfo(target).fileName());
}

bool BrowsingData::WriteTodayHistory()
{
    if (!m_todayDate.isValid())
        m_todayDate = m_clock().date();
    // Today's lists emptied at midnight by someone else before a waiting save ran: that
    // empty list is not the ended day's history, so its file is left as it is.
    if (m_hisToday.IsEmpty() && m_clock().date() != m_todayDate)
        return true;
    const QString path = HistoryFolder() + HistoryFileName(m_todayDate);
    // Before the first write of a day, a file already under that name holds entries we have
    // not loaded as today's (another date's, or unreadable): keep it under its own name.
    if (m_todayFileClaimed != m_todayDate && QFileInfo::exists(path)) {
        MoveAsideForeignDayFile(path);
        if (QFileInfo::exists(path)) {
            Trace(QStringLiteral("history not saved: ") + path + QStringLiteral(" could not be kept"));
            return false;
        }
    }
    QString text;
    text.reserve(m_hisToday.Count() * 64);
    for (int i = 0; i < m_hisToday.Count(); ++i) {
        if (!m_hisToday.Name(i).isEmpty())
            text += RecordLine(m_hisToday.Name(i), m_hisToday.Url(i));
    }
    const bool written = EnsureFolderOf(path) && platform::WriteAnsiFile(path, text);
    if (!written) {
        Trace(QStringLiteral("history file could not be written"));
        return false;
    }
    m_todayFileClaimed = m_todayDate;
    m_lastHistorySave.start();
    return true;
}

// ---- quick links

QImage BrowsingData::LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    const QString disk = QDir::isAbsolutePath(platform::ToDiskPath(path)) ? platform::ToDiskPath(path)
                                                                          : platform::AppFile(path);
    // Only a regular file: a pipe in a thumbnail's place would keep the start waiting for good.
    QFile file;
    if (!platform::OpenRegularFile(file, disk))
        return QImage();
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void BrowsingData::QLoadQlmFile()
{
    QByteArray bytes;
    const FileRead state = ReadDataFile(QuickLinkFile(), &bytes);
    m_quickLinksUnreadable = state == FileRead::Unreadable;
    if (m_quickLinksUnreadable)
        Trace(QStringLiteral("quick-link file cannot be read; it will not be overwritten"));
    if (state != FileRead::Read)
        return;
    const RecordColumns records = ParseRecordBytes(bytes);
    const int n = std::min(static_cast<int>(records.titles.size()), static_cast<int>(QuickLinks::kSlots));
    for (int k = 0; k < n; ++k) {
        m_quickLinks.SetQLTitle(k, records.titles.at(k));
        m_quickLinks.SetQLUrl(k, records.urls.at(k));
        m_quickLinks.SetQlPic(k, LoadPicture(QuickLinkPicFile(k)));
    }
}

bool BrowsingData::QSaveQlmFile()
{
    if (m_quickLinksUnreadable) {
        Trace(QStringLiteral("quick links not saved: the existing file could not be read"));
        return false;
    }
    QString text;
    for (int i = 0; i < QuickLinks::kSlots; ++i)
        text += RecordLine(m_quickLinks.QLTitle(i), m_quickLinks.QLUrl(i));
    const bool written = EnsureFolderOf(QuickLinkFile()) && platform::WriteAnsiFile(QuickLinkFile(), text);
    if (!written)
        Trace(QStringLiteral("quick-link file could not be written"));
    return written;
}

bool BrowsingData::SaveQlThumbnail(int i)
{
    const QImage picture = m_quickLinks.QlPic(i);
    if (picture.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG, as the file name says; thumbnails written as bitmaps by older versions still load,
    // since LoadPicture takes the format from the content.
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(85);
    if (!writer.write(picture))
        return false;
    const QString path = QuickLinkPicFile(i);
    return EnsureFolderOf(path) && platform::WriteFileAtomic(path, bytes);
}

void BrowsingData::RemoveQlThumbnail(int i)
{
    if (!QuickLinks::IsSlot(i))
        return;
    QFile::remove(QuickLinkPicFile(i));
    m_quickLinks.SetQlPic(i, QImage());
}

// ---- tab titles

bool BrowsingData::WritePageTitles(const QStringList& titles)
{
    QString text;
    for (const QString& title : titles)
        text += TitleLine(title);
    const QString path = PageTitleFile();
    if (!EnsureFolderOf(path))
        return false;
    const QString mark = PrivatePageTitleMark();
    if (m_privacyMode && m_privacyMode()) {
        // The mark goes first: a crash between the two leaves no private title unmarked.
        return platform::WriteFileAtomic(mark, QByteArray()) && platform::WriteAnsiFile(path, text);
    }
    if (!platform::WriteAnsiFile(path, text))
        return false;
    QFile::remove(mark);
    return true;
}

void BrowsingData::ForgetPrivatePageTitles()
{
    const QString mark = PrivatePageTitleMark();
    const QFileInfo markInfo(mark);
    if (!markInfo.exists() && !markInfo.isSymLink())
        return;
    const QString path = PageTitleFile();
    bool exists = false;
    const QString text = platform::ReadAnsiFile(path, &exists);
    if (exists) {
        qsizetype lines = text.count(QLatin1Char('\n'));
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            ++lines;
        lines = std::min<qsizetype>(lines, kMostPageTitleLines);
        QString emptied;
        for (qsizetype i = 0; i < lines; ++i)
            emptied += TitleLine(QString());
        // The mark stays for the next try when the file could not be written.
        if (!platform::WriteAnsiFile(path, emptied))
            return;
    }
    QFile::remove(mark);
}

} // namespace shell
