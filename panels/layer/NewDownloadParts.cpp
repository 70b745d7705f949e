/*
 * Draws the fixed face of the dialog, switches its folder row between a path and a red note, and
 * works out the names, folder and addresses the dialog uses. The functions keep no state between
 * calls; what they change is the label, descriptor or text handed to them. RequestAddress builds
 * on CompletedAddress, and WriteNewFile settles name clashes at the moment it commits, so a name
 * from PictureName need not be unique.
 */
#include "panels/layer/NewDownloadParts.h"

#include "companions/common/DownloadNames.h"
#include "controls/common/SkinCommon.h"
#include "platform/FolderIdentity.h"
#include "platform/PendingFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace panels::newdownload {

void SetFolderText(QLabel* label, const QString& text)
{
    // The label must really be a PressLabel, since the cast is unchecked. Clearing the flag and
    // restoring the 17-pixel row undoes SetProgramFolderNote; the text colour is left as it was,
    // so it has to be reset with SetColour.
    static_cast<PressLabel*>(label)->lines = false;
    label->setGeometry(kFolderRow);
    label->setText(text);
    label->setToolTip(text);
}

void SetColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

void SetProgramFolderNote(QLabel* label)
{
    static_cast<PressLabel*>(label)->lines = true;
    label->setGeometry(kFolderNote);
    label->setText(kProgramFolder);
    // The tip gets the note as one line, without the break that the label draws.
    label->setToolTip(QString(kProgramFolder).remove(QLatin1Char('\n')));
    SetColour(label, QColor(255, 0, 0));
}

bool WriteNewFile(int folderFd, const QString& name, const QByteArray& bytes)
{
    platform::PendingFile file(folderFd, name);
    if (!file.Open() || !file.Write(bytes))
        return false;
    // The name is chosen during the commit, against the folder's contents at that time, and the
    // name really taken comes back. An empty result means that no file was placed.
    const QString placed
        = file.CommitUnderFreeName([&name](int folder) { return companions::FreeFileName(folder, name); });
    if (placed.isEmpty())
        return false;
    if (!platform::IsInProgramFolder(folderFd))
        return true;
    file.Withdraw(placed); // only the file made here, never one that took its name meanwhile
    return false;
}

QImage DialogFace()
{
    QImage img(391, 208, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the fill has to come before any drawing.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A download glyph in a blue disc, then the title.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 134, 222));
    p.drawEllipse(QRectF(22, 12, 22, 22));
    QPen pen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QPointF(33, 17), QPointF(33, 27));
    p.drawPolyline(QPolygonF({ QPointF(29, 23.5), QPointF(33, 27.5), QPointF(37, 23.5) }));
    p.setFont(controls::InterfaceFont(11));
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(52, 10, 300, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("新建下载"));
    p.fillRect(QRect(20, 40, 351, 1), QColor(0xEE, 0xEE, 0xEE));

    p.setFont(controls::InterfaceFont(9));
    p.setPen(QColor(0x60, 0x60, 0x60));
    // The captions are right-aligned against the fields: the folder caption ends at 20 + 88 = 108,
    // four pixels before kFolderRow starts at 112.
    p.drawText(QRect(20, 50, 118, 19), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("下载地址："));
    p.drawText(QRect(20, 80, 88, 19), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("保存到："));
    p.drawText(QRect(20, 120, 88, 19), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("文件名："));
    // A faint underline where the name can be edited.
    p.fillRect(QRect(112, 140, 267, 1), QColor(0xE4, 0xE4, 0xE4));
    return img;
}

QString PictureName(const QDateTime& now)
{
    // Date and time come from the one `now`, so a name cannot mix two moments. Two pictures within
    // the same second get the same name.
    const QDate d = now.date();
    const QTime t = now.time();
    const QChar colon(0xFF1A);
    return QStringLiteral("未命名") + QString::number(d.year()) + QLatin1Char('-')
        + QString::number(d.month()) + QLatin1Char('-') + QString::number(d.day()) + QLatin1Char('-')
        + QString::number(t.hour()) + colon + QString::number(t.minute()) + colon
        + QString::number(t.second()) + QStringLiteral(".png");
}

QString DefaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt may return a desktop path that does not exist, hence the check on disk.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool AcceptableName(const QString& name)
{
    // The whole name is compared, so "..a" passes while ".." does not.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    return true;
}

QString CompletedAddress(const QString& address)
{
    const QString text = address.trimmed();
    const QUrl written(text);
    if (written.isValid() && !written.scheme().isEmpty() && !written.host().isEmpty())
        return text;
    const QUrl completed = QUrl::fromUserInput(text);
    return completed.isValid() && !completed.host().isEmpty() ? completed.toString() : text;
}

QString RequestAddress(const QString& address)
{
    QString out = CompletedAddress(address);
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    out.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return out;
}

} // namespace panels::newdownload
