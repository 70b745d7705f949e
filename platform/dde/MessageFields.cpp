/*
 * Walks the message once from left to right: the scheme length gives the first place a key may
 * start, and each terminator run gives the next.
 */
#include "platform/dde/MessageFields.h"

namespace platform::dde {

int SchemeLength(const QString& message)
{
    int i = 0;
    for (; i < message.size(); ++i) {
        const QChar c = message.at(i);
        // The ASCII limit is needed because isLetterOrNumber also accepts letters of other
        // scripts.
        const bool schemeChar = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.')
                                || c == QLatin1Char('+') || c == QLatin1Char('-')
                                || c == QLatin1Char('_');
        if (!schemeChar)
            break;
    }
    if (i > 0 && message.mid(i, 3) == QLatin1String("://"))
        return i + 3;
    return 0;
}

QString MessageField(const QString& message, const QString& key)
{
    // An empty key would search for "=" alone and match a field that begins with it.
    if (key.isEmpty())
        return {};
    const QString needle = key + QLatin1Char('=');
    const int first = SchemeLength(message);
    int boundary = first;
    QString value;
    bool found = false;
    // After a closing terminator boundary equals the size: nothing matches there and the search
    // for another terminator ends the loop.
    while (boundary >= 0 && boundary <= message.size()) {
        if (QStringView(message).mid(boundary).startsWith(needle)) {
            const int start = boundary + int(needle.size());
            const int end = message.indexOf(FieldTerminator, start);
            value = end < 0 ? message.mid(start) : message.mid(start, end - start);
            found = true;
            // With a repeated key the first field wins.
            break;
        }
        const int next = message.indexOf(FieldTerminator, boundary);
        if (next < 0)
            break;
        // A value ending in a backslash makes a longer run ("dir\\\\NAME="): the next key
        // starts after the whole run.
        boundary = next + int(FieldTerminator.size());
        while (boundary < message.size() && message.at(boundary) == QLatin1Char('\\'))
            ++boundary;
    }
    if (!found)
        return {};
    // Done after the cut, so backslashes split by a line break never join into a terminator.
    value.remove(QStringLiteral("\r\n"));
    return value;
}

} // namespace platform::dde
