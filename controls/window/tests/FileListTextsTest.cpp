// The file list of the toolkit's file dialogs, in a program whose interface is Chinese while its
// environment's locale is not: sizes and times as the interface says them.

#include "controls/window/FileListTexts.h"
#include "platform/Interface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

bool WriteSized(const QString& path, qint64 bytes, const QDateTime& changed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'x')) != bytes || !file.flush())
        return false;
    return file.setFileTime(changed, QFileDevice::FileModificationTime);
}

// The texts of the row named `name` in the list of the dialog open now, once the list shows it.
QStringList RowTexts(const QString& name)
{
    for (int round = 0; round < 500; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QTreeView*>() : nullptr;
        if (!list || !list->model())
            continue;
        const QAbstractItemModel* model = list->model();
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 0, root).data().toString() != name)
                continue;
            QStringList texts;
            for (int column = 0; column < model->columnCount(root); ++column)
                texts << model->index(row, column, root).data().toString();
            if (!texts.value(3).isEmpty())
                return texts;
        }
    }
    return {};
}

// A picker opened as the programs open theirs (the toolkit's static call): its list gives sizes
// in units of 1024 bytes and times in the Chinese form, the environment's locale being C.
TEST(FileListTexts, PickerListsSizesAndTimesAsTheInterfaceSpeaks)
{
    // The dialog keeps its column widths among the user's settings: none from an earlier run.
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    platform::UseChineseInterface(*qApp);
    controls::UseFileListTexts(*qApp);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDateTime changed(QDate(2024, 3, 5), QTime(14, 7));
    ASSERT_TRUE(WriteSized(folder.filePath("big.bin"), 3 * 1024 * 1024, changed));
    ASSERT_TRUE(WriteSized(folder.filePath("small.bin"), 1536, changed));
    ASSERT_TRUE(WriteSized(folder.filePath("tiny.bin"), 512, changed));
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));

    struct Row {
        const char* name;
        const char* size;
    };
    const Row rows[] = { { "big.bin", "3.00 MB" }, { "small.bin", "2 KB" }, { "tiny.bin", "512 字节" }, { "sub", "" } };
    QList<QStringList> seen;
    int dateWidth = 0;
    int widestDate = 0;
    // Each of the size, type and date columns: its width, and the width of the widest text in it.
    QList<int> columnWidths;
    QList<int> textWidths;
    QTimer::singleShot(0, [&] {
        for (const Row& row : rows)
            seen << RowTexts(QString::fromUtf8(row.name));
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            if (auto* list = dialog->findChild<QTreeView*>()) {
                dateWidth = list->header()->sectionSize(3);
                widestDate = list->fontMetrics().horizontalAdvance(QStringLiteral("2000/12/28 23:58"));
                for (int column = 1; column <= 3; ++column) {
                    columnWidths << list->header()->sectionSize(column);
                    int widest = 0;
                    for (const QStringList& texts : seen)
                        widest = qMax(widest, list->fontMetrics().horizontalAdvance(texts.value(column)));
                    textWidths << widest;
                }
            }
            dialog->close();
        }
    });
    QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择文件"), folder.path());

    ASSERT_EQ(seen.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_EQ(seen[i].size(), 4) << seen[i].join(" | ").toStdString();
        EXPECT_EQ(seen[i][1], QString::fromUtf8(rows[i].size));
        if (i < 3) {
            EXPECT_EQ(seen[i][3], QStringLiteral("2024/3/5 14:07"));
        }
    }
    // A date with a two-digit month and day fits its column whole, and so do the sizes and the
    // Chinese type names ("二进制文件"...) in theirs.
    EXPECT_GT(dateWidth, widestDate + 6);
    ASSERT_EQ(columnWidths.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(columnWidths[i], textWidths[i] + 6) << "column " << i + 1;
    // The folder's own time, in the same form.
    EXPECT_TRUE(seen[3][3].contains(QString::number(QDate::currentDate().year()) + "/")) << seen[3][3].toStdString();
}

} // namespace
