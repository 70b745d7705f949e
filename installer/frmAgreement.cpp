/*
 * Builds the agreement page with its pictures at opacity zero and its controls hidden, then
 * reveals it as a chain: the first show starts picture 0, the end of one fade starts the next, and
 * the end of the last shows the controls. The switch's signal enables the button, whose click
 * builds the installation window. A filter on the switch tells a plain click from a drag.
 */
#include "installer/frmAgreement.h"

#include "installer/CloseMark.h"
#include "installer/WindowEdge.h"
#include "controls/button/mButton.h"
#include "controls/switch/oCheckBox.h"
#include "controls/window/WindowUtils.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageSettings.h"
#include "installer/FrmInstall.h"
#include "installer/InstallTexts.h"

#include <QLabel>
#include <QMouseEvent>

using imaging::PngImage;

namespace installer {

namespace {

// Held in twips; Twips() turns the four numbers into pixels.
struct Placement
{
    int left, top, width, height;
};

// Staggered across the window, each lower than the one before.
constexpr std::array<Placement, 8> kPictures{{{60, 120, 5760, 765}, {3000, 780, 3885, 765}, {5280, 1440, 4440, 765},
    {120, 2100, 5760, 765}, {5880, 2820, 3360, 780}, {120, 3600, 3450, 780}, {4920, 4200, 4110, 765},
    {2520, 5040, 4200, 765}}};

QRect Twips(int left, int top, int width, int height)
{
    using controls::TwipsToPixels;
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

} // namespace

frmAgreement::frmAgreement(InstallSource source, QWidget* parent)
    : QWidget(parent)
    , m_source(std::move(source))
{
    setWindowTitle(kAgreementCaption);
    setWindowIcon(QIcon()); // this window carries no icon
    setFixedSize(controls::TwipsToPixels(10050), controls::TwipsToPixels(7740));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    PngImage::MarkAsContainer(this);

    for (int i = 0; i < 8; ++i) {
        const Placement& p = kPictures[size_t(i)];
        auto* image = new PngImage(this);
        image->ApplySettings(imaging::PngImageSettings::FromResource(QStringLiteral("SETUP"), QStringLiteral("AG%1").arg(i)));
        image->SetAutoSize(false);
        image->SetScaleMethod(1);
        image->SetOpacity(0);
        image->setGeometry(Twips(p.left, p.top, p.width, p.height));
        // The signal carries only the opacity, so the lambda keeps its own copy of i to tell which
        // picture ended.
        connect(image, &PngImage::FadeTerminated, this, [this, i](qint32 opacity) { PictureFaded(i, opacity); });
        m_imgAg[size_t(i)] = image;
    }

    m_mcb = new controls::oCheckBox(this);
    m_mcb->setGeometry(Twips(420, 6060, 975, 375));
    m_mcb->DocbResize();
    m_mcb->hide();
    // The button is made further down: the lambda reads m_mButton1 when the signal arrives, so the
    // switch must not change before then.
    connect(m_mcb, &controls::oCheckBox::ReTypeChange, this, [this](bool& on) { m_mButton1->SetEnabled(on); });
    // The switch glides where it is dragged; a plain click on it turns it over as well.
    m_mcb->installEventFilter(this);

    m_label1 = new QLabel(kAgreementHint, this);
    m_label1->setGeometry(Twips(1560, 6120, 3165, 255));
    QFont hintFont = m_label1->font();
    hintFont.setPixelSize(12);
    m_label1->setFont(hintFont);
    m_label1->setStyleSheet(QStringLiteral("color: #7A8A9C;"));
    m_label1->hide();

    m_mButton1 = new controls::mButton(this);
    m_mButton1->setGeometry(Twips(3300, 6780, 3315, 615));
    QFont buttonFont = m_mButton1->Font();
    buttonFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    buttonFont.setPointSize(9);
    m_mButton1->SetFont(buttonFont);
    m_mButton1->SetCaption(kContinueCaption);
    m_mButton1->SetEnabled(false);
    m_mButton1->hide();
    connect(m_mButton1, &controls::mButton::Click, this, &frmAgreement::ContinueClicked);
    new CloseMark(this);
    // Made last, because its constructor raises the strips over the children that exist by then.
    new WindowEdge(this);
}

bool frmAgreement::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_mcb && e->type() == QEvent::MouseButtonPress)
        m_pressAt = static_cast<QMouseEvent*>(e)->position();
    if (watched == m_mcb && e->type() == QEvent::MouseButtonRelease) {
        const QPointF at = static_cast<QMouseEvent*>(e)->position();
        // Horizontal and vertical movement are added up: 1 and 1 give 2, still a click; 2 and 1
        // give 3, a drag, which is left to the switch.
        if ((at - m_pressAt).manhattanLength() < 3) {
            // Calling event() directly does not pass through this filter again. The release has
            // then been delivered, so true is returned below to keep it from arriving twice.
            static_cast<QObject*>(m_mcb)->event(e); // the switch settles its own press first
            m_mcb->aCheckBox_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmAgreement::showEvent(QShowEvent* e)
{
    // A window that was placed explicitly before its first show keeps its place.
    if (!m_loaded && !testAttribute(Qt::WA_Moved))
        CentreOnScreen(this); // before it is mapped, so it does not jump
    QWidget::showEvent(e);
    // Later shows, such as after a restore, do not start the fades again.
    if (m_loaded)
        return;
    m_loaded = true;
    m_imgAg[0]->FadeInOut(100, 4);
}

void frmAgreement::PictureFaded(int index, int opacity)
{
    // Only a fade that ends at full opacity moves the chain on.
    if (opacity != 100)
        return;
    if (index < 7) {
        m_imgAg[size_t(index + 1)]->FadeInOut(100, 4);
        return;
    }
    m_mcb->show();
    m_label1->show();
    m_mButton1->show();
}

void frmAgreement::ContinueClicked()
{
    // m_install is never reset, so further clicks open no second window.
    if (m_install)
        return;
    m_install = new FrmInstall(m_source);
    m_install->setAttribute(Qt::WA_DeleteOnClose);
    m_install->setScreen(screen()); // it opens on the screen the agreement stood on
    if (m_hook)
        m_hook(m_install);
    // Shown before this window closes: Qt by default quits the application when its last visible
    // window is closed.
    m_install->show();
    close();
}

} // namespace installer
