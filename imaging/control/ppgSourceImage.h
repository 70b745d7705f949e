#pragma once

// The design-time page "Image Source": picks the picture of one image control (browse, the
// clipboard, dropped files, clear) and, for icon and cursor files, the entry size. The running
// programs never open it; it serves whoever lays out windows.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace imaging {

class PngImage;

class ppgSourceImage : public QDialog
{
    Q_OBJECT
public:
    explicit ppgSourceImage(QWidget* parent = nullptr);
    ~ppgSourceImage() override;

    // The selection changed: the page edits `control` (null: nothing selected).
    void SelectionChanged(PngImage* control);
    // Hands the previewed picture (or its absence) to the selected control.
    void ApplyChanges();
    bool Changed() const { return m_changed; }

    // What the buttons do (the browse button asks for the file first).
    bool LoadFile(const QString& fileName);
    bool LoadClipboard();
    void ClearPicture();
    void ChooseIconEntry(int index);
    bool LoadDroppedFiles(const QStringList& fileNames);

    // "016x016 {32 bit, True Color Alpha}"-style entry of the icon-size list.
    static QString IconEntryText(qint32 width, qint32 height, qint32 bitDepth);
    // The open-file filter, in the order shown.
    static QString ImageFileFilter(bool gdiplusInstalled);

    PngImage* Preview() const { return m_preview; }
    QComboBox* IconList() const { return m_cboIcon; }
    QLabel* FormatLabel() const { return m_lblFormat; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QString BrowseForImage();
    bool ShowImageInfo();
    void ShowPreview();
    void HidePreview();
    bool ReadIconChoice(qint32& width, qint32& height, qint32& depth) const;

    QPointer<PngImage> m_control;
    PngImage* m_preview = nullptr;
    QFrame* m_shape = nullptr;
    QLabel* m_lblFormat = nullptr;
    QComboBox* m_cboIcon = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QPushButton* m_cmdClipBoard = nullptr;
    QPushButton* m_command1 = nullptr;
    bool m_changed = false;
};

} // namespace imaging
