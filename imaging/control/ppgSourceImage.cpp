/*
 * Lets a designer pick a picture, preview it and hand it to an image control. The preview control
 * doubles as the working copy: each load goes into it, and ApplyChanges reads its source bytes
 * back and passes them to the selected control, which is not altered before that. Each load first
 * empties the page through HidePreview, then ShowImageInfo describes the result with either a
 * format label or a list of icon entries, and ShowPreview centres it in the frame. The text of the
 * current list entry is itself the record of the chosen icon size.
 */
#include "imaging/control/ppgSourceImage.h"

#include "imaging/control/PngImage.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"

#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>

namespace imaging {

namespace {

// Side of the square preview frame in pixels; the dialog size and the other positions derive from
// it, giving a dialog of 310 by 210.
constexpr int FrameSize = 160;

} // namespace

ppgSourceImage::ppgSourceImage(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Image Source"));
    setFixedSize(FrameSize + 150, FrameSize + 50);
    setAcceptDrops(true);
    m_shape = new QFrame(this);
    m_shape->setFrameShape(QFrame::Box);
    m_shape->setGeometry(8, 8, FrameSize, FrameSize);
    m_preview = new PngImage(this);
    m_preview->SetKeepOriginalFormat(true);
    m_preview->SetDesignMode(true);
    m_preview->hide();
    m_lblFormat = new QLabel(this);
    m_lblFormat->setGeometry(8, FrameSize + 14, FrameSize + 134, 24);
    // The list takes the same rectangle as the label, so ShowImageInfo hides one when it shows the
    // other.
    m_cboIcon = new QComboBox(this);
    m_cboIcon->setGeometry(8, FrameSize + 14, FrameSize + 134, 24);
    m_cboIcon->hide();
    m_cmdBrowse = new QPushButton(QStringLiteral("浏览"), this);
    m_cmdClipBoard = new QPushButton(QStringLiteral("从剪切板"), this);
    m_command1 = new QPushButton(QStringLiteral("清除图片"), this);
    int y = 8;
    for (QPushButton* b : { m_cmdBrowse, m_cmdClipBoard, m_command1 }) {
        b->setGeometry(FrameSize + 18, y, 120, 28);
        y += 36;
    }
    connect(m_cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString file = BrowseForImage();
        // An empty name means the dialog was cancelled, and the current picture stays.
        if (!file.isEmpty())
            LoadFile(file);
    });
    connect(m_cmdClipBoard, &QPushButton::clicked, this, [this] { LoadClipboard(); });
    connect(m_command1, &QPushButton::clicked, this, [this] { ClearPicture(); });
    // The activated signal comes only from a user's choice, so the setCurrentIndex calls in this
    // class do not trigger another reload.
    connect(m_cboIcon, QOverload<int>::of(&QComboBox::activated), this,
        [this](int index) { ChooseIconEntry(index); });
}

ppgSourceImage::~ppgSourceImage() = default;

// ReadIconChoice parses this text by position, so the layout must change in both places. Zero
// padding to three digits keeps the width at characters 0 to 2 and the height at 4 to 6, as in
// "048x048 {32 bit, True Color Alpha}".
QString ppgSourceImage::IconEntryText(qint32 width, qint32 height, qint32 bitDepth)
{
    QString colours;
    switch (bitDepth) {
    case 16:
        colours = QStringLiteral("High Color}");
        break;
    case 24:
        colours = QStringLiteral("True Color}");
        break;
    case 32:
        colours = QStringLiteral("True Color Alpha}");
        break;
    default:
        // The colour count is two to the power of the depth, so 8 gives "256 colors}". The bound
        // keeps the shift within 0 to 30 for odd depths.
        colours = QString::number(qint64(1) << qBound(0, bitDepth, 30)) + QStringLiteral(" colors}");
        break;
    }
    return QStringLiteral("%1x%2 {%3 bit, ")
               .arg(width, 3, 10, QLatin1Char('0'))
               .arg(height, 3, 10, QLatin1Char('0'))
               .arg(bitDepth)
        + colours;
}

QString ppgSourceImage::ImageFileFilter(bool gdiplusInstalled)
{
    QStringList parts;
    QString all = QStringLiteral("*gif;*.bmp;*.jpg;*.jpeg;*.ico;*.cur;*.wmf;*.emf;*.png");
    if (gdiplusInstalled)
        all += QStringLiteral(";*.tiff");
    // Qt wants the patterns of one entry parted by spaces and the entries by ";;", so
    // "*.ico;*.cur" becomes "Icons and Cursors (*.ico *.cur)".
    auto entry = [](const QString& name, QString patterns) {
        return name + QStringLiteral(" (") + patterns.replace(QLatin1Char(';'), QLatin1Char(' '))
            + QLatin1Char(')');
    };
    parts << entry(QStringLiteral("Image Files"), all)
          << entry(QStringLiteral("Bitmaps"), QStringLiteral("*.bmp"))
          << entry(QStringLiteral("GIFs"), QStringLiteral("*.gif"))
          << entry(QStringLiteral("Icons and Cursors"), QStringLiteral("*.ico;*.cur"))
          << entry(QStringLiteral("JPGs"), QStringLiteral("*.jpg;*.jpeg"))
          << entry(QStringLiteral("Meta Files"), QStringLiteral("*.wmf;*.emf"))
          << entry(QStringLiteral("PNGs"), QStringLiteral("*.png"));
    if (gdiplusInstalled)
        parts << entry(QStringLiteral("Tiff"), QStringLiteral("*.tiff"));
    parts << entry(QStringLiteral("All Files"), QStringLiteral("*.*"));
    return parts.join(QStringLiteral(";;"));
}

QString ppgSourceImage::BrowseForImage()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Select Image"), QString(),
        ImageFileFilter(m_preview->GDIplusEnabled()), nullptr, QFileDialog::DontUseNativeDialog);
}

// Null only detaches the control and leaves the preview as it is. Otherwise the control's own
// source bytes are loaded into the preview; Changed() is not affected either way.
void ppgSourceImage::SelectionChanged(PngImage* control)
{
    if (!control) {
        m_control = nullptr;
        return;
    }
    HidePreview();
    m_control = control;
    QByteArray bytes;
    if (control->GetSourceBytes(bytes) && !bytes.isEmpty()
        && m_preview->LoadImage_FromArray(bytes, m_shape->width(), m_shape->height())) {
        // A true result means ShowImageInfo has already shown the preview along with the icon
        // list; only the label case still needs it here.
        if (!ShowImageInfo())
            ShowPreview();
    } else {
        m_preview->ClearImage();
    }
}

void ppgSourceImage::ApplyChanges()
{
    // The QPointer also turns null when the control is destroyed, so a late apply does nothing.
    if (!m_control)
        return;
    QByteArray bytes;
    if (m_preview->GetSourceBytes(bytes) && !bytes.isEmpty()) {
        qint32 w = 0, h = 0, depth = 0;
        // The result can be ignored: without an icon choice, width, height and depth stay 0.
        ReadIconChoice(w, h, depth);
        m_control->LoadSourceBytes(bytes, w, h, depth);
    } else {
        m_control->ClearImage();
    }
    m_changed = false;
}

bool ppgSourceImage::LoadFile(const QString& fileName)
{
    HidePreview();
    const bool ok = m_preview->LoadImage_FromFile(fileName, m_shape->width(), m_shape->height());
    if (ok && !ShowImageInfo())
        ShowPreview();
    // Set even when loading fails, because HidePreview has already dropped the previous picture.
    m_changed = true;
    return ok;
}

bool ppgSourceImage::LoadClipboard()
{
    // A file list on the clipboard loads its first file like a browsed one.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
        QStringList names;
        // If no file name can be taken from the URLs, control falls through to the clipboard's
        // image content.
        if (data->hasUrls() && c32bppDIB::GetDroppedFileNames(data, names) && !names.isEmpty())
            return LoadFile(names.first());
    }
    HidePreview();
    const bool ok = m_preview->LoadImage_FromClipboard();
    if (ok && !ShowImageInfo())
        ShowPreview();
    m_changed = true;
    return ok;
}

void ppgSourceImage::ClearPicture()
{
    HidePreview();
    m_changed = true;
}

void ppgSourceImage::ChooseIconEntry(int index)
{
    if (index < 0 || index >= m_cboIcon->count())
        return;
    // Must come before ReadIconChoice, which reads the current entry rather than the index.
    m_cboIcon->setCurrentIndex(index);
    qint32 w = 0, h = 0, depth = 0;
    if (!ReadIconChoice(w, h, depth))
        return;
    QByteArray bytes;
    // Reloads the same source bytes at the chosen size. ShowImageInfo is not called, as it would
    // rebuild the list and select its last entry again.
    if (m_preview->GetSourceBytes(bytes) && m_preview->LoadImage_FromArray(bytes, w, h, depth))
        ShowPreview();
    m_changed = true;
}

bool ppgSourceImage::LoadDroppedFiles(const QStringList& fileNames)
{
    if (fileNames.isEmpty())
        return false;
    return LoadFile(fileNames.first());
}

void ppgSourceImage::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void ppgSourceImage::dropEvent(QDropEvent* e)
{
    QStringList names;
    // The drop is accepted only once its first file has loaded; further files are ignored.
    if (c32bppDIB::GetDroppedFileNames(e->mimeData(), names) && LoadDroppedFiles(names))
        e->acceptProposedAction();
}

// Returns true when the icon list is filled and the preview shown, false when only the label was
// set and the caller must still call ShowPreview.
bool ppgSourceImage::ShowImageInfo()
{
    const c32bppDIB& image = m_preview->SourceImage();
    QVector<qint32> sizes;
    const qint32 count = image.SourceIconSizes(sizes);
    const qint32 type = image.ImageType();
    const bool isIcon = type == ImageTypeIcon || type == ImageTypeCursor || type == ImageTypeAlphaIcon
        || type == ImageTypePngIcon || type == ImageTypeAlphaCursor;
    if (isIcon && count > 0) {
        struct Entry
        {
            qint32 w, h, depth;
        };
        QVector<Entry> entries;
        // Each entry takes four values, of which the first three are used; the i + 3 test skips an
        // incomplete group at the end.
        for (qint32 i = 0; i + 3 < sizes.size(); i += 4)
            entries.push_back({ sizes[i], sizes[i + 1], sizes[i + 2] });
        // Orders by area plus depth: 16x16 at 8 bits gives 264, at 32 bits 288, and 32x32 at 4
        // bits 1028. The highest comes last and is preselected below. The 64-bit product avoids
        // overflow.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return qint64(a.w) * a.h + a.depth < qint64(b.w) * b.h + b.depth;
        });
        m_cboIcon->clear();
        for (const Entry& e : entries)
            m_cboIcon->addItem(IconEntryText(e.w, e.h, e.depth));
        if (m_cboIcon->count() > 0) {
            // With a single entry there is nothing to choose, so the list only informs.
            m_cboIcon->setEnabled(m_cboIcon->count() > 1);
            m_cboIcon->setCurrentIndex(m_cboIcon->count() - 1);
            m_cboIcon->show();
            m_lblFormat->hide();
            ShowPreview();
            return true;
        }
    }
    m_cboIcon->hide();
    QString text = QStringLiteral("%1 x %2 - ").arg(image.Width()).arg(image.Height());
    switch (type) {
    case ImageTypeBitmap:
        text += QStringLiteral("Bitmap or JPG file");
        break;
    case ImageTypeMetafile:
    case ImageTypeEnhMetafile:
        text += QStringLiteral("Windows Meta File");
        break;
    case ImageTypeStraightAlpha:
    case ImageTypePremultiplied:
        text += QStringLiteral("Alpha Bitmap");
        break;
    case ImageTypeGif:
        text += image.Alpha() ? QStringLiteral("Transparent GIF") : QStringLiteral("GIF file");
        break;
    case ImageTypePng:
        text += QStringLiteral("PNG file");
        break;
    default:
        break;
    }
    m_lblFormat->setText(text);
    m_lblFormat->show();
    return false;
}

void ppgSourceImage::ShowPreview()
{
    qint32 w = 0, h = 0;
    // The 2 pixels taken off each dimension leave room for the frame's border. A result of 100 by
    // 50 is then centred at x = 8 + 30 and y = 8 + 55.
    m_preview->GetImageScales(w, h, 2, m_shape->width() - 2, m_shape->height() - 2);
    m_preview->SetAutoSize(false);
    m_preview->SetScaleMethod(1);
    m_preview->setGeometry(
        m_shape->x() + (m_shape->width() - w) / 2, m_shape->y() + (m_shape->height() - h) / 2, w, h);
    m_preview->show();
}

// Discards the working picture as well as hiding it, so it has to run before a load. Clearing the
// list also resets its index to -1, which makes ReadIconChoice report no choice.
void ppgSourceImage::HidePreview()
{
    m_preview->hide();
    m_preview->ClearImage();
    m_cboIcon->clear();
    m_cboIcon->hide();
    m_lblFormat->clear();
}

bool ppgSourceImage::ReadIconChoice(qint32& width, qint32& height, qint32& depth) const
{
    // Tests isHidden rather than isVisible, since a list that was shown still counts as not
    // visible while the dialog itself is closed.
    if (m_cboIcon->isHidden() || m_cboIcon->currentIndex() < 0)
        return false;
    const QString entry = m_cboIcon->currentText();
    width = entry.mid(0, 3).toInt();
    height = entry.mid(4, 3).toInt();
    const int brace = entry.indexOf(QLatin1Char('{'));
    depth = brace >= 0 ? entry.mid(brace + 1, 3).trimmed().toInt() : 0;
    return true;
}

} // namespace imaging
