#include "platform/AnsiCodec.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
int Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Runs iconv over `in`; an unconvertible unit is replaced by '?' and skipped by `skip(ptr)` bytes.
template <typename Skip>
QByteArray Convert(const char* to, const char* from, const QByteArray& in, Skip skip)
{
    QByteArray out;
    if (in.isEmpty())
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    size_t used = 0;
    while (srcLeft > 0) {
        if (static_cast<size_t>(out.size()) - used < 16)
            out.resize(out.size() * 2);
        char* dst = out.data() + used;
        size_t dstLeft = static_cast<size_t>(out.size()) - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = static_cast<size_t>(dst - out.data());
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or a truncated sequence at the end: one '?' for the bad unit.
        out[static_cast<qsizetype>(used++)] = '?';
        size_t n = std::min(srcLeft, static_cast<size_t>(skip(static_cast<unsigned char>(*src))));
        src += n;
        srcLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(static_cast<qsizetype>(used));
    return out;
}

} // namespace

QByteArray ToAnsi(const QString& text)
{
    return Convert("CP936", "UTF-8", text.toUtf8(), Utf8Length);
}

QString FromAnsi(const QByteArray& bytes)
{
    // A bad lead byte of a double-byte pair costs one byte, so the next character resyncs.
    return QString::fromUtf8(Convert("UTF-8", "CP936", bytes, [](unsigned char) { return 1; }));
}

} // namespace platform
