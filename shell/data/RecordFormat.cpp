#include "shell/data/RecordFormat.h"

#include "shell/data/AnsiDecoder.h"

#include <QByteArrayView>

namespace shell {
namespace {

const QString kNameOpen = QStringLiteral("<name>");
const QString kNameClose = QStringLiteral("</name>");
const QString kUrlOpen = QStringLiteral("<url>");
const QString kUrlClose = QStringLiteral("</url>");

// A field escaped at most this many times its length in characters ("&amp;" for "&"): so many
// bytes or characters of a field always hold its first kMax characters whole.
constexpr qsizetype kEscapeWidth = 5;

// The fields of a record line "<name>TITLE</name><url>ADDRESS</url>": the title starts right
// after the leading "<name>", the address ends at the closing "</url>" that ends the line, and
// the two are parted by the last "</name><url>" between. Nothing else on the line is read, so a
// title written by an older version with tags in it stays a title. Used on decoded text and on
// the raw bytes of a file alike (the tags are ASCII and no GBK trail byte is '<').
// Blanks and NUL bytes around a record (a file cut short on a crash can end in NULs) are no text
// of its fields.
bool IsPad(char c)
{
    return c == ' ' || c == '\t' || c == '\0' || c == '\r';
}
bool IsPad(QChar c)
{
    return c.unicode() < 0x80 && IsPad(char(c.unicode()));
}

template <typename View, typename Tag>
bool SplitRecord(View line, const Tag& nameOpen, const Tag& separator, const Tag& urlClose, View* title,
    View* url)
{
    while (!line.isEmpty() && IsPad(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && IsPad(line.back()))
        line.chop(1);
    if (!line.startsWith(nameOpen) || !line.endsWith(urlClose))
        return false;
    const qsizetype end = line.size() - urlClose.size();
    const qsizetype at = line.lastIndexOf(separator, end - separator.size());
    if (at < nameOpen.size())
        return false;
    *title = line.sliced(nameOpen.size(), at - nameOpen.size());
    *url = line.sliced(at + separator.size(), end - at - separator.size());
    return true;
}

// The decoded field: escapes undone, CR LF pairs removed, cut to `max` characters.
QString FieldValue(QString value, qsizetype max)
{
    value = Unescaped(value);
    if (value.contains(QLatin1Char('\r')))
        value.remove(QLatin1String("\r\n"));
    if (value.size() > max)
        value.truncate(max);
    return value;
}

template <typename View>
View Bounded(View field, qsizetype max)
{
    return field.size() > max * kEscapeWidth ? field.first(max * kEscapeWidth) : field;
}

// Whether `text` at `i` begins one of the escapes that Unescaped turns back.
bool AtEscape(QStringView text, qsizetype i)
{
    const QStringView rest = text.sliced(i + 1);
    return rest.startsWith(QLatin1String("lt;")) || rest.startsWith(QLatin1String("amp;"));
}

} // namespace

QString Escaped(const QString& text)
{
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('&') && AtEscape(text, i))
            out += QLatin1String("&amp;");
        else
            out += c;
    }
    return out;
}

QString Unescaped(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&') && AtEscape(text, i)) {
            const bool lt = text.at(i + 1) == QLatin1Char('l');
            out += lt ? QLatin1Char('<') : QLatin1Char('&');
            i += lt ? 3 : 4;
        } else {
            out += c;
        }
    }
    return out;
}

QString OneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString RecordLine(const QString& title, const QString& url)
{
    return kNameOpen + Escaped(OneLine(title)) + kNameClose + kUrlOpen + Escaped(OneLine(url)) + kUrlClose
        + QLatin1String("\r\n");
}

bool ParseRecord(QStringView line, QString* title, QString* url)
{
    static const QString separator = kNameClose + kUrlOpen;
    QStringView t;
    QStringView u;
    if (!SplitRecord(line, kNameOpen, separator, kUrlClose, &t, &u))
        return false;
    *title = FieldValue(Bounded(t, kTitleMax).toString(), kTitleMax);
    *url = FieldValue(Bounded(u, kAddressMax).toString(), kAddressMax);
    return true;
}

RecordColumns ParseRecords(const QString& text)
{
    RecordColumns columns;
    const QStringView all(text);
    qsizetype start = 0;
    QString title;
    QString url;
    while (start < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = all.size();
        QStringView line = all.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (ParseRecord(line, &title, &url)) {
            columns.titles.append(title);
            columns.urls.append(url);
        }
        start = end + 1;
    }
    return columns;
}

RecordColumns ParseRecordBytes(const QByteArray& gbk)
{
    static const QByteArrayView nameOpen("<name>");
    static const QByteArrayView separator("</name><url>");
    static const QByteArrayView urlClose("</url>");

    RecordColumns columns;
    AnsiDecoder decoder;
    const QByteArrayView all(gbk);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArrayView title;
        QByteArrayView url;
        if (SplitRecord(line, nameOpen, separator, urlClose, &title, &url)) {
            // An over-long field is cut before it is decoded: one huge record costs no more
            // than a long one, and the records after it are read as ever.
            title = Bounded(title, kTitleMax);
            url = Bounded(url, kAddressMax);
            columns.titles.append(FieldValue(decoder.Decode(title.data(), title.size()), kTitleMax));
            columns.urls.append(FieldValue(decoder.Decode(url.data(), url.size()), kAddressMax));
        }
        start = end + 1;
    }
    return columns;
}

QString TitleLine(const QString& title)
{
    return kNameOpen + Escaped(OneLine(title)) + kNameClose + QLatin1String("\r\n");
}

QString StoredAddress(const QString& url)
{
    static const QString http = QStringLiteral("http://");
    static const QString file = QStringLiteral("file:///");
    if (url.startsWith(http))
        return url.mid(http.size());
    if (url.startsWith(file))
        return url.mid(file.size() - 1);
    return url;
}

QString HistoryFileName(const QDate& day)
{
    return QString::number(day.year()) + QString::number(day.month()) + QString::number(day.day())
        + QLatin1String(".dat");
}

} // namespace shell
