#pragma once

#include <QtGlobal>

namespace imaging {

// A colour value 0x00BBGGRR passes through; a system colour (high bit set, index in the low
// byte) becomes the colour of that index. The table holds the classic desktop's colours, so
// that a skin looks the same on every desktop theme.
qint32 TranslateColor(qint32 colour);

} // namespace imaging
