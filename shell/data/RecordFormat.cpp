#include "shell/data/RecordFormat.h"

#include "shell/data/AnsiDecoder.h"

#include <QByteArrayView>

namespace shell {
namespace {

const QString kNameOpen = QStringLiteral("<name>");
const QString kNameClose = QStringLiteral("</name>");
const QString kUrlOpen = QStringLiteral("<url>");
const QString kUrlClose = QStringLiteral("</url>");

// Text between the first `open` and the first `close` after it; false when either is missing.
// Used on decoded text and on the raw bytes of a file alike.
template <typename View, typename Tag>
bool Between(View line, const Tag& open, const Tag& close, View* out)
{
    const qsizetype at = line.indexOf(open);
    if (at < 0)
        return false;
    const qsizetype start = at + open.size();
    const qsizetype end = line.indexOf(close, start);
    if (end < 0)
        return false;
    *out = line.sliced(start, end - start);
    return true;
}

QString WithoutCrLf(QStringView text)
{
    QString value = text.toString();
    if (value.contains(QLatin1Char('\r')))
        value.remove(QLatin1String("\r\n"));
    return value;
}

} // namespace

QString OneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString RecordLine(const QString& title, const QString& url)
{
    return kNameOpen + OneLine(title) + kNameClose + kUrlOpen + OneLine(url) + kUrlClose
        + QLatin1String("\r\n");
}

bool ParseRecord(QStringView line, QString* title, QString* url)
{
    QStringView t;
    QStringView u;
    if (line.isEmpty() || !Between(line, kNameOpen, kNameClose, &t)
        || !Between(line, kUrlOpen, kUrlClose, &u))
        return false;
    *title = WithoutCrLf(t);
    *url = WithoutCrLf(u);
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
    static const QByteArrayView nameClose("</name>");
    static const QByteArrayView urlOpen("<url>");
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
        if (!line.isEmpty() && Between(line, nameOpen, nameClose, &title)
            && Between(line, urlOpen, urlClose, &url)) {
            columns.titles.append(decoder.Decode(title.data(), title.size()));
            columns.urls.append(decoder.Decode(url.data(), url.size()));
        }
        start = end + 1;
    }
    return columns;
}

QString TitleLine(const QString& title)
{
    return kNameOpen + OneLine(title) + kNameClose + QLatin1String("\r\n");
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
