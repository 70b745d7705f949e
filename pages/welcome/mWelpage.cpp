/*
 * Builds and drives a start page with wallpaper, logo, date, an address box with a two-row
 * drop-down, a home button and weather that takes turns with the date. The constructor creates the
 * controls and then connects them; DoLoadAnmi starts the opening, whose later stages begin as
 * fades and a timer end. Opacity values therefore serve as state as well as looks, and several
 * handlers compare them exactly. Text passes between the label m_lbUrl and the edit m_txUrl
 * through ChangeInputType, and addresses or search words leave through UrlGo. Pointer input on the
 * empty parts goes to the host.
 */
#include "pages/welcome/mWelpage.h"

#include "imaging/control/PngImage.h"
#include "pages/welcome/WeatherSource.h"
#include "pages/welcome/WelcomePictures.h"
#include "shell/Settings.h"
#include "shell/ThemeFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace welcome {

using imaging::PngImage;

namespace {

enum RelayKind { RelayPress, RelayMove, RelayRelease };

const QColor kLabelColour(0xE0, 0xE0, 0xE0);

QFont WelcomeFont(qreal points)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(points);
    return font;
}

PngImage* NewImage(QWidget* parent, const QRect& place)
{
    auto* image = new PngImage(parent);
    image->setGeometry(place);
    return image;
}

QLabel* NewLabel(QWidget* parent, const QRect& place, qreal points, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setGeometry(place);
    label->setFont(WelcomeFont(points));
    label->setTextFormat(Qt::PlainText); // ampersands are shown as they are
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A file name from the customisation file that must stay inside its folder.
bool PlainFileName(const QString& name)
{
    // "logo.png" passes, while "a/logo.png" and "..\logo.png" fail on their separators, so the
    // joined path names a direct entry of the folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String("..") && name != QLatin1String(".");
}

// The drag surface: a transparent layer over the wallpaper, the logo and the date.
class DragLayer : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

mWelpage::mWelpage(shell::Settings& settings, const QString& appPath, QWidget* parent)
    : WelcomeSubPage(parent)
    , m_settings(settings)
    , m_appPath(appPath)
{
    // The page fills all of itself (paintEvent): the form beneath, with its glow and the page's
    // shadow, is not drawn again under it for every step of a fade on the page.
    setAttribute(Qt::WA_OpaquePaintEvent);
    PngImage::MarkAsContainer(this);
    PngImage::SetContainerScaleMode(this, 3); // the page measures in pixels
    setFocusPolicy(Qt::NoFocus);

    // Only the pace is set here; each timer is started by the event that needs it. The touch check
    // polls ten times a second, and the date and the weather change places every five seconds.
    m_menuGlide.setInterval(15);
    m_touchTimer.setInterval(100);
    m_showDay.setInterval(300);
    m_showDay.setSingleShot(true);
    m_tabTimer.setInterval(5000);
    connect(&m_menuGlide, &QTimer::timeout, this, &mWelpage::GlideTick);
    connect(&m_touchTimer, &QTimer::timeout, this, &mWelpage::TouchTick);
    connect(&m_tabTimer, &QTimer::timeout, this, &mWelpage::TabTick);

    // The controls come first because the Connect functions use the image pointers as senders.
    BuildControls();
    BuildMenu();
    ConnectOpening();
    ConnectBox();
    ConnectDropDown();
    ConnectWeather();

    // Creation: wallpaper, highlight on row 0, date, the customised logo, everything but the
    // weather invisible until the opening animation.
    DoLoadTheme();
    // The built-in wallpaper only where the theme has none for this moment: drawing it costs
    // the start as much as reading a theme's picture, which would replace it at once.
    if (m_wallpaper < 0)
        m_imgBj->LoadImage_FromStdPicture(pictures::BuiltInWallpaper());
    m_menuTargetTop = kRowZeroTop;
    LoadDate();
    const QString logo = shell::GetCustomLogo();
    if (PlainFileName(logo))
        m_imgTitle->LoadImage_FromFile(m_appPath + QStringLiteral("Customize/") + logo);
    // This overrides the opacities given in BuildControls. The handlers in ConnectOpening later
    // fade each of these pictures up to its resting value.
    for (PngImage* image :
        { m_imgBj, m_imgUrlBj, m_imgTitle, m_imgGoHome, m_imgYear, m_imgMonth, m_imgDay[0], m_imgDay[1] })
        image->SetOpacity(0);
}

mWelpage::~mWelpage() = default;

void mWelpage::BuildControls()
{
    // Made from the bottom of the stack to the top: later siblings lie over earlier ones.
    // Its picture comes with the creation's wallpaper step (the constructor).
    m_imgBj = NewImage(this, QRect(0, 0, kWidth, kHeight));
    m_imgBj->SetAutoSize(true);

    const auto datePicture = [this](const QRect& place) {
        PngImage* image = NewImage(this, place);
        image->SetOpacity(90);
        image->SetShadowEnabled(true);
        image->SetShadowDepth(1);
        image->SetShadowOffsetX(-1);
        image->SetShadowOffsetY(-1);
        image->SetShadowOpacity(80);
        return image;
    };
    m_imgDay[0] = datePicture(QRect(100, 460, 40, 60));
    m_imgDay[1] = datePicture(QRect(134, 460, 40, 60));
    m_imgMonth = datePicture(QRect(104, 452, 20, 16));
    m_imgTitle = NewImage(this, QRect(120, 48, 190, 60));
    m_imgTitle->SetAutoSize(false);
    m_imgTitle->SetScaleMethod(1);
    m_imgTitle->LoadImage_FromStdPicture(pictures::ProductLogo());
    m_imgTitle->SetOpacity(70);
    m_imgYear = datePicture(QRect(64, 452, 45, 16));
    m_imgYear->LoadImage_FromStdPicture(pictures::YearPicture(QDate::currentDate().year()));

    // Made after the wallpaper, date and logo but before the box and buttons. Qt gives a press to
    // the topmost widget, so pressing the pictures below drags the page, while the controls made
    // later keep their own input. Moving this creation changes who gets the pointer.
    m_lbMove = new DragLayer(this);
    m_lbMove->setGeometry(0, 0, kWidth, kHeight);
    m_lbMove->installEventFilter(this);

    m_imgMenuBj = NewImage(this, QRect(309, 49, 402, 136));
    m_imgMenuBj->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("MENUONEBJ"));
    // The drop-down is closed by opacity 0, not by hide(), and DropDownShown reads that value. The
    // widget still receives the pointer when closed, which is why ConnectDropDown has to relay it.
    m_imgMenuBj->SetOpacity(0);
    m_onMenu = NewImage(this, QRect(323, kRowZeroTop, 375, 37));
    m_onMenu->LoadImage_FromStdPicture(pictures::HighlightBar());
    m_onMenu->SetOpacity(0);
    m_onMenu->SetShadowColor(0);
    m_onMenu->SetShadowDepth(0);
    m_onMenu->SetShadowOffsetX(0);
    m_onMenu->SetShadowOffsetY(0);
    m_onMenu->SetShadowOpacity(100);

    // Made after the drop-down background, so the box (y 48 to 112) lies over the upper part of it
    // (y 49 to 185).
    m_imgUrlBj = NewImage(this, QRect(308, 48, 404, 64));
    m_imgUrlBj->LoadImage_FromStdPicture(pictures::BoxBackground());
    m_imgUrlBj->SetOpacity(60);
    m_imgUrlBj->hide();
    m_lbUrl = NewLabel(this, QRect(334, 60, 320, 28), 10.5, QColor(0x80, 0x80, 0x80));
    m_lbUrl->setText(kPlaceholder);
    m_lbUrl->hide();

    m_imgGoHome = NewImage(this, QRect(788, 464, 53, 53));
    m_imgGoHome->LoadImage_FromStdPicture(pictures::GoHomeButton());
    m_imgGoHome->SetOpacity(50);
    m_imgGoHome->SetShadowDepth(0);
    m_imgGoHome->SetShadowOffsetX(0);
    m_imgGoHome->SetShadowOffsetY(0);
    m_imgGoHome->SetShadowOpacity(100);
    m_imgHomeTip = NewImage(this, QRect(716, 478, 62, 24));
    m_imgHomeTip->LoadImage_FromStdPicture(pictures::HomeTip());
    m_imgHomeTip->SetOpacity(0);

    m_icoMenu[0] = NewImage(this, QRect(324, 94, 41, 36));
    m_icoMenu[0]->hide();
    m_lbMenu[0] = NewLabel(this, QRect(364, 102, 320, 20), 9, QColor(0x2B, 0x4A, 0x6B));
    m_lbMenu[0]->hide();
    m_icoMenu[1] = NewImage(this, QRect(324, 128, 41, 36));
    m_icoMenu[1]->LoadImage_FromStdPicture(pictures::ClockIcon());
    m_icoMenu[1]->hide();
    m_lbMenu[1] = NewLabel(this, QRect(364, 136, 320, 20), 9, QColor(0x2B, 0x4A, 0x6B));
    m_lbMenu[1]->hide();
    for (QLabel* label : m_lbMenu)
        label->setTextInteractionFlags(Qt::NoTextInteraction);

    m_imgNone = NewImage(this, QRect(908, 8, 16, 16));
    // No picture is loaded here; the opacity works as a flag. ChangeInputType fades it to 100 for
    // editing and to 0 afterwards, and setInputStr reads it.
    m_imgNone->SetOpacity(0);

    m_imgWeather = NewImage(this, QRect(44, 436, 95, 95));
    m_imgWeather->LoadImage_FromResource(QStringLiteral("WEATHER"), QStringLiteral("SUN"));
    m_imgWeather->hide();
    m_lbTp = NewLabel(this, QRect(128, 474, 77, 46), 26.25, kLabelColour);
    // This text and the city text below are not seen: the weather appears only after TabTick has
    // faded the date, and that timer first starts once ReadWeatherText has set real values.
    m_lbTp->setText(QStringLiteral("27℃"));
    m_lbTp->adjustSize();
    m_lbTp->hide();
    m_lbCity = NewLabel(this, QRect(132, 456, 70, 20), 10.5, kLabelColour);
    m_lbCity->setText(QStringLiteral("城市，晴天"));
    m_lbCity->adjustSize();
    m_lbCity->hide();

    m_txUrl = new QLineEdit(this);
    m_txUrl->setGeometry(332, 60, 330, 28);
    m_txUrl->setFont(WelcomeFont(10.5));
    m_txUrl->setFrame(false);
    m_txUrl->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; color: #2B4A6B; selection-background-color: #80B1E8; }"));
    // Turns off the line edit's own menu, since eventFilter opens m_textMenu instead.
    m_txUrl->setContextMenuPolicy(Qt::NoContextMenu);
    m_txUrl->installEventFilter(this);
    m_txUrl->hide();
}

void mWelpage::BuildMenu()
{
    m_textMenu = new QMenu(QStringLiteral("地址栏菜单"), this);
    QAction* printOpen = m_textMenu->addAction(QStringLiteral("粘贴并打开(&O)      "));
    m_textMenu->addSeparator();
    QAction* cut = m_textMenu->addAction(QStringLiteral("剪贴(&T)"));
    QAction* copy = m_textMenu->addAction(QStringLiteral("复制(&C)"));
    QAction* paste = m_textMenu->addAction(QStringLiteral("粘贴(&P)"));
    m_textMenu->addSeparator();
    QAction* clean = m_textMenu->addAction(QStringLiteral("清除(&D)"));

    connect(printOpen, &QAction::triggered, this, [this] {
        m_lbUrl->setText(QApplication::clipboard()->text());
        m_txUrl->setText(m_lbUrl->text());
        RefreshUrlBox();
        m_isSearchText = IsSearchWords(m_lbUrl->text());
        emit UrlGo(m_lbUrl->text(), m_isSearchText);
        m_txUrl->hide();
    });
    connect(cut, &QAction::triggered, this, [this] {
        QClipboard* clipboard = QApplication::clipboard();
        if (m_txUrl->isVisible()) {
            clipboard->setText(m_txUrl->selectedText());
            m_txUrl->del();
        } else {
            clipboard->setText(m_lbUrl->text());
            m_lbUrl->clear();
            ChangeInputType(true);
        }
    });
    connect(copy, &QAction::triggered, this, [this] {
        QClipboard* clipboard = QApplication::clipboard();
        if (m_txUrl->isVisible()) {
            clipboard->setText(m_txUrl->selectedText());
        } else {
            clipboard->setText(m_lbUrl->text());
            ChangeInputType(true);
        }
    });
    // While editing, insert() replaces the selection or adds at the cursor. Otherwise the
    // clipboard replaces the whole address, and the label must be set before the switch because
    // ChangeInputType copies the label into the edit.
    connect(paste, &QAction::triggered, this, [this] {
        const QString text = QApplication::clipboard()->text();
        if (m_txUrl->isVisible()) {
            m_txUrl->insert(text);
        } else {
            m_lbUrl->setText(text);
            m_txUrl->setText(text);
            ChangeInputType(true);
        }
    });
    // If the edit is already open, the last call does nothing, since the box is then at opacity
    // 100 and the label is hidden.
    connect(clean, &QAction::triggered, this, [this] {
        m_txUrl->clear();
        m_lbUrl->clear();
        ChangeInputType(true);
    });
}

void mWelpage::ConnectOpening()
{
    // The opening runs as a chain: wallpaper at 100, then box, logo and home button, then the date
    // 300 ms later together with the weather request, and last LoadFinish when the year arrives. A
    // fade that ends at another opacity does not continue the chain.
    connect(m_imgBj, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity != 100)
            return;
        m_imgUrlBj->SetOpacity(0);
        m_imgUrlBj->show();
        m_imgUrlBj->FadeInOut(30);
        m_imgTitle->FadeInOut(70);
        m_imgGoHome->FadeInOut(50);
        m_showDay.start();
    });
    connect(&m_showDay, &QTimer::timeout, this, [this] {
        m_imgDay[1]->FadeInOut(80);
        m_imgDay[0]->FadeInOut(80);
        m_imgMonth->FadeInOut(80);
        m_imgYear->FadeInOut(81); // only this first fade-in ends at 81
        StartWeather();
    });
    // The weather rounds take the year to 1 or 80, so the value 81 keeps them from sending
    // LoadFinish again.
    connect(m_imgYear, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 81)
            emit LoadFinish();
    });
}

void mWelpage::ConnectBox()
{
    // 30 is a stop on the way of the opening fade: the label appears there and the box goes on to
    // its resting 60.
    connect(m_imgUrlBj, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity == 30 && !m_txUrl->isVisible()) {
            m_lbUrl->show();
            m_imgUrlBj->FadeInOut(60);
        }
    });
    // Below 60 the box is still opening, and a hover fade would cut across the stop at 30 that
    // brings in the label.
    connect(m_imgUrlBj, &PngImage::MouseEnter, this, [this] {
        if (m_txUrl->isVisible() || m_imgUrlBj->Opacity() < 60)
            return;
        m_lbUrl->show();
        m_imgUrlBj->FadeInOut(90);
    });
    connect(m_imgUrlBj, &PngImage::MouseExit, this, [this] {
        if (!m_txUrl->isVisible() && m_imgUrlBj->Opacity() >= 60)
            m_imgUrlBj->FadeInOut(60);
    });
    // The label lets the pointer through to the box beneath, so a press on the box is a press
    // on the label: the right button opens the box's menu, any other starts editing.
    connect(m_imgUrlBj, &PngImage::MouseDown, this, [this](qint16 button, qint16, float, float) {
        if (!m_lbUrl->isVisible())
            return;
        if (button == 2)
            PopUpTextMenu();
        else
            ChangeInputType(true);
    });

    connect(m_imgGoHome, &PngImage::MouseEnter, this, [this] {
        m_imgHomeTip->FadeInOut(100);
        m_imgGoHome->FadeInOut(80);
    });
    connect(m_imgGoHome, &PngImage::MouseExit, this, [this] {
        m_imgHomeTip->FadeInOut(0);
        m_imgGoHome->FadeInOut(50);
        // The press shadow is cleared here too, so it does not stay when the pointer leaves.
        m_imgGoHome->SetShadowEnabled(false);
    });
    connect(m_imgGoHome, &PngImage::MouseDown, this, [this](qint16, qint16, float, float) {
        m_imgGoHome->FadeInOut(50);
        m_imgGoHome->SetShadowEnabled(true);
    });
    connect(m_imgGoHome, &PngImage::MouseUp, this, [this](qint16, qint16, float, float) {
        m_imgGoHome->FadeInOut(50);
        m_imgGoHome->SetShadowEnabled(false);
    });
    connect(m_imgGoHome, &PngImage::Click, this, [this](qint16) { emit CmdGoHome(); });
}

void mWelpage::ConnectDropDown()
{
    // While the drop-down is hidden its background and highlight lie over the drag surface as
    // clear glass: their input drags the page.
    const auto relay = [this](PngImage* image) {
        connect(image, &PngImage::MouseDown, this, [this, image](qint16 b, qint16 s, float x, float y) {
            if (!DropDownShown()) {
                RelayFromImage(image, RelayPress, b, s, x, y);
                return;
            }
            // Click reports only the button, so the height of the press is kept for the Click
            // handler to find the row.
            if (image == m_imgMenuBj)
                m_menuPressY = y;
            m_onMenu->SetShadowEnabled(true);
        });
        connect(image, &PngImage::MouseMove, this, [this, image](qint16 b, qint16 s, float x, float y) {
            if (!DropDownShown()) {
                RelayFromImage(image, RelayMove, b, s, x, y);
                return;
            }
            // Only the background picks a row from the pointer's height. Over the highlight the
            // pointer is already on the chosen row, and its y is measured from the highlight's own
            // top.
            if (image == m_imgMenuBj)
                HighlightRow(y >= 70 ? 1 : 0);
        });
        connect(image, &PngImage::MouseUp, this, [this, image](qint16 b, qint16 s, float x, float y) {
            if (!DropDownShown()) {
                RelayFromImage(image, RelayRelease, b, s, x, y);
                return;
            }
            m_onMenu->SetShadowEnabled(false);
        });
    };
    relay(m_imgMenuBj);
    relay(m_onMenu);

    // The row texts let the pointer through; a click on a row is a click on the background or
    // the highlight over it.
    connect(m_imgMenuBj, &PngImage::Click, this, [this](qint16 button) {
        if (!DropDownShown() || button != 1)
            return;
        // The rows lie below the box: row 0 from y 45, row 1 from y 79 of the background.
        if (m_menuPressY >= 45)
            ChooseRow(m_menuPressY >= 79 && SuggestionShown() ? 1 : 0);
    });
    // The highlight may still be gliding, so the row follows from where it is now, with y 102 as
    // the border, and not from its target.
    connect(m_onMenu, &PngImage::Click, this, [this](qint16 button) {
        if (DropDownShown() && button == 1)
            ChooseRow(m_onMenu->y() < 102 ? 0 : 1);
    });
    connect(m_imgMenuBj, &PngImage::MouseExit, this, [this] { m_onMenu->SetShadowEnabled(false); });
    // The icons lie over the background and the highlight and take the pointer themselves, so they
    // repeat the behaviour of their row.
    for (int i = 0; i < 2; ++i) {
        connect(m_icoMenu[i], &PngImage::MouseEnter, this, [this, i] { HighlightRow(i); });
        connect(m_icoMenu[i], &PngImage::MouseDown, this,
            [this](qint16, qint16, float, float) { m_onMenu->SetShadowEnabled(true); });
        connect(m_icoMenu[i], &PngImage::MouseUp, this,
            [this](qint16, qint16, float, float) { m_onMenu->SetShadowEnabled(false); });
        connect(m_icoMenu[i], &PngImage::Click, this, [this, i](qint16 button) {
            if (button == 1)
                ChooseRow(i);
        });
    }
}

// One round: TabTick fades the date to 1, the month's end at 1 brings the weather to 50, and there
// the texts appear and the picture goes on to 80. At the next tick TabTick sends the weather to
// 49, the texts go, the picture fades to 0, and that end brings the date back to 80.
void mWelpage::ConnectWeather()
{
    connect(m_imgMonth, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        if (opacity != 1)
            return;
        m_imgWeather->SetOpacity(0);
        m_imgWeather->show();
        m_imgWeather->FadeInOut(50);
    });
    connect(m_imgWeather, &PngImage::FadeTerminated, this, [this](qint32 opacity) {
        switch (opacity) {
        case 50:
            m_lbCity->show();
            m_lbTp->show();
            m_imgWeather->FadeInOut(80);
            break;
        // 49 marks the way out as 50 marks the way in; with one shared value the handler could not
        // tell the direction.
        case 49:
            m_lbCity->hide();
            m_lbTp->hide();
            m_imgWeather->FadeInOut(0);
            break;
        case 0:
            m_imgDay[1]->FadeInOut(80);
            m_imgDay[0]->FadeInOut(80);
            m_imgMonth->FadeInOut(80);
            m_imgYear->FadeInOut(80);
            break;
        default:
            break;
        }
    });
    // The pointer over the weather keeps the current phase on screen.
    connect(m_imgWeather, &PngImage::MouseEnter, this, [this] { m_tabTimer.stop(); });
    // Starting again gives the phase a full five seconds. Without a weather report there is
    // nothing to alternate with, so the timer stays off.
    connect(m_imgWeather, &PngImage::MouseExit, this, [this] {
        if (m_weatherRead)
            m_tabTimer.start();
    });
}

// A clock set in m_now replaces the system clock for the choice of wallpaper and for the date.
QDateTime mWelpage::Now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

// ---- the box -----------------------------------------------------------------------------------

bool mWelpage::InputType() const
{
    return m_txUrl->isVisible();
}

bool mWelpage::DropDownShown() const
{
    return m_imgMenuBj->Opacity() != 0;
}

bool mWelpage::SuggestionShown() const
{
    return m_lbMenu[1]->isVisible();
}

// Switches between the label (false) and the edit (true). Both directions test isVisible(), which
// is also false for a child of a hidden page, so editing can begin only while the page is on
// screen. Opening copies the label's text into the edit; closing copies it back and takes the
// drop-down away.
void mWelpage::ChangeInputType(bool edit)
{
    if (edit) {
        // 60 is the resting look and 90 the hovered one. During the opening (0 or 30) or while
        // editing (100) the request is refused.
        const int look = m_imgUrlBj->Opacity();
        if (look != 60 && look != 90)
            return;
        if (!m_lbUrl->isVisible())
            return;
        m_lbUrl->hide();
        // The placeholder is a hint and not an address, so it must not become editable text.
        if (m_lbUrl->text() != kPlaceholder)
            m_txUrl->setText(m_lbUrl->text());
        m_txUrl->show();
        m_txUrl->setFocus(Qt::OtherFocusReason);
        m_txUrl->selectAll();
        m_imgUrlBj->SetOpacity(100);
        m_imgNone->FadeInOut(100);
        return;
    }
    // A visible label means that editing has already ended, so the call made on each drag press
    // costs nothing.
    if (m_lbUrl->isVisible())
        return;
    m_lbUrl->show();
    m_lbUrl->setText(m_txUrl->text().isEmpty() ? kPlaceholder : m_txUrl->text());
    m_txUrl->hide();
    m_imgUrlBj->FadeInOut(60);
    m_lbMenu[0]->hide();
    m_icoMenu[0]->hide();
    m_lbMenu[1]->hide();
    // Otherwise a held press could still open the text menu after the edit has gone.
    m_touchTimer.stop();
    m_icoMenu[1]->hide();
    m_imgMenuBj->FadeInOut(0);
    m_onMenu->FadeInOut(0);
    m_imgNone->FadeInOut(0);
}

void mWelpage::setInputStr(const QString& text)
{
    // At 100 the user is editing, and text from outside is dropped. In other states it is appended
    // to the edit, which then holds it while hidden; TypeIntoBox serves the editing state.
    if (m_imgNone->Opacity() == 100)
        return;
    m_txUrl->setText(m_txUrl->text() + text);
    m_txUrl->setCursorPosition(m_txUrl->text().size());
}

// insert() brings no key release, so the label and the drop-down are updated here just as TxUrlKey
// does after a typed character.
void mWelpage::TypeIntoBox(const QString& text)
{
    if (!InputType())
        return;
    m_txUrl->setFocus(Qt::OtherFocusReason);
    m_txUrl->insert(text);
    m_lbUrl->setText(m_txUrl->text());
    RefreshUrlBox();
}

// The texts and icons vanish at once while the two pictures fade. Hiding the second text also
// makes SuggestionShown false.
void mWelpage::HideDropDown()
{
    for (int i = 0; i < 2; ++i) {
        m_lbMenu[i]->hide();
        m_icoMenu[i]->hide();
    }
    m_imgMenuBj->FadeInOut(0);
    m_onMenu->FadeInOut(0);
}

// Rebuilds the drop-down from the edit's text. It starts with one row each time, so a suggestion
// for an older text cannot stay, and changes to the two-row background only when the history has a
// match.
void mWelpage::RefreshUrlBox()
{
    const QString text = m_txUrl->text();
    if (!OffersDropDown(text)) {
        HideDropDown();
        return;
    }
    m_isSearchText = IsSearchWords(text);
    m_lbMenu[0]->setText(
        (m_isSearchText ? QStringLiteral("搜索词汇：") : QStringLiteral("访问网站：")) + text);
    m_icoMenu[0]->LoadImage_FromResource(
        QStringLiteral("WELPAGE"), m_isSearchText ? QStringLiteral("SEARCH") : QStringLiteral("GO"));

    m_lbMenu[0]->show();
    m_icoMenu[0]->show();
    m_menuGlide.stop();
    m_imgMenuBj->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("MENUONEBJ"));
    m_lbMenu[1]->hide();
    m_icoMenu[1]->hide();
    m_imgMenuBj->FadeInOut(90);
    // Enter in TxUrlKey goes by this target, so after each refresh it opens the typed text and not
    // a suggestion chosen earlier.
    m_menuTargetTop = kRowZeroTop;
    m_onMenu->move(m_onMenu->x(), kRowZeroTop);
    m_onMenu->FadeInOut(30);

    // m_history may be unset, and it is called only for a text that LooksForSuggestion accepts.
    if (!LooksForSuggestion(text) || !m_history)
        return;
    const std::optional<Suggestion> found = FindSuggestion(text, m_history());
    if (!found)
        return;
    m_imgMenuBj->LoadImage_FromResource(QStringLiteral("WELPAGE"), QStringLiteral("MENUSECBJ"));
    m_lbMenu[1]->setText(QStringLiteral("最近访问：") + found->title);
    m_lbMenu[1]->show();
    // Kept for ChooseRow(1), because the row itself shows only the title.
    m_suggestUrl = found->url;
    m_icoMenu[1]->show();
}

// Row 1 is taken only while a suggestion is shown; without one the target stays where it was.
void mWelpage::HighlightRow(int row)
{
    if (row == 0)
        m_menuTargetTop = kRowZeroTop;
    else if (row == 1 && m_lbMenu[1]->isVisible())
        m_menuTargetTop = kRowOneTop;
    m_menuGlide.stop();
    m_menuGlide.start();
}

void mWelpage::GlideTick()
{
    // The namespace is needed: inside the class the plain name GlideTick means this method and not
    // the result type.
    const welcome::GlideTick tick = HighlightGlide(m_onMenu->y(), m_menuTargetTop);
    m_onMenu->move(m_onMenu->x(), tick.top);
    if (tick.done)
        m_menuGlide.stop();
}

void mWelpage::ChooseRow(int row)
{
    if (!DropDownShown())
        return;
    if (row == 0) {
        // The text is classified as it is now: a paste or a single character since the last
        // refresh never opens by an older text's rule.
        m_isSearchText = IsSearchWords(m_txUrl->text());
        emit UrlGo(m_txUrl->text(), m_isSearchText);
    } else if (row == 1) {
        // A suggestion is an address from the history, so it goes out as not being search words.
        emit UrlGo(m_suggestUrl, false);
    } else {
        return;
    }
    ChangeInputType(false);
}

// Special keys are swallowed on press and act on release, so a held key acts once. Other presses
// reach the edit first, so that their release finds the changed text and can refresh the
// drop-down. The result true keeps the event from the edit.
bool mWelpage::TxUrlKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    if (event->type() == QEvent::KeyPress) {
        if (code == Qt::Key_Control || code == Qt::Key_Up || code == Qt::Key_Down || enter)
            return true;
        return false;
    }
    if (key->isAutoRepeat())
        return false;
    m_lbUrl->setText(m_txUrl->text());
    if (enter) {
        // Sent directly and not through ChooseRow, which refuses while the drop-down is closed; a
        // text that offers no drop-down can still be opened with Enter.
        if (m_menuTargetTop == kRowZeroTop) {
            m_isSearchText = IsSearchWords(m_txUrl->text());
            emit UrlGo(m_txUrl->text(), m_isSearchText);
            ChangeInputType(false);
        } else {
            ChooseRow(1);
        }
    } else if (code == Qt::Key_Up) {
        HighlightRow(0);
    } else if (code == Qt::Key_Down) {
        HighlightRow(1);
    } else if (code == Qt::Key_Control) {
        m_txUrl->selectAll();
    } else {
        RefreshUrlBox();
    }
    return true;
}

void mWelpage::PopUpTextMenu()
{
    m_textMenu->popup(QCursor::pos());
}

// Opens the text menu when a left press is held still in touch mode. The count must reach 7, which
// takes about 0.7 to 0.8 seconds, since the first tick may only record the position. A movement
// sets the count back to 0, and a release stops the timer.
void mWelpage::TouchTick()
{
    if (!shell::Settings::IsOn(m_settings.TouchMode))
        return;
    const QPoint at = QCursor::pos();
    if (at == m_touchLast)
        ++m_touchStillTicks;
    else
        m_touchStillTicks = 0;
    m_touchLast = at;
    if (m_touchStillTicks > 6) {
        m_touchTimer.stop();
        PopUpTextMenu();
    }
}

void mWelpage::RelayFromImage(PngImage* image, int kind, qint16 button, qint16 shift, float x, float y)
{
    // The image reports pixels of itself; the page reports twips of its own surface.
    const float px = (x + image->x()) * 15.0f;
    // There are 15 twips to a pixel: a press at (10, 5) on the background at (309, 49) is reported
    // as (4785, 810).
    const float py = (y + image->y()) * 15.0f;
    if (kind == RelayPress) {
        ChangeInputType(false);
        emit MouseDown(button, shift, px, py);
    } else if (kind == RelayMove) {
        emit MouseMove(button, shift, px, py);
    } else {
        emit MouseUp(button, shift, px, py);
    }
}

bool mWelpage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lbMove) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends a double-click event in place of the second press, so without this case a quick
        // second press could not start a drag.
        case QEvent::MouseButtonDblClick:
            ChangeInputType(false);
            RelayMouse(m_lbMove, event);
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            RelayMouse(m_lbMove, event);
            return true;
        default:
            return false;
        }
    }
    if (watched == m_txUrl) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return TxUrlKey(event);
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The right button is handled completely here, so the edit keeps its selection for the
            // menu's cut and copy. A left press only starts the hold check and still reaches the
            // edit.
            if (mouse->button() == Qt::RightButton) {
                m_txUrl->setFocus(Qt::MouseFocusReason);
                PopUpTextMenu();
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                m_touchStillTicks = 0;
                m_touchTimer.start();
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            m_touchTimer.stop();
            return false;
        default:
            return false;
        }
    }
    return WelcomeSubPage::eventFilter(watched, event);
}

// ---- wallpaper, date, weather -----------------------------------------------------------------

void mWelpage::DoLoadAnmi()
{
    // Reaching 100 sets off the rest of the opening in ConnectOpening.
    m_imgBj->FadeInOut(100);
}

void mWelpage::DoLoadTheme()
{
    // The number depends on the second of the current time, so two calls may choose different
    // files. A missing file leaves the present picture and m_wallpaper as they are.
    const int n = WallpaperIndex(Now().time().second());
    const QString path = WallpaperPath(m_appPath, m_settings.Theme, n);
    const QFileInfo file(path);
    if (!file.exists())
        return;
    // Every activation asks for the wallpaper again (the first one right after the creation):
    // the same file, unchanged, is the picture already on view.
    if (path == m_wallpaperFile && file.size() == m_wallpaperSize && file.lastModified() == m_wallpaperChanged) {
        m_wallpaper = n;
        return;
    }
    if (m_imgBj->LoadImage_FromFile(path)) {
        // The file's path, size and time are recorded only after a successful load, so a failed
        // read is tried again at the next call.
        m_wallpaper = n;
        m_wallpaperFile = path;
        m_wallpaperSize = file.size();
        m_wallpaperChanged = file.lastModified();
        if (!m_imgBj->size().isEmpty())
            resize(m_imgBj->size());
    }
}

void mWelpage::LoadDate()
{
    const QDate today = Now().date();
    // RefreshDateIfStale compares against this day, so the pictures are loaded again only when the
    // date has changed.
    m_dateLoaded = today;
    m_dateShown = DatePictureNames(today);
    const QString section = QStringLiteral("DATE");
    // Every year has a picture: the skin's where it has one, else drawn in the same style.
    if (!m_imgYear->LoadImage_FromResource(section, m_dateShown.year))
        m_imgYear->LoadImage_FromStdPicture(pictures::YearPicture(today.year()));
    m_imgMonth->LoadImage_FromResource(section, m_dateShown.month);
    m_imgDay[0]->LoadImage_FromResource(section, m_dateShown.dayTens);
    m_imgDay[1]->LoadImage_FromResource(section, m_dateShown.dayUnits);
}

void mWelpage::RefreshDateIfStale()
{
    if (Now().date() != m_dateLoaded)
        LoadDate();
}

void mWelpage::tSetBackColor(const QColor& colour)
{
    WelcomeSubPage::tSetBackColor(colour);
}

void mWelpage::ShowTpmPic(const QString& weather)
{
    const QString code = WeatherPictureCode(weather);
    if (code.isEmpty())
        return;
    // The code changes only with a successful load, and an unknown description keeps the earlier
    // picture.
    if (m_imgWeather->LoadImage_FromResource(QStringLiteral("WEATHER"), code))
        m_weatherCode = code;
}

void mWelpage::SetWeatherSource(WeatherSource* source)
{
    m_weather = source;
    if (m_weather)
        connect(m_weather, &WeatherSource::DocumentText, this, &mWelpage::ReadWeatherText);
}

// Asks for the weather at most once. An empty address does not use up that one request, and
// without a report the date simply stays on view. A source set beforehand is used in place of the
// web one.
void mWelpage::StartWeather()
{
    if (m_weatherRequested || m_weatherAddress.isEmpty())
        return;
    m_weatherRequested = true;
    if (!m_weather)
        SetWeatherSource(new WebWeatherSource(this));
    m_weather->Navigate(m_weatherAddress);
}

void mWelpage::ReadWeatherText(const QString& text)
{
    // A text that cannot be parsed changes nothing, so an earlier report stays and the timer is
    // not started by it.
    const std::optional<WeatherReport> report = ParseWeatherText(text);
    if (!report)
        return;
    m_lbCity->setText(report->cityLine());
    // The labels have fixed geometry, so a longer text would be cut off without this.
    m_lbCity->adjustSize();
    m_lbTp->setText(report->temperatureLine());
    m_lbTp->adjustSize();
    ShowTpmPic(report->description);
    m_weatherRead = true;
    m_tabTimer.start();
}

void mWelpage::TabTick()
{
    // Opacity 1 on the month means that the date has made room and the weather is showing. It
    // differs from the 0 set at creation, so the two states are not confused.
    if (m_imgMonth->Opacity() == 1) {
        m_imgWeather->FadeInOut(49);
        m_lbCity->hide();
        m_lbTp->hide();
        return;
    }
    for (PngImage* image : { m_imgMonth, m_imgDay[0], m_imgDay[1], m_imgYear })
        image->FadeInOut(1);
}

// ---- surface -------------------------------------------------------------------------------------

void mWelpage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent promises that every pixel is painted, so the whole rectangle has to be
    // filled.
    painter.fillRect(rect(), BackColor());
}

void mWelpage::resizeEvent(QResizeEvent* event)
{
    WelcomeSubPage::resizeEvent(event);
    // The page is exactly as large as its wallpaper; the drag surface covers all of it.
    if (m_imgBj && m_imgBj->size() != size() && !m_imgBj->size().isEmpty())
        resize(m_imgBj->size());
    // The size is read after the possible resize above, so the layer gets the page's final size.
    // The pointer test covers a resize that arrives before the layer exists.
    if (m_lbMove)
        m_lbMove->setGeometry(0, 0, width(), height());
}

} // namespace welcome
