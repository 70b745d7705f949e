#pragma once

// The file dialogs' lists say sizes and times the way the interface speaks (the default locale,
// which the programs make Chinese), whatever language the desktop's environment names: the
// toolkit's file list takes both from the system locale (LANG, LC_ALL), often English ("MiB",
// "5 Mar 2024").

#include <QIdentityProxyModel>

class QApplication;

namespace controls {

// Over a file dialog's file list: the size and date columns in the default locale, sizes in
// units of 1024 bytes ("98 KB", "3.00 MB"); everything else as the list gives it.
class FileListTexts : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit FileListTexts(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// From now on every file dialog of the program that draws its own list (the toolkit's, not the
// desktop's) shows it through FileListTexts, also those the toolkit opens by itself. Once, after
// the application object exists; the watch lives as long as the application.
void UseFileListTexts(QApplication& app);

} // namespace controls
