// The new-download dialog: where and under which name a file is saved before its download
// starts. It stands in the middle of the layer over the veil it shares with the message box.
// Confirmed, it adds an item to the download panel, sends the start request and opens the
// panel; for a page picture it writes the picture at once and sends nothing.

#include "panels/layer/NewDownloadCard.h"

#include "companions/common/DownloadNames.h"
#include "controls/button/mButton.h"
#include "controls/common/SkinCommon.h"
#include "controls/textbox/mTextBox.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/NewDownloadParts.h"
#include "panels/layer/nMenu.h"
#include "platform/FolderIdentity.h"
#include "platform/dde/MessageFields.h"

#include <QLineEdit>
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
#include <QMenu>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace panels {

using imaging::PngImage;
using namespace newdownload;

namespace {

const QString kPictureMarker = QStringLiteral("picdownload");
const QString kPictureCaption = QStringLiteral("网页图像");
const QString kBadFolder = QStringLiteral("存储地址不合法");
const QString kBadName = QStringLiteral("存储名称不合法");
const QString kServerNames = QStringLiteral("（由服务器命名）");
const QString kFieldEnd = platform::dde::FieldTerminator;
constexpr int kAddressWidth = 226;

} // namespace

NewDownloadCard::NewDownloadCard(nMenu& layer)
    : LayerCard(layer, QStringLiteral("Ndw_"))
    , m_ndwPicker([this](QWidget* owner, const QString& prompt) {
        return controls::BrowseFolder(owner, prompt, StartFolder());
    })
{
}

controls::mButton* NewDownloadCard::DefaultButton() const { return Button(QStringLiteral("Ndw_Start")); }

void NewDownloadCard::Close()
{
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
    FadeTo(QStringLiteral("Ndw_Bj"), 49);
}

QMenu* NewDownloadCard::NdwMenu() const
{
    EnsureBuilt();
    return m_ndwMenu;
}

void NewDownloadCard::Build()
{
    PngImage* bj = NewLazyImage(&Layer(), QStringLiteral("Ndw_Bj"), [] { return pictures::CardBackground(449, 265, 18, 8); });
    bj->SetOpacity(0);
    connect(bj, &PngImage::FadeTerminated, this, &NewDownloadCard::Fade);

    auto* face = new FaceBox(&Layer());
    face->resize(389, 207);
    face->SetPicture(DialogFace());
    face->pressed = [this] { HideName(); };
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
    connect(find, &controls::mButton::Click, this, &NewDownloadCard::Browse);

    auto* name = new PressLabel(face);
    name->setFont(controls::InterfaceFont(9));
    name->setTextFormat(Qt::PlainText);
    SetColour(name, QColor(0x40, 0x40, 0x40));
    name->setGeometry(112, 121, 267, 17);
    name->setCursor(Qt::IBeamCursor);
    name->pressed = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            ToggleName();
    };
    Add<QLabel>(name, QStringLiteral("Ndw_Label(0)"));

    auto* box = new controls::mTextBox(face, Clock());
    box->setGeometry(108, 113, 273, 35);
    box->SetTipText(QStringLiteral("存储名称"));
    connect(box, &controls::mTextBox::mExitfocus, this, [this] { HideName(); });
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
    connect(start, &controls::mButton::Click, this, &NewDownloadCard::Start);

    m_ndwMenu = Add(new QMenu(QStringLiteral("新建下载窗口菜单"), &Layer()), QStringLiteral("MnNewDownload"));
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
        [this, copy] { copy(Label(QStringLiteral("Ndw_Path"))->text()); });
}

// ---- opening ---------------------------------------------------------------------------------

void NewDownloadCard::Show(const QPixmap& picture, const QString& iUrl, const QString& iPath)
{
    EnsureBuilt();
    SetPicture(picture);
    nMenu& layer = Layer();
    emit layer.ChangeSize();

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
    veil->setGeometry(
        0, m_pageTop, int(std::nearbyint(layer.width() * 1.3)), int(std::nearbyint(layer.height() * 1.3)));
    const int left = int(std::nearbyint((layer.width() - bj->width()) / 2.0));
    const int top = int(std::nearbyint((layer.height() - bj->height()) / 2.0));
    bj->move(left, top);
    Control(QStringLiteral("Ndw_Pic"))->move(left + 29, top + 20);

    emit layer.ChangeVisible(true);
    HideAll();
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
    ShowName(box->Text());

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

void NewDownloadCard::Fade(qint32 opacity)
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
                HideLayer();
                Layer().aShowMsgBox(Layer().Background(), QStringLiteral("错误的下载地址"),
                    QStringLiteral("您要建立的下载已经存在在正在下载的列表当中，如果需要请进入下载列表查看。"),
                    false, QString());
                return; // the message box now owns the layer; the marker stays
            }
            DownloadPanel& panel = Layer().Downloads();
            if (panel.DwnCount() > 1)
                HideLayer();
            else
                Control(QStringLiteral("Ndw_Bj"))->setVisible(false);
            Layer().aShowDownload(Layer().Background());
            panel.Restack();
        } else {
            // Nothing was started: the layer goes too, so it does not stay over a stale picture.
            HideLayer();
        }
        m_ndwCopied = QImage();
        break;
    default:
        break;
    }
}

// ---- buttons and labels ----------------------------------------------------------------------

QString NewDownloadCard::Name() const
{
    auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
    // While the user still types, the edit field holds the newest text.
    if (box->Editing() && box->Edit())
        return box->Edit()->text();
    return box->Text();
}

void NewDownloadCard::Start()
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
    const QString name = companions::WithoutControlCharacters(Name());
    if (!AcceptableName(name) || (m_ndwPicture && name.isEmpty())) {
        QLabel* label = Label(QStringLiteral("Ndw_Label(0)"));
        label->setText(kBadName);
        SetColour(label, QColor(255, 0, 0));
        return;
    }
    m_downloadPath = folder;
    emit Layer().DownloadPathAccepted(folder);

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
        Create();
    }
    FadeTo(QStringLiteral("Ndw_Bj"), 49);
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
}

void NewDownloadCard::Browse()
{
    const QString chosen = m_ndwPicker ? m_ndwPicker(&Layer(), QStringLiteral("请选择下载目录")) : QString();
    QLabel* path = Label(QStringLiteral("Ndw_Path"));
    // A cancelled picker keeps the folder shown before.
    if (!chosen.isEmpty())
        SetFolderText(path, chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
    else if (path->text() == kBadFolder || path->text() == kProgramFolder)
        SetFolderText(path, m_downloadPath.isEmpty() ? DefaultFolder() : m_downloadPath);
    SetColour(path, Qt::black);
    // The name the dialog proposed follows the folder: its number is the first free one there
    // ("x.zip" again where no "x.zip" is). A name the person typed stays as it is.
    if (!m_ndwPicture && Name() == m_ndwProposed) {
        auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
        m_ndwProposed = companions::FreeFileName(path->text(), m_ndwAddressName);
        box->SetText(m_ndwProposed);
        ShowName(m_ndwProposed);
    }
}

void NewDownloadCard::ToggleName()
{
    auto* box = qobject_cast<controls::mTextBox*>(Control(QStringLiteral("Ndw_FileName")));
    if (!box->isHidden()) {
        box->setVisible(false);
        return;
    }
    QLabel* name = Label(QStringLiteral("Ndw_Label(0)"));
    if (name->text() == kBadName)
        ShowName(box->Text());
    box->setVisible(true);
    box->raise();
    box->tChangeType(true);
}

void NewDownloadCard::ShowName(const QString& text)
{
    QLabel* name = Label(QStringLiteral("Ndw_Label(0)"));
    // An empty name is the server's to give (or one made from the address): said in grey.
    name->setText(text.isEmpty() && !m_ndwPicture ? kServerNames : text);
    SetColour(name, text.isEmpty() ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x40, 0x40, 0x40));
}

QString NewDownloadCard::StartFolder() const
{
    const QString shown = Label(QStringLiteral("Ndw_Path"))->text();
    if (QFileInfo(shown).isDir())
        return shown;
    return m_downloadPath.isEmpty() ? DefaultFolder() : m_downloadPath;
}

void NewDownloadCard::HideName()
{
    if (QWidget* box = Control(QStringLiteral("Ndw_FileName")))
        box->setVisible(false);
}

// ---- creating the download -------------------------------------------------------------------

void NewDownloadCard::Create()
{
    const QString name = companions::WithoutControlCharacters(Name());
    const QString address = m_ndwUrl;
    const QString folder = Label(QStringLiteral("Ndw_Path"))->text();

    const QString id = Layer().Downloads().AddDownload(name, address, folder);
    if (id.isEmpty()) {
        m_ndwDuplicate = true; // told once the dialog has faded out
        return;
    }
    emit Layer().DwnSendToManager(QStringLiteral("veltranadownload://ID=") + id + kFieldEnd + QStringLiteral("URL=")
        + address + kFieldEnd + QStringLiteral("TYPE=start") + kFieldEnd + QStringLiteral("PATH=")
        + folder + kFieldEnd + QStringLiteral("NAME=") + name + kFieldEnd);
}

// ---- the layer's members for this card

void nMenu::aShowNewDw(const QPixmap& mCutScreenPic, const QString& iUrl, const QString& iPath)
{
    NewDownload().Show(mCutScreenPic, iUrl, iPath);
}

} // namespace panels
