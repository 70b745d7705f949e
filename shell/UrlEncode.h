#pragma once

#include <QString>

namespace shell {

// Percent-encodes search text as UTF-8: every byte except ASCII letters, digits and "-._~" is
// escaped with upper-case hex digits, so "a&b" or "c++" reach the search service intact.
// A surrogate pair becomes one four-byte sequence.
QString UrlEncodeUtf8(const QString& text);

// Percent-encodes search text in the Chinese ANSI code page (GBK): letters, digits and "-,./"
// stay, a double-byte character becomes two escapes, every other byte one escape; a character
// GBK cannot hold becomes "%3F".
QString UrlEncodeAnsi(const QString& text);

// True when the template asks for the ANSI encoding ("gb2312" in any letter case).
bool TemplateWantsAnsi(const QString& templ);

// The search address: every "[URL]" of the template replaced by the encoded text.
QString FillSearchTemplate(const QString& templ, const QString& text);

} // namespace shell
