#include "shell/data/AnsiDecoder.h"

#include "platform/AnsiCodec.h"

#include <QSysInfo>
#include <cerrno>
#include <iconv.h>

namespace shell {

struct AnsiDecoder::Converter
{
    Converter()
        : cd(iconv_open(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", "CP936"))
    {
    }
    ~Converter()
    {
        if (ok())
            iconv_close(cd);
    }

    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }

    // Converts [src, src + n) to UTF-16 at *dst; a unit the code page cannot read becomes one
    // '?' and costs one byte, so the next character starts fresh (as FromAnsi does).
    void Run(const char* src, size_t n, QChar*& dst)
    {
        char* in = const_cast<char*>(src);
        size_t inLeft = n;
        while (inLeft > 0) {
            char* out = reinterpret_cast<char*>(dst);
            // GBK never gives more UTF-16 units than it has bytes.
            size_t outLeft = inLeft * sizeof(QChar);
            const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
            dst = reinterpret_cast<QChar*>(out);
            if (r != static_cast<size_t>(-1) || errno == E2BIG)
                break; // done (E2BIG cannot happen: the room is always enough)
            *dst++ = QLatin1Char('?');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }

    iconv_t cd;
};

AnsiDecoder::AnsiDecoder()
    : m_converter(std::make_unique<Converter>())
{
}

AnsiDecoder::~AnsiDecoder() = default;

QString AnsiDecoder::Decode(const char* bytes, qsizetype size)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    qsizetype i = 0;
    while (i < size && p[i] < 0x80)
        ++i;
    if (i == size)
        return QString::fromLatin1(bytes, size);
    if (!m_converter->ok())
        return platform::FromAnsi(QByteArray(bytes, size));

    QString text(size, Qt::Uninitialized);
    QChar* dst = text.data();
    for (qsizetype k = 0; k < i; ++k)
        *dst++ = QLatin1Char(static_cast<char>(p[k]));
    while (i < size) {
        if (p[i] < 0x80) {
            *dst++ = QLatin1Char(static_cast<char>(p[i++]));
            continue;
        }
        // A double-byte run ends before an ASCII byte that follows another ASCII byte: that
        // byte can be no trail byte, so the run holds whole characters only.
        const qsizetype start = i;
        qsizetype j = i + 1;
        while (j < size && !(p[j] < 0x80 && p[j - 1] < 0x80))
            ++j;
        m_converter->Run(bytes + start, static_cast<size_t>(j - start), dst);
        i = j;
    }
    text.truncate(dst - text.constData());
    return text;
}

QString DecodeAnsiText(const QByteArray& bytes)
{
    AnsiDecoder decoder;
    return decoder.Decode(bytes);
}

} // namespace shell
