#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace shell {

// The line formats of the browsing-data files. A record is one line:
//   <name>TITLE</name><url>ADDRESS</url>
// and the tab-title file holds lines "<name>TITLE</name>". Lines end in CR LF.

// Titles and addresses as lists of equal length, in file order.
struct RecordColumns
{
    QStringList titles;
    QStringList urls;
};

// A title or address with every CR and LF removed, so that one record stays one line.
QString OneLine(QString text);

// The record line for a title and an address, CR LF included.
QString RecordLine(const QString& title, const QString& url);

// Reads one line (without its line end). A line lacking either tag pair in order gives false
// and leaves the outputs untouched; empty lines give false.
bool ParseRecord(QStringView line, QString* title, QString* url);

// Every valid record of a file's text, in order; empty and broken lines are skipped.
RecordColumns ParseRecords(const QString& text);

// The same records read straight from the file's GBK bytes (the tags are ASCII and no GBK
// trail byte can be '<' or a line end), decoding only the fields: much less to allocate for
// a large file than decoding it whole first.
RecordColumns ParseRecordBytes(const QByteArray& gbk);

// The tab-title line "<name>TITLE</name>" with CR LF.
QString TitleLine(const QString& title);

// The address as history stores it: a leading "http://" is dropped, and a leading "file://"
// too, so that a local path keeps its own leading "/". Other text, including addresses
// carried inside a parameter, is kept as it is.
QString StoredAddress(const QString& url);

// The name of a day's history file: year, month and day as decimal numbers without leading
// zeros, then ".dat" (9 December 2026 gives "2026129.dat").
QString HistoryFileName(const QDate& day);

} // namespace shell
