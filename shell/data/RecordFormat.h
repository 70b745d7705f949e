#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace shell {

// The line formats of the browsing-data files. A record is one line:
//   <name>TITLE</name><url>ADDRESS</url>
// and the tab-title file holds lines "<name>TITLE</name>". Lines end in CR LF. Titles and
// addresses come from pages, so they are written escaped (see Escaped): no text of theirs can
// ever be read back as a tag, neither by us nor by an extension reading the tab titles.

// The longest title and address a record gives on reading, in characters; a longer field is
// cut. Far above anything a page gives, low enough that one damaged or planted record cannot
// stall the start with a field of a hundred megabytes.
inline constexpr qsizetype kTitleMax = 4096;
inline constexpr qsizetype kAddressMax = 65536;

// Titles and addresses as lists of equal length, in file order.
struct RecordColumns
{
    QStringList titles;
    QStringList urls;
};

// A field as it is written: "<" becomes "&lt;", and an "&" that would otherwise read as one of
// the two escapes ("&lt;", "&amp;") becomes "&amp;". Every other "&" stays as it is, so an
// address keeps its "&" and files written before the escapes read the same.
QString Escaped(const QString& text);
// The field as it was before Escaped; text without escapes is returned as it is.
QString Unescaped(const QString& text);

// A title or address with every CR and LF removed, so that one record stays one line.
QString OneLine(QString text);

// The record line for a title and an address (each made one line and escaped), CR LF included.
QString RecordLine(const QString& title, const QString& url);

// Reads one line (without its line end): it starts with "<name>", ends with "</url>" (blanks and
// NUL bytes around it aside), and the
// last "</name><url>" between parts the title from the address (older files could hold titles
// with tags in them; addresses never did). The fields are unescaped and cut to kTitleMax and
// kAddressMax. Any other line gives false and leaves the outputs untouched.
bool ParseRecord(QStringView line, QString* title, QString* url);

// Every valid record of a file's text, in order; empty and broken lines are skipped.
RecordColumns ParseRecords(const QString& text);

// The same records read straight from the file's GBK bytes (the tags are ASCII and no GBK
// trail byte can be '<' or a line end), decoding only the fields: much less to allocate for
// a large file than decoding it whole first.
RecordColumns ParseRecordBytes(const QByteArray& gbk);

// The tab-title line "<name>TITLE</name>" with CR LF, the title made one line and escaped.
QString TitleLine(const QString& title);

// The address as history stores it: a leading "http://" is dropped, and a leading "file://"
// too, so that a local path keeps its own leading "/". Other text, including addresses
// carried inside a parameter, is kept as it is.
QString StoredAddress(const QString& url);

// The name of a day's history file: year, month and day as decimal numbers without leading
// zeros, then ".dat" (9 December 2026 gives "2026129.dat").
QString HistoryFileName(const QDate& day);

} // namespace shell
