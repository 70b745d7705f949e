/*
 * Keeps the registered functions in one static table, which the setters write and the getters read
 * back; an entry nobody registered reads as null. There is no locking, so calls have to stay on
 * one thread.
 */
#include "imaging/core/ImageReaders.h"

#include <QDebug>

namespace imaging {

namespace {

struct ReaderTable
{
    // Indexed by the numeric value of ImageReaderKind, so a fifth kind needs a larger array here
    // and a wider bound in Slot.
    ImageReaderFn readers[4] = { nullptr, nullptr, nullptr, nullptr };
    PngEncoderFn pngEncoder = nullptr;
    IconDirectoryFn iconDirectory = nullptr;
    LoadErrorHook errorHook;
};

ReaderTable& Table()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a constructed table.
    static ReaderTable table;
    return table;
}

int Slot(ImageReaderKind kind)
{
    const int slot = static_cast<int>(kind);
    return (slot >= 0 && slot < 4) ? slot : -1;
}

} // namespace

void RegisterImageReader(ImageReaderKind kind, ImageReaderFn reader)
{
    const int slot = Slot(kind);
    if (slot >= 0)
        Table().readers[slot] = reader;
}

ImageReaderFn RegisteredImageReader(ImageReaderKind kind)
{
    const int slot = Slot(kind);
    return slot >= 0 ? Table().readers[slot] : nullptr;
}

void RegisterPngEncoder(PngEncoderFn encoder)
{
    Table().pngEncoder = encoder;
}
PngEncoderFn RegisteredPngEncoder()
{
    return Table().pngEncoder;
}
void RegisterIconDirectoryReader(IconDirectoryFn reader)
{
    Table().iconDirectory = reader;
}
IconDirectoryFn RegisteredIconDirectoryReader()
{
    return Table().iconDirectory;
}

void SetLoadErrorHook(LoadErrorHook hook)
{
    Table().errorHook = std::move(hook);
}

void ReportLoadError(const QString& description)
{
    if (Table().errorHook)
        Table().errorHook(description);
    else
        qWarning().noquote() << "image load:" << description;
}

} // namespace imaging
