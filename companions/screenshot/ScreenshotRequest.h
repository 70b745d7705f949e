#pragma once

#include <QString>

#include <optional>

namespace companions::screenshot {

// One request for a page picture: "veltranascreenshot://ID=...\\\URL=...\\\".
struct ScreenshotRequest
{
    QString id;
    QString url;
};

// The request in `text`, or nothing when the text is not one this worker takes: the scheme is
// compared in lower case, and the ID must be letters and digits only because it becomes part of
// the picture's file name (anything else could point the file elsewhere).
std::optional<ScreenshotRequest> ParseScreenshotRequest(const QString& text);

// True for a non-empty text of ASCII letters and digits.
bool IsPlainId(const QString& id);

// "<temp folder>sc<ID>.jpg": the picture holds BMP data whatever its extension says, because the
// browser's tiles look for exactly this name.
QString PictureFilePath(const QString& tempFolder, const QString& id);

// "veltranascreenshotback://ID=<ID>\\\FILE=<file>\\\".
QString ScreenshotReport(const QString& id, const QString& file);

} // namespace companions::screenshot
