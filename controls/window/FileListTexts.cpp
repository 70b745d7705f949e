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
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The toolkit sizes the date column for a short English date; a Chinese one with a two-digit
// month and day would lose its middle. The name column, the widest, gives up what is missing.
void FitDateColumn(QTreeView& list)
{
    QHeaderView* header = list.header();
    const QString widest = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    const int needed = list.fontMetrics().horizontalAdvance(widest) + 16; // the cell's margins
    const int missing = needed - header->sectionSize(kDateColumn);
    if (missing <= 0)
        return;
    header->resizeSection(0, qMax(header->sectionSize(0) - missing, header->sectionSize(0) / 2));
    header->resizeSection(kDateColumn, needed);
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
                FitDateColumn(*list);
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
        return speaking.formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
    }
    const QDateTime changed = files->lastModified(source);
    return changed.isValid() ? speaking.toString(changed, QLocale::ShortFormat) : QString();
}

void UseFileListTexts(QApplication& app)
{
    app.installEventFilter(new FileDialogWatch(&app));
}

} // namespace controls
