#pragma once

// The table through which the picture readers and the PNG writer of imaging/codecs plug into
// c32bppDIB's load dispatcher and PNG saving, without the core naming them (see the contract at
// the top of c32bppDIB.h). Registration replaces an earlier entry of the same kind; a null
// function removes it. Everything here runs on the user-interface thread.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <functional>

namespace imaging {

class c32bppDIB;
struct IconSizeEntry;

// What one reader is asked to read. The bytes are read in place; the range
// [streamStart, streamStart + streamLength) always lies inside `bytes`.
struct ImageReadRequest
{
    const QByteArray* bytes = nullptr; // never null when a reader is called
    QString fileName; // the file the bytes came from; empty for byte loads
    qint32 streamStart = 0;
    qint32 streamLength = 0;
    qint32 iconCx = 0; // wished icon entry size, 0 = reader's choice
    qint32 iconCy = 0;
    qint32 iconBitDepth = 32; // wished icon entry depth (1..32)
    qint32 gdiToken = 0; // the host's token for the "GDI+" layer
    QString pendingError; // set by the PNG reader to report a decoding error
};

enum class ImageReaderKind { Png = 0, Gif = 1, Ico = 2, Bmp = 3 };

using ImageReaderFn = bool (*)(c32bppDIB& host, ImageReadRequest& request);
// The toolkit's own PNG writer: the whole picture as a PNG file image into `out`.
using PngEncoderFn = bool (*)(const c32bppDIB& source, QByteArray& out);
// Lists the entries of an ICO/CUR file image in file order; false when the bytes are not one.
using IconDirectoryFn = bool (*)(const QByteArray& bytes, QVector<IconSizeEntry>& entries);

void RegisterImageReader(ImageReaderKind kind, ImageReaderFn reader);
ImageReaderFn RegisteredImageReader(ImageReaderKind kind);
void RegisterPngEncoder(PngEncoderFn encoder);
PngEncoderFn RegisteredPngEncoder();
void RegisterIconDirectoryReader(IconDirectoryFn reader);
IconDirectoryFn RegisteredIconDirectoryReader();

// The load dispatcher reports a reader's pending error here instead of showing a dialog.
// Default: a warning in the log. Pass an empty function to restore the default.
using LoadErrorHook = std::function<void(const QString& description)>;
void SetLoadErrorHook(LoadErrorHook hook);
void ReportLoadError(const QString& description);

} // namespace imaging
