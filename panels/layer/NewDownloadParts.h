#pragma once

// The new-download dialog's parts: its labels and face, the folder row's notes, and the rules for
// the names and addresses it proposes and sends.

#include "panels/layer/PictureBox.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <QString>
#include <functional>

class QDateTime;

namespace panels::newdownload {

// Said over two lines in the folder's place: the first ends at the comma.
inline const QString kProgramFolder = QStringLiteral("不能保存到浏览器的程序文件夹，\n请选择其他文件夹");
// The folder row, and the taller place a two-line note takes in it (the height of 浏览).
inline const QRect kFolderRow(112, 81, 189, 17);
inline const QRect kFolderNote(112, 75, 189, 33);

// A label that reports its presses (the address, folder and name labels of the dialog).
class PressLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void(Qt::MouseButton)> pressed;
    // A text longer than the label is drawn cut in the middle (the label keeps the whole text).
    bool elide = false;
    // Drawn over as many lines as its line breaks make instead (a note in the folder's place).
    bool lines = false;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (pressed)
            pressed(e->button());
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (!elide) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        if (lines) {
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
            return;
        }
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(text(), Qt::ElideMiddle, width()));
    }
};

// The dialog's face: a press on its bare area closes the name editor.
class FaceBox : public PictureBox
{
public:
    using PictureBox::PictureBox;
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        PictureBox::mousePressEvent(e);
        if (pressed)
            pressed();
    }
};

// The folder label: the whole folder also in its tip, since a long one is drawn cut.
void SetFolderText(QLabel* label, const QString& text);
void SetColour(QLabel* label, const QColor& colour);
// The folder shown is the browser's own program folder (or lies in it): the label says so in red
// in the folder's place, and "开始下载" does nothing until another folder is chosen.
void SetProgramFolderNote(QLabel* label);
// Writes `bytes` as a new file of the folder open at `folderFd` (which the caller has just found
// outside the program folder) under `name`, or the first free name after it: a file of that name
// already there stays. The folder is looked at again through that descriptor once the file stands
// there, so a folder moved into the program folder meanwhile keeps no file. False when nothing was
// written.
bool WriteNewFile(int folderFd, const QString& name, const QByteArray& bytes);
// The face bitmap: a title row and the captions of the three rows the labels fill.
QImage DialogFace();
// "未命名2024-5-7-9：3：8.png": local date and time without leading zeros, full-width colons.
QString PictureName(const QDateTime& now);
// The folder the dialog proposes when none was accepted yet: the desktop, or the home folder on
// an account that has none.
QString DefaultFolder();
// A name that is to become one file in the chosen folder: no separator, no line break, not a
// reference to the folder itself or its parent. Empty is allowed (the worker then names the
// file after the address).
bool AcceptableName(const QString& name);
// An address typed without its scheme ("127.0.0.1:8741/data.zip") completed the way the address
// bar completes what it is given; one that names its scheme stays as it was written.
QString CompletedAddress(const QString& address);
// The address as the request carries it: a backslash would end its field early and let the rest
// of the address stand in for the folder or the name, so it goes percent-encoded (as a web
// address may write it); line breaks are no part of an address.
QString RequestAddress(const QString& address);

} // namespace panels::newdownload
