/*
 * Turns a message text into a checked request, and builds the picture's path and the report text
 * from an ID. Nothing here keeps state or touches the disk. ParseScreenshotRequest tests the
 * scheme first, then reads both fields and lets IsPlainId decide; the URL goes through unchecked,
 * so it may be empty.
 */
#include "companions/screenshot/ScreenshotRequest.h"

#include "platform/dde/MessageFields.h"

namespace companions::screenshot {
namespace {

const QString& Scheme()
{
    static const QString scheme = QStringLiteral("veltranascreenshot://");
    return scheme;
}

} // namespace

bool IsPlainId(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        // Spelled-out ranges keep to ASCII; QChar::isLetterOrNumber would also take Chinese
        // characters.
        const bool letterOrDigit = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z')
                                   || (u >= u'A' && u <= u'Z');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

std::optional<ScreenshotRequest> ParseScreenshotRequest(const QString& text)
{
    // A text shorter than the scheme comes back whole from left() and compares unequal.
    if (text.left(Scheme().size()).toLower() != Scheme())
        return std::nullopt;
    ScreenshotRequest request;
    request.id = platform::dde::MessageField(text, QStringLiteral("ID"));
    request.url = platform::dde::MessageField(text, QStringLiteral("URL"));
    if (!IsPlainId(request.id))
        return std::nullopt;
    return request;
}

QString PictureFilePath(const QString& tempFolder, const QString& id)
{
    return tempFolder + QStringLiteral("sc") + id + QStringLiteral(".jpg");
}

QString ScreenshotReport(const QString& id, const QString& file)
{
    const QString& end = platform::dde::FieldTerminator;
    return QStringLiteral("veltranascreenshotback://ID=") + id + end + QStringLiteral("FILE=")
           + file + end;
}

} // namespace companions::screenshot
