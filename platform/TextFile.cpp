#include "platform/TextFile.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QString ReadAnsiFile(const QString& path, bool* exists)
{
    QFile file(path);
    const bool present = QFileInfo(path).isFile();
    if (exists)
        *exists = present;
    if (!present || !file.open(QIODevice::ReadOnly))
        return QString();
    return FromAnsi(file.readAll());
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteAnsiFile(const QString& path, const QString& text)
{
    return WriteFileAtomic(path, ToAnsi(text));
}

std::optional<QString> FindKeyValue(const QString& text, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + key.size();
    const qsizetype end = text.indexOf(QLatin1String("\r\n"), start);
    QString value = end < 0 ? text.mid(start) : text.mid(start, end - start);
    value.remove(QLatin1String("\r\n"));
    return value;
}

QString KeyValue(const QString& text, const QString& key)
{
    return FindKeyValue(text, key).value_or(QString());
}

std::optional<QString> TaggedValue(const QString& text, const QString& open, const QString& close)
{
    const qsizetype at = text.indexOf(open);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + open.size();
    const qsizetype end = text.indexOf(close, start);
    if (end < 0)
        return std::nullopt;
    QString value = text.mid(start, end - start);
    value.remove(QLatin1String("\r\n"));
    return value;
}

} // namespace platform
