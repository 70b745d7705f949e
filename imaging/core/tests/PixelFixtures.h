#pragma once

// Small hand-made pictures for the toolkit's tests: pixels given top row first as BGRA.

#include "imaging/core/c32bppDIB.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace imaging::test {

using Px = std::array<uchar, 4>; // blue, green, red, alpha

inline void Fill(c32bppDIB& dib, std::initializer_list<Px> topDown)
{
    qint32 i = 0;
    for (const Px& p : topDown) {
        const qint32 x = i % dib.Width(), y = i / dib.Width();
        std::memcpy(dib.ScanLine(y) + 4 * x, p.data(), 4);
        ++i;
    }
}

inline void FillAll(c32bppDIB& dib, Px p)
{
    for (qint32 y = 0; y < dib.Height(); ++y)
        for (qint32 x = 0; x < dib.Width(); ++x)
            std::memcpy(dib.ScanLine(y) + 4 * x, p.data(), 4);
}

inline Px At(const c32bppDIB& dib, qint32 x, qint32 y)
{
    Px p;
    std::memcpy(p.data(), dib.ScanLine(y) + 4 * x, 4);
    return p;
}

// A w x h picture whose every pixel differs (opaque, colours from the position).
inline void FillGradient(c32bppDIB& dib)
{
    for (qint32 y = 0; y < dib.Height(); ++y)
        for (qint32 x = 0; x < dib.Width(); ++x) {
            uchar* p = dib.ScanLine(y) + 4 * x;
            p[0] = uchar(x * 7 + y);
            p[1] = uchar(y * 11 + x * 3);
            p[2] = uchar((x * y) & 0xFF);
            p[3] = 255;
        }
}

inline QByteArray Bytes(const c32bppDIB& dib)
{
    return QByteArray(reinterpret_cast<const char*>(dib.BitsPointer()), int(dib.byteCount()));
}

} // namespace imaging::test
