// Qt's own dialogs in a program that made its interface Chinese: none of their labels and buttons
// is left in English. With VELTRANA_SHOTS_DIR set, the pictures of the dialogs are saved there.

#include "platform/Interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The English words (two Latin letters or more) among the texts a person reads in `dialog`.
QStringList EnglishWords(QWidget& dialog)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisibleTo(&dialog))
            texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&dialog))
            texts << button->text();
    QStringList english;
    for (const QString& text : texts)
        if (text.contains(word))
            english << text;
    return english;
}

void KeepPicture(QWidget& dialog, const char* name)
{
    const QString folder = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (!folder.isEmpty())
        dialog.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

class ChineseInterface : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { platform::UseChineseInterface(*qApp); }
};

TEST_F(ChineseInterface, SaveAndFolderDialogsShowNoEnglish)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The save dialog of a page and of a print into a PDF file, and the installer's folder picker.
    struct Case {
        const char* name;
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode files;
        const char* filter;
    };
    const Case cases[] = {
        { "save-page-dialog", QFileDialog::AcceptSave, QFileDialog::AnyFile, "网页 (*.html *.htm)" },
        { "print-pdf-dialog", QFileDialog::AcceptSave, QFileDialog::AnyFile, "PDF (*.pdf)" },
        { "folder-dialog", QFileDialog::AcceptOpen, QFileDialog::Directory, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog(nullptr, QStringLiteral("保存网页"), folder.path(), QString::fromUtf8(c.filter));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(c.mode);
        dialog.setFileMode(c.files);
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(EnglishWords(dialog).isEmpty()) << EnglishWords(dialog).join(" | ").toStdString();
        KeepPicture(dialog, c.name);
    }
}

// What the file list of a folder dialog says of an entry's kind is Chinese ("文件夹", not "Folder").
TEST_F(ChineseInterface, FileListNamesKindsInChinese)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QFile file(folder.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * 1024 * 1024, 'x'));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("选择"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QModelIndex sub, big;
    for (int i = 0; i < 500 && !(sub.isValid() && big.isValid()); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        sub = model->index(folder.filePath(QStringLiteral("sub")));
        big = model->index(folder.filePath(QStringLiteral("big.bin")));
        if (!sub.isValid() || !big.isValid() || model->rowCount(model->parent(sub)) < 2)
            sub = big = QModelIndex();
    }
    ASSERT_TRUE(sub.isValid() && big.isValid());
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    const QString kind = model->index(sub.row(), 2, sub.parent()).data().toString();
    EXPECT_FALSE(kind.contains(word)) << kind.toStdString();
    EXPECT_EQ(kind, QStringLiteral("文件夹"));
    KeepPicture(dialog, "file-list");
}

TEST_F(ChineseInterface, MessageBoxButtonsAreChinese)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("星澜浏览器"), QStringLiteral("确定要关闭吗？"),
        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(EnglishWords(box).isEmpty()) << EnglishWords(box).join(" | ").toStdString();
    KeepPicture(box, "message-box");
}

} // namespace
