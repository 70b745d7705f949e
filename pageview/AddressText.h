#pragma once

#include <QString>
#include <QStringDecoder>
#include <QUrl>

namespace pageview {

// The browser's own pages: the start page, and the page a closed tab's engine is left on.
inline const QString kStartPage = QStringLiteral("about:startpage");
inline const QString kClosedPage = QStringLiteral("about:vtclose");

// The address as text. Escapes that spell UTF-8 characters show as those characters (the
// engine's own way of showing an address); an address whose escapes stand for other bytes (a
// search sent in a legacy code page such as GB2312) shows fully escaped, exactly as it was
// sent, never half decoded into unrelated letters. Either form opens the same address again.
// A password written into the address is left out (the request keeps it; nothing shows it).
inline QString AddressText(const QUrl& given)
{
    const QUrl url = given.password().isEmpty() ? given : given.adjusted(QUrl::RemovePassword);
    const QByteArray sent = url.toEncoded();
    if (!sent.contains('%'))
        return url.toString();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString bytesAsUtf8 = utf8(QByteArray::fromPercentEncoding(sent));
    Q_UNUSED(bytesAsUtf8) // only whether they are UTF-8 counts
    return utf8.hasError() ? QString::fromLatin1(sent) : url.toString();
}

} // namespace pageview
