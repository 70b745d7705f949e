// Clipboard pictures and dropped files: the parts of c32bppDIB that need the GUI application.

#include "imaging/core/c32bppDIB.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace imaging {

bool c32bppDIB::LoadPicture_ClipBoard()
{
    // Without a GUI application there is no clipboard (and asking for it would abort).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return false;
    const QImage image = clipboard->image();
    if (image.isNull())
        return false;
    return LoadPicture_StdPicture(image);
}

bool c32bppDIB::GetDroppedFileNames(const QMimeData* OLEDragDrop_DataObject, QStringList& names)
{
    names.clear();
    if (!OLEDragDrop_DataObject || !OLEDragDrop_DataObject->hasUrls())
        return false;
    for (const QUrl& url : OLEDragDrop_DataObject->urls()) {
        if (url.isLocalFile())
            names << url.toLocalFile();
    }
    return true;
}

} // namespace imaging
