#include "companions/common/DownloadNames.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace companions {
namespace {

constexpr int MaxNameBytes = 255;

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)
        // Marks that turn the direction of the text after them.
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}

bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The text before the extension and the extension with its dot ("a" and ".zip"); a name whose
// only dot leads it has no extension. A compressed tar archive's two are one: "a" and ".tar.gz",
// so that a number or a cut never comes between them.
void SplitExtension(const QString& name, QString& stem, QString& extension)
{
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        stem = name;
        extension.clear();
        return;
    }
    const QLatin1String tar(".tar");
    if (dot > tar.size() && QStringView(name).first(dot).endsWith(tar, Qt::CaseInsensitive))
        dot -= tar.size();
    stem = name.left(dot);
    extension = name.mid(dot);
}

// The longest start of `text` that takes at most `room` bytes on disk, whole characters only.
QString CutToBytes(const QString& text, int room)
{
    QString cut;
    for (const char32_t c : text.toUcs4()) {
        const QString next = cut + QString::fromUcs4(&c, 1);
        if (QFile::encodeName(next).size() > room)
            break;
        cut = next;
    }
    return cut;
}

// `stem` + `tail` within the bytes a file name may hold: the stem is cut, the tail kept (an
// extension too long to keep is cut with the rest).
QString FitLength(const QString& stem, const QString& tail)
{
    if (QFile::encodeName(stem + tail).size() <= MaxNameBytes)
        return stem + tail;
    const int tailBytes = int(QFile::encodeName(tail).size());
    if (tailBytes > MaxNameBytes / 2)
        return CutToBytes(stem + tail, MaxNameBytes);
    return CutToBytes(stem, MaxNameBytes - tailBytes) + tail;
}

QString FitLength(const QString& name)
{
    QString stem;
    QString extension;
    SplitExtension(name, stem, extension);
    return FitLength(stem, extension);
}

// A name a page or server chose is never a hidden file: leading dots (and the blanks after them)
// go, so ".bashrc" arrives as "bashrc".
QString WithoutLeadingDots(const QString& name)
{
    qsizetype from = 0;
    while (from < name.size() && (name.at(from) == QLatin1Char('.') || name.at(from).isSpace()))
        ++from;
    return name.mid(from);
}

// `text` with every "%XX" of two hexadecimal digits decoded; a '%' that starts no such escape
// stays as it was typed, so "bad%zz%.bin" keeps its letters and its extension.
QByteArray PercentDecoded(const QByteArray& text)
{
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '%' && i + 2 < text.size() && hex(text.at(i + 1)) >= 0 && hex(text.at(i + 2)) >= 0) {
            out += char(hex(text.at(i + 1)) * 16 + hex(text.at(i + 2)));
            i += 2;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

QString WithoutControlCharacters(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (!IsControl(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString SafeFileName(const QString& name)
{
    QString out = WithoutControlCharacters(name);
    out.replace(QLatin1Char('/'), QLatin1Char('_'));
    out.replace(QLatin1Char('\\'), QLatin1Char('_'));
    out = out.trimmed();
    // Dots and blanks at the end are no part of a name (other systems drop them, and a name
    // that ends so hides its real extension); a name cut to fit may end so again.
    const auto dropEnd = [](QString& text) {
        while (!text.isEmpty() && (text.endsWith(QLatin1Char('.')) || text.back().isSpace()))
            text.chop(1);
    };
    dropEnd(out);
    out = FitLength(out);
    dropEnd(out);
    return out;
}

QString DownloadNameFromAddress(const QString& address)
{
    QString text = address.trimmed();
    // The query and the fragment are no part of the path, whatever they hold.
    const auto end = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char('?') || c == QLatin1Char('#'); });
    text.truncate(end - text.cbegin());
    const qsizetype cut = qMax(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')));
    if (cut < 0)
        return QString();
    const QString element = SafeFileName(QString::fromUtf8(PercentDecoded(text.mid(cut + 1).toUtf8())));
    if (element.lastIndexOf(QLatin1Char('.')) <= 0)
        return QString();
    return WithoutLeadingDots(element);
}

QString FallbackDownloadName(const QString& address)
{
    const QUrl url(address.trimmed());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString element = WithoutLeadingDots(SafeFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)));
    if (!element.isEmpty())
        return element;
    const QString host = WithoutLeadingDots(SafeFileName(url.host()));
    return host.isEmpty() ? QStringLiteral("download") : host;
}

QString DownloadNameFromDisposition(const QByteArray& value)
{
    QString plain;
    QString extended;
    // Parameters after the disposition type, split at ';' outside quotes.
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && quoted && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
            continue;
        }
        if (c == ';' && !quoted) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const int eq = part.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = part.left(eq).trimmed().toLower();
        QByteArray text = part.mid(eq + 1).trimmed();
        if (key == "filename*") {
            // charset'language'percent-encoded: UTF-8 is what servers send; others are read as Latin-1.
            const int first = text.indexOf('\'');
            const int second = first < 0 ? -1 : text.indexOf('\'', first + 1);
            if (second < 0)
                continue;
            const QByteArray charset = text.left(first).toLower();
            const QByteArray bytes = PercentDecoded(text.mid(second + 1));
            extended = charset == "utf-8" ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        } else if (key == "filename") {
            if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
                text = text.mid(1, text.size() - 2);
                QByteArray unescaped;
                for (int k = 0; k < text.size(); ++k) {
                    if (text.at(k) == '\\' && k + 1 < text.size())
                        ++k;
                    unescaped += text.at(k);
                }
                text = unescaped;
            }
            plain = QString::fromUtf8(text);
        }
    }
    const QString chosen = extended.isEmpty() ? plain : extended;
    // A path in the header counts only with its last element.
    QString name = chosen;
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    return WithoutLeadingDots(SafeFileName(name));
}

namespace {

// The first free one of `name`, "stem(1).ext", "stem(2).ext", … by `taken`.
QString FirstFreeName(const std::function<bool(const QString&)>& taken, const QString& name)
{
    if (name.isEmpty())
        return name;
    if (!taken(name))
        return name;
    QString stem;
    QString extension;
    SplitExtension(name, stem, extension);
    // A name that already carries a small number ("big(1).bin", as proposed before) counts on
    // from it rather than growing a second one.
    int first = 1;
    static const QRegularExpression numbered(QStringLiteral("^(.+)\\(([1-9][0-9]{0,2})\\)$"));
    if (const QRegularExpressionMatch m = numbered.match(stem); m.hasMatch()) {
        stem = m.captured(1);
        first = m.captured(2).toInt() + 1;
    }
    for (int n = first; n < first + 10000; ++n) {
        const QString candidate = FitLength(stem, QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension);
        if (!taken(candidate))
            return candidate;
    }
    return QString();
}

} // namespace

QString FreeFileName(const QString& folder, const QString& name)
{
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return FirstFreeName([&base](const QString& candidate) { return Exists(base + candidate); }, name);
}

QString FreeFileName(int folderFd, const QString& name)
{
    return FirstFreeName([folderFd](const QString& candidate) {
        struct stat st {};
        return ::fstatat(folderFd, QFile::encodeName(candidate).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }, name);
}

} // namespace companions
