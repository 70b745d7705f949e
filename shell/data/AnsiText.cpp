#include "shell/data/AnsiText.h"

#include "platform/AnsiCodec.h"

#include <QtEndian>
#include <cerrno>
#include <iconv.h>

namespace shell {
namespace {

class Converter
{
public:
    Converter()
        : m_cd(iconv_open(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", "CP936"))
    {
    }
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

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
            const size_t r = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            dst = reinterpret_cast<QChar*>(out);
            if (r != static_cast<size_t>(-1) || errno == E2BIG)
                break; // done (E2BIG cannot happen: the room is always enough)
            *dst++ = QLatin1Char('?');
            ++in;
            --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t m_cd;
};

} // namespace

QString DecodeAnsiText(const QByteArray& bytes)
{
    Converter converter;
    if (!converter.ok())
        return platform::FromAnsi(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* dst = text.data();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            *dst++ = QLatin1Char(static_cast<char>(p[i++]));
            continue;
        }
        // A double-byte run ends before an ASCII byte that follows another ASCII byte: that
        // byte can be no trail byte, so the run holds whole characters only.
        const qsizetype start = i;
        qsizetype j = i + 1;
        while (j < n && !(p[j] < 0x80 && p[j - 1] < 0x80))
            ++j;
        converter.Run(bytes.constData() + start, static_cast<size_t>(j - start), dst);
        i = j;
    }
    text.truncate(dst - text.constData());
    return text;
}

} // namespace shell
