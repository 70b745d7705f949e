// The new-download dialog: where and under which name a file is saved before its download
// starts. It stands in the middle of the layer over the veil it shares with the message box.
// Confirmed, it adds an item to the download panel, sends the start request and opens the
// panel; for a page picture it writes the picture at once and sends nothing.

#include "companions/common/DownloadNames.h"
#include "controls/button/mButton.h"
#include "controls/common/SkinCommon.h"
#include "controls/textbox/mTextBox.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "lists/download/jDwnList.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"
#include "panels/layer/nMenu.h"
#include "platform/FolderIdentity.h"
#include "platform/PendingFile.h"
#include "platform/dde/MessageFields.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace panels {

using imaging::PngImage;
using lists::jDwnList;

namespace {

const QString kPictureMarker = QStringLiteral("picdownload");
const QString kPictureCaption = QStringLiteral("网页图像");
const QString kBadFolder = QStringLiteral("存储地址不合法");
// Said over two lines in the folder's place: the first ends at the comma.
const QString kProgramFolder = QStringLiteral("不能保存到浏览器的程序文件夹，\n请选择其他文件夹");
// The folder row, and the taller place a two-line note takes in it (the height of 浏览).
const QRect kFolderRow(112, 81, 189, 17);
const QRect kFolderNote(112, 75, 189, 33);
const QString kBadName = QStringLiteral("存储名称不合法");
const QString kServerNames = QStringLiteral("（由服务器命名）");
const QString kFieldEnd = platform::dde::FieldTerminator;
constexpr int kAddressWidth = 226;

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
void SetFolderText(QLabel* label, const QString& text)
{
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

// The folder shown is the browser's own program folder (or lies in it): the label says so in red
// in the folder's place, and "开始下载" does nothing until another folder is chosen.
void SetProgramFolderNote(QLabel* label)
{
    static_cast<PressLabel*>(label)->lines = true;
    label->setGeometry(kFolderNote);
    label->setText(kProgramFolder);
    label->setToolTip(QString(kProgramFolder).remove(QLatin1Char('\n')));
    SetColour(label, QColor(255, 0, 0));
}

// Writes `bytes` as a new file of the folder open at `folderFd` (which the caller has just found
// outside the program folder) under `name`, or the first free name after it: a file of that name
// already there stays. The folder is looked at again through that descriptor once the file stands
// there, so a folder moved into the program folder meanwhile keeps no file. False when nothing was
// written.
bool WriteNewFile(int folderFd, const QString& name, const QByteArray& bytes)
{
    platform::PendingFile file(folderFd, name);
    if (!file.Open() || !file.Write(bytes))
        return false;
    const QString placed
        = file.CommitUnderFreeName([&name](int folder) { return companions::FreeFileName(folder, name); });
    if (placed.isEmpty())
        return false;
    if (!platform::IsInProgramFolder(folderFd))
        return true;
    file.Withdraw(placed); // only the file made here, never one that took its name meanwhile
    return false;
}

// The face bitmap: a title row and the captions of the three rows the labels fill.
QImage DialogFace()
{
    QImage img(391, 208, QImage::Format_ARGB32_Premultiplied);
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
    p.drawText(QRect(20, 50, 118, 19), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("下载地址："));
    p.drawText(QRect(20, 80, 88, 19), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("保存到："));
    p.drawText(QRect(20, 120, 88, 19), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("文件名："));
    // A faint underline where the name can be edited.
    p.fillRect(QRect(112, 140, 267, 1), QColor(0xE4, 0xE4, 0xE4));
    return img;
}

// "未命名2024-5-7-9：3：8.png": local date and time without leading zeros, full-width colons.
QString PictureName(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    const QChar colon(0xFF1A);
    return QStringLiteral("未命名") + QString::number(d.year()) + QLatin1Char('-')
        + QString::number(d.month()) + QLatin1Char('-') + QString::number(d.day()) + QLatin1Char('-')
        + QString::number(t.hour()) + colon + QString::number(t.minute()) + colon
        + QString::number(t.second()) + QStringLiteral(".png");
}

// The folder the dialog proposes when none was accepted yet: the desktop, or the home folder on
// an account that has none.
QString DefaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A name that is to become one file in the chosen folder: no separator, no line break, not a
// reference to the folder itself or its parent. Empty is allowed (the worker then names the
// file after the address).
bool AcceptableName(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    return true;
}

// An address typed without its scheme ("127.0.0.1:8741/data.zip") completed the way the address
// bar completes what it is given; one that names its scheme stays as it was written.
QString CompletedAddress(const QString& address)
{
    const QString text = address.trimmed();
    const QUrl written(text);
    if (written.isValid() && !written.scheme().isEmpty() && !written.host().isEmpty())
        return text;
    const QUrl completed = QUrl::fromUserInput(text);
    return completed.isValid() && !completed.host().isEmpty() ? completed.toString() : text;
}

// The address as the request carries it: a backslash would end its field early and let the rest
// of the address stand in for the folder or the name, so it goes percent-encoded (as a web
// address may write it); line breaks are no part of an address.
QString RequestAddress(const QString& address)
{
    QString out = CompletedAddress(address);
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    out.replace(QLatin1Char('\\'), QStringLiteral("%5C"));
    return out;
}

} // namespace

void nMenu::BuildNewDownload()
{
    PngImage* bj = NewLazyImage(this, QStringLiteral("Ndw_Bj"), [] { return pictures::CardBackground(449, 265, 18, 8); });
    bj->SetOpacity(0);
    connect(bj, &PngImage::FadeTerminated, this, &nMenu::NdwFade);

    auto* face = new FaceBox(this);
    face->resize(389, 207);
    face->SetPicture(DialogFace());
    face->pressed = [this] { NdwHideName(); };
    Add(face, QStringLiteral("Ndw_Pic"));

    const QColor grey(0x80, 0x80, 0x80);
    auto* address = new PressLabel(face);
    address->setFont(controls::InterfaceFont(9));
    address->setTextFormat(Qt::PlainText);
    SetColour(address, grey);
    address->move(144, 51);
    address->pressed = [this](Qt::MouseButton b) {
        if (b == Qt::RightButton)
            m_ndwMenu->popup(QCursor::pos());
    };
    Add<QLabel>(address, QStringLiteral("Ndw_Label(5)"));
    QLabel* more = NewLabel(face, QStringLiteral("Ndw_Label(1)"), 9, grey);
    more->setText(QStringLiteral("..."));
    more->adjustSize();
    more->move(144, 50);

    auto* path = new PressLabel(face);
    path->setFont(controls::InterfaceFont(9));
    path->setTextFormat(Qt::PlainText);
    SetColour(path, Qt::black);
    path->setGeometry(kFolderRow);
    path->elide = true;
    path->pressed = [this](Qt::MouseButton b) {
        if (b == Qt::RightButton)
            m_ndwMenu->popup(QCursor::pos());
    };
    Add<QLabel>(path, QStringLiteral("Ndw_Path"));

    controls::mButton* find = NewButton(face, QStringLiteral("Ndw_Find"), QStringLiteral("浏览"));
    find->setGeometry(308, 76, 73, 31);
    connect(find, &controls::mButton::Click, this, &nMenu::NdwBrowse);

    auto* name = new PressLabel(face);
    name->setFont(controls::InterfaceFont(9));
    name->setTextFormat(Qt::PlainText);
    SetColour(name, QColor(0x40, 0x40, 0x40));
    name->setGeometry(112, 121, 267, 17);
    name->setCursor(Qt::IBeamCursor);
    name->pressed = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            NdwToggleName();
    };
    Add<QLabel>(name, QStringLiteral("Ndw_Label(0)"));

    auto* box = new controls::mTextBox(face, m_clock);
    box->setGeometry(108, 113, 273, 35);
    box->SetTipText(QStringLiteral("存储名称"));
    connect(box, &controls::mTextBox::mExitfocus, this, [this] { NdwHideName(); });
    Add(box, QStringLiteral("Ndw_FileName"));

    controls::mButton* cancel = NewButton(face, QStringLiteral("Ndw_Cancel"), QStringLiteral("取消下载"));
    cancel->setGeometry(128, 160, 101, 37);
    connect(cancel, &controls::mButton::Click, this, [this] {
        m_ndwConfirmed = false;
        FadeTo(QStringLiteral("Msg_Bj2"), 0);
        FadeTo(QStringLiteral("Ndw_Bj"), 49);
    });
    controls::mButton* start = NewButton(face, QStringLiteral("Ndw_Start"), QStringLiteral("开始下载"));
    start->setGeometry(236, 160, 145, 37);
    start->SetForeColor(0xFFFFFF);
    start->SetHotColor(0xFFFFFF);
    start->SetPressedColor(0xFFFFFF);
    start->SetzOnFocus(true);
    start->SetDisplayAsDefault(true);
    connect(start, &controls::mButton::Click, this, &nMenu::NdwStart);

    m_ndwMenu = Add(new QMenu(QStringLiteral("新建下载窗口菜单"), this), QStringLiteral("MnNewDownload"));
    QAction* copyLink = m_ndwMenu->addAction(QStringLiteral("复制下载地址(&U)"));
    copyLink->setObjectName(QStringLiteral("MnCopyLink"));
    QAction* copyAddress = m_ndwMenu->addAction(QStringLiteral("复制保存位置地址(&A)"));
    copyAddress->setObjectName(QStringLiteral("MnCopyAddress"));
    const auto copy = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    connect(copyLink, &QAction::triggered, this, [this, copy] { copy(m_ndwUrl); });
    connect(copyAddress, &QAction::triggered, this,
        [this, copy] { copy(Label(QStringLiteral("Ndw_Path"))->text()); });}

// ---- opening ---------------------------------------------------------------------------------

void nMenu::aShowNewDw(const QPixmap& mCutScreenPic, const QString& iUrl, const QString& iPath)
{
    EnsureCards();
    SetPicture(mCutScreenPic);
    emit ChangeSize();

    QLabel* path = Label(QStringLiteral("Ndw_Path"));
    // A folder is named from the root: a relative one (a hand-edited settings file) would mean
    // whatever folder the browser was started in, so the default is proposed instead.
    SetFolderText(path, iPath.isEmpty() || QDir::isRelativePath(iPath) ? DefaultFolder() : iPath);
    SetColour(path, Qt::black);

    m_ndwConfirmed = false;
    m_ndwDuplicate = false;
    PngImage* bj = Image(QStringLiteral("Ndw_Bj"));
    PngImage* veil = Image(QStringLiteral("Msg_Bj2"));
    bj->SetOpacity(0);
    veil->SetOpacity(0);
    veil->setGeometry(0, m_pageTop, int(std::nearbyint(width() * 1.3)), int(std::nearbyint(height() * 1.3)));
    const int left = int(std::nearbyint((width() - bj->width()) / 2.0));
    const int top = int(std::nearbyint((height() - bj->height()) / 2.0));
    bj->move(left, top);
    Control(QStringLiteral("Ndw_Pic"))->move(left + 29, top + 20);

    emit ChangeVisible(true);
    aHideAll();
    ShowPrefix(QStringLiteral("Ndw_"), { QStringLiteral("Ndw_Pic") });

    QLabel* address = Label(QStringLiteral("Ndw_Label(5)"));
    QLabel* more = Label(QStringLiteral("Ndw_Label(1)"));
    auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
    m_ndwPicture = iUrl == kPictureMarker;
    if (m_ndwPicture) {
        m_ndwUrl.clear();
        address->setText(kPictureCaption);
        address->adjustSize();
        address->setToolTip(QString());
        more->setVisible(false);
        box->SetText(PictureName(QDateTime::currentDateTime()));
    } else {
        const QString shown = CompletedAddress(iUrl);
        m_ndwUrl = RequestAddress(iUrl);
        address->setText(shown);
        address->adjustSize();
        if (address->width() > kAddressWidth) {
            address->resize(kAddressWidth, address->height());
            more->move(address->x() + address->width() + 2, 50);
            more->setVisible(true);
        } else {
            more->setVisible(false);
        }
        address->setToolTip(shown);
        // Named after the address's path, never its query; a name a file in the folder has already
        // gives way to the first free "name(1).ext".
        m_ndwAddressName = companions::DownloadNameFromAddress(shown);
        box->SetText(companions::FreeFileName(path->text(), m_ndwAddressName));
    }
    m_ndwProposed = box->Text();
    NdwShowName(box->Text());

    box->setVisible(false);
    m_ndwConfirmed = false;
    Button(QStringLiteral("Ndw_Find"))->SetEnabled(true);
    Button(QStringLiteral("Ndw_Start"))->SetEnabled(true);
    Button(QStringLiteral("Ndw_Cancel"))->SetEnabled(true);

    veil->setVisible(true);
    veil->FadeInOut(100);
    veil->lower();
    bj->FadeInOut(50);
}

void nMenu::NdwFade(qint32 opacity)
{
    switch (opacity) {
    case 50:
        Control(QStringLiteral("Ndw_Pic"))->setVisible(true);
        FocusDefaultButton();
        FadeTo(QStringLiteral("Ndw_Bj"), 100);
        break;
    case 49:
        KeepKeysFrom(Control(QStringLiteral("Ndw_Pic")));
        Control(QStringLiteral("Ndw_Pic"))->setVisible(false);
        FadeTo(QStringLiteral("Ndw_Bj"), 0);
        break;
    case 0:
        if (m_ndwConfirmed) {
            // The download started when it was confirmed; now the panel shows it, or the message
            // box says it was there already. (A card that took the layer meanwhile hid this one
            // and stopped its fade: that card stays.)
            m_ndwConfirmed = false;
            if (m_ndwDuplicate) {
                HideControl();
                aShowMsgBox(m_picture, QStringLiteral("错误的下载地址"),
                    QStringLiteral("您要建立的下载已经存在在正在下载的列表当中，如果需要请进入下载列表查看。"),
                    false, QString());
                return; // the message box now owns the layer; the marker stays
            }
            if (m_dwnItems.size() > 1)
                HideControl();
            else
                Control(QStringLiteral("Ndw_Bj"))->setVisible(false);
            aShowDownload(m_picture);
            DwnRestack();
        } else {
            // Nothing was started: the layer goes too, so it does not stay over a stale picture.
            HideControl();
        }
        m_ndwCopied = QImage();
        break;
    default:
        break;
    }
}

// ---- buttons and labels ----------------------------------------------------------------------

QString nMenu::NdwName() const
{
    auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
    // While the user still types, the edit field holds the newest text.
    if (box->Editing() && box->Edit())
        return box->Edit()->text();
    return box->Text();
}

void nMenu::NdwStart()
{
    QLabel* path = Label(QStringLiteral("Ndw_Path"));
    QString folder = path->text();
    // Refused for standing in the program folder: the note stays until "浏览" gives another.
    if (folder == kProgramFolder)
        return;
    // A backslash would end a field of the request early: such a folder cannot be named in it.
    // A relative folder is no place of its own (it depends on where the browser was started).
    if (folder.isEmpty() || folder.contains(QLatin1Char('\\')) || QDir::isRelativePath(folder)
        || !QFileInfo(folder).isDir()) {
        SetFolderText(path, kBadFolder);
        SetColour(path, QColor(255, 0, 0));
        return;
    }
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
        SetFolderText(path, folder);
    }
    // Whatever lands in the program folder is the program's own (Qt loads every file of its
    // plugin folders, whatever its name): no download goes there, by any path.
    if (platform::IsInProgramFolder(folder)) {
        SetProgramFolderNote(path);
        return;
    }
    // Control characters (terminal escapes among them) are never part of a file name.
    const QString name = companions::WithoutControlCharacters(NdwName());
    if (!AcceptableName(name) || (m_ndwPicture && name.isEmpty())) {
        QLabel* label = Label(QStringLiteral("Ndw_Label(0)"));
        label->setText(kBadName);
        SetColour(label, QColor(255, 0, 0));
        return;
    }
    m_downloadPath = folder;
    emit DownloadPathAccepted(folder);

    if (m_ndwPicture) {
        // Written in the format its name asks for; PNG when the name gives none Qt can write. A
        // file of that name already there stays: the picture takes the first free name. The
        // folder is opened once, and the file made in the very folder that was looked at.
        QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
        if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
            format = "png";
        const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && platform::IsInProgramFolder(fd)) {
            ::close(fd);
            SetProgramFolderNote(path);
            return;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (fd >= 0 && !m_ndwCopied.isNull() && buffer.open(QIODevice::WriteOnly)
            && m_ndwCopied.save(&buffer, format.constData()))
            WriteNewFile(fd, name, bytes);
        if (fd >= 0)
            ::close(fd);
        m_ndwConfirmed = false;
    } else {
        // The answer is final: the download starts now, whatever takes the layer while the dialog
        // fades out.
        m_ndwConfirmed = true;
        NdwCreate();
    }
    FadeTo(QStringLiteral("Ndw_Bj"), 49);
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
}

void nMenu::NdwBrowse()
{
    const QString chosen = m_ndwPicker ? m_ndwPicker(this, QStringLiteral("请选择下载目录")) : QString();
    QLabel* path = Label(QStringLiteral("Ndw_Path"));
    // A cancelled picker keeps the folder shown before.
    if (!chosen.isEmpty())
        SetFolderText(path, chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    else if (path->text() == kBadFolder || path->text() == kProgramFolder)
        SetFolderText(path, m_downloadPath.isEmpty() ? DefaultFolder() : m_downloadPath);
    SetColour(path, Qt::black);
    // The name the dialog proposed follows the folder: its number is the first free one there
    // ("x.zip" again where no "x.zip" is). A name the person typed stays as it is.
    if (!m_ndwPicture && NdwName() == m_ndwProposed) {
        auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
        m_ndwProposed = companions::FreeFileName(path->text(), m_ndwAddressName);
        box->SetText(m_ndwProposed);
        NdwShowName(m_ndwProposed);
    }
}

void nMenu::NdwToggleName()
{
    auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
    if (!box->isHidden()) {
        box->setVisible(false);
        return;
    }
    QLabel* name = Label(QStringLiteral("Ndw_Label(0)"));
    if (name->text() == kBadName)
        NdwShowName(box->Text());
    box->setVisible(true);
    box->raise();
    box->tChangeType(true);
}

void nMenu::NdwShowName(const QString& text)
{
    QLabel* name = Label(QStringLiteral("Ndw_Label(0)"));
    // An empty name is the server's to give (or one made from the address): said in grey.
    name->setText(text.isEmpty() && !m_ndwPicture ? kServerNames : text);
    SetColour(name, text.isEmpty() ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x40, 0x40, 0x40));
}

QString nMenu::NdwStartFolder() const
{
    const QString shown = Label(QStringLiteral("Ndw_Path"))->text();
    if (QFileInfo(shown).isDir())
        return shown;
    return m_downloadPath.isEmpty() ? DefaultFolder() : m_downloadPath;
}

void nMenu::NdwHideName()
{
    if (QWidget* box = Control(QStringLiteral("Ndw_FileName")))
        box->setVisible(false);
}

// ---- creating the download -------------------------------------------------------------------

void nMenu::NdwCreate()
{
    const QString name = companions::WithoutControlCharacters(NdwName());
    const QString address = m_ndwUrl;
    const QString folder = Label(QStringLiteral("Ndw_Path"))->text();

    jDwnList* item = nullptr;
    if (!m_dwnHasItems) {
        item = m_dwnItems.front();
    } else {
        for (const jDwnList* existing : m_dwnItems) {
            if (existing->URL() == address) {
                m_ndwDuplicate = true; // told once the dialog has faded out
                return;
            }
        }
        item = DwnNewItem();
    }
    // IDs are never reused in one run: the manager still knows every ID it has started.
    const QString id = QString::number(m_dwnNextId++);
    m_dwnHasItems = true;
    item->setDwnId(id);
    item->setCaption(name);
    item->setURL(address);
    item->setgFilePath(folder);
    // Shown as running at once (pause button, busy for the exit check) without a request of its
    // own: the start request below is the one that goes out.
    item->blockSignals(true);
    item->DoStartDwn();
    item->blockSignals(false);
    DwnRestack();
    item->setVisible(true);

    emit DwnSendToManager(QStringLiteral("veltranadownload://ID=") + id + kFieldEnd + QStringLiteral("URL=")
        + address + kFieldEnd + QStringLiteral("TYPE=start") + kFieldEnd + QStringLiteral("PATH=")
        + folder + kFieldEnd + QStringLiteral("NAME=") + name + kFieldEnd);
}

} // namespace panels
