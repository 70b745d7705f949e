/*
 * Turns typed text into a search address. FillSearchTemplate lets the template choose the
 * encoding, encodes the text once and puts the result in place of each marker. Both encoders go
 * from text to bytes and share one escape writer, but they keep different punctuation: the ANSI
 * one escapes "_" and "~", the UTF-8 one "," and "/".
 */
#include "shell/UrlEncode.h"

#include "platform/AnsiCodec.h"

namespace shell {
namespace {

const char kHex[] = "0123456789ABCDEF";

// Takes an unsigned byte because a negative char would index before the digit table; 0xE4 gives
// "%E4".
void AppendEscape(QString& out, unsigned char byte)
{
    out += QLatin1Char('%');
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0x0F]);
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QString UrlEncodeUtf8(const QString& text)
{
    QString out;
    // A lone surrogate has no UTF-8 form; toUtf8 turns it into U+FFFD, which is encoded as usual.
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        if (IsAsciiLetter(ch) || IsAsciiDigit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~')
            out += QLatin1Char(ch);
        else
            AppendEscape(out, static_cast<unsigned char>(ch));
    }
    return out;
}

QString UrlEncodeAnsi(const QString& text)
{
    static const QString kKept = QStringLiteral("-,.0123456789/");
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (kKept.contains(c)) {
            out += c;
            continue;
        }
        // A surrogate pair is one character of the text.
        const qsizetype len = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QByteArray bytes = platform::ToAnsi(text.mid(i, len));
        // The loop's own ++i adds the last step, so a pair of two units is passed over whole.
        i += len - 1;
        if (bytes.size() == 1 && IsAsciiLetter(bytes.at(0))) {
            out += QLatin1Char(bytes.at(0));
            continue;
        }
        for (char b : bytes)
            AppendEscape(out, static_cast<unsigned char>(b));
    }
    return out;
}

bool TemplateWantsAnsi(const QString& templ)
{
    return templ.contains(QLatin1String("gb2312"), Qt::CaseInsensitive);
}

QString FillSearchTemplate(const QString& templ, const QString& text)
{
    const QString encoded = TemplateWantsAnsi(templ) ? UrlEncodeAnsi(text) : UrlEncodeUtf8(text);
    QString result = templ;
    // Brackets in the text are already escaped, so a typed "[URL]" goes in as "%5BURL%5D".
    result.replace(QLatin1String("[URL]"), encoded, Qt::CaseSensitive);
    return result;
}

} // namespace shell
