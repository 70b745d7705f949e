#pragma once

#include <QString>

namespace platform::dde {

// The terminator that ends every field of a message: three backslashes.
inline const QString FieldTerminator = QStringLiteral("\\\\\\");

// Value of `key` (without "=") in a message: read only at field boundaries (right after the
// scheme's "://", at the very start of a text without scheme, or right after a "\\\" terminator),
// up to the next "\\\" or the end, CR LF pairs removed; an absent key gives "". Keys are
// case-sensitive. Matching only at boundaries keeps a value that happens to contain "NAME=" or
// "PATH=" (a download address, say) from standing in for the real field.
QString MessageField(const QString& message, const QString& key);

// Length of the leading scheme including its "://" ("veltranadownload://..." -> 19), 0 when the
// text does not begin with one (letters, digits, '.', '+', '-', '_' and then "://").
int SchemeLength(const QString& message);

} // namespace platform::dde
