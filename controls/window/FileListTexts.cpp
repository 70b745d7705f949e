#include "controls/window/FileListTexts.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace controls {

namespace {

// The columns of the toolkit's file list.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The toolkit sizes its columns for short English texts: a size, a Chinese type name ("纯文本文档")
// or a date with a two-digit month and day would lose its middle. The size, type and date
// columns take the width of what they hold, as rows come and go; the name column, the widest,
// gives up what they need and takes what is left.
void FitColumns(QTreeView& list)
{
    QHeaderView* header = list.header();
    header->setStretchLastSection(false);
    for (int column : { kSizeColumn, kTypeColumn, kDateColumn })
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
}

// A size as the desktop's file lists say it: whole kilobytes up to a megabyte (rounded up, so
// that a file of a few bytes is not "0 KB"), then megabytes and gigabytes to two places; the
// unit of 1024 bytes.
QString SizeText(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = kKilo * 1024;
    constexpr qint64 kGiga = kMega * 1024;
    if (bytes < kKilo)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < kMega)
        return QStringLiteral("%1 KB").arg((bytes + kKilo - 1) / kKilo);
    if (bytes < kGiga)
        return QStringLiteral("%1 MB").arg(double(bytes) / kMega, 0, 'f', 2);
    return QStringLiteral("%1 GB").arg(double(bytes) / kGiga, 0, 'f', 2);
}

// Gives each file dialog FileListTexts as it is first shown. A dialog with a proxy of its own,
// or one the desktop draws (no list of the toolkit in it), is left as it is.
class FileDialogWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            auto* dialog = qobject_cast<QFileDialog*>(watched);
            QTreeView* list = dialog ? dialog->findChild<QTreeView*>() : nullptr;
            if (list && !dialog->proxyModel() && !dialog->findChild<FileListTexts*>()
                && dialog->findChild<QFileSystemModel*>()) {
                dialog->setProxyModel(new FileListTexts(dialog));
                FitColumns(*list);
            }
        }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

FileListTexts::FileListTexts(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

QVariant FileListTexts::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()
        || (index.column() != kSizeColumn && index.column() != kDateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale speaking; // the default locale: the interface's language
    if (index.column() == kSizeColumn) {
        if (files->isDir(source)) // a folder has no size of its own
            return QIdentityProxyModel::data(index, role);
        return SizeText(files->size(source));
    }
    const QDateTime changed = files->lastModified(source);
    return changed.isValid() ? speaking.toString(changed, QLocale::ShortFormat) : QString();
}

void UseFileListTexts(QApplication& app)
{
    app.installEventFilter(new FileDialogWatch(&app));
}

} // namespace controls
