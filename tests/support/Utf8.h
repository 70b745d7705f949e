#pragma once

#include <QString>

namespace testsupport {

// A text written in the test's source (UTF-8), e.g. U("新标签页").
inline QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace testsupport
