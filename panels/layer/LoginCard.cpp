/*
 * Asks for a user name and password in a card laid over a page, and holds the caller until there
 * is an answer. Ask() makes the card as a child of the page and runs a local event loop; buttons,
 * keys and close glyph all end in Answer(), whose signal stops that loop. If the page or card is
 * destroyed first, the loop stops as well and the answer is no. The card covers the whole page as
 * a veil, paints its frame in the middle and follows the page's size through an event filter.
 */
#include "panels/layer/LoginCard.h"

#include "controls/button/mButton.h"
#include "controls/common/SkinCommon.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/CardPictures.h"
#include "panels/layer/PictureBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace panels {

namespace {

// The card and its content box, as the message box's but taller for the two fields.
constexpr int kLoginCardWidth = 412;
// The box leaves 58 across, 29 on each side, and 57 in height, 20 above and 37 below; Place() uses
// the same 29 and 20, so these sizes and that offset change together.
constexpr int kLoginCardHeight = 293;
constexpr int kLoginBoxWidth = 354;
constexpr int kLoginBoxHeight = 236;
constexpr int kLoginShadow = 14;

QLabel* LoginLabel(QWidget* parent, double points, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setFont(controls::InterfaceFont(points));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    // Site and realm come from outside, so the label shows any tags in them as plain characters.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* LoginField(QWidget* parent, int top)
{
    auto* field = new QLineEdit(parent);
    field->setFont(controls::InterfaceFont(10));
    field->setGeometry(88, top, 242, 28);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgb(246,246,246); color: rgb(40,40,40); border: 1px solid rgb(208,208,208);"
        " border-radius: 3px; padding: 0px 6px; selection-background-color: rgb(51,153,255); }"
        "QLineEdit:focus { background: white; border: 1px solid rgb(51,153,255); }"));
    return field;
}

} // namespace

// The page must not be null: it becomes the parent, is measured by Place() and gets the event
// filter.
LoginCard::LoginCard(QWidget* page, const Question& question)
    : QWidget(page)
    , m_page(page)
{
    setObjectName(QStringLiteral("Login_Bj"));
    // The card itself takes no focus; its keyPressEvent sees the keys that the focused child
    // passes up.
    setFocusPolicy(Qt::NoFocus);
    m_box = new PictureBox(this);
    m_box->setObjectName(QStringLiteral("Login_Pic"));
    m_box->resize(kLoginBoxWidth, kLoginBoxHeight);
    m_box->SetPictureSource([] { return pictures::MessageBackground(kLoginBoxWidth, kLoginBoxHeight); });

    QLabel* title = LoginLabel(m_box, 14.25, Qt::black);
    title->setText(QStringLiteral("需要登录"));
    title->adjustSize();
    title->move(76, 12);

    QLabel* message = LoginLabel(m_box, 9, QColor(64, 64, 64));
    message->setGeometry(24, 52, 311, 40);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QString text = question.site + QStringLiteral(" 要求输入用户名和密码。");
    // Without a realm the second line is dropped, so no empty quotation marks appear.
    if (!question.realm.isEmpty())
        text += QStringLiteral("\n网站说：“") + question.realm + QStringLiteral("”");
    message->setText(text);
    message->setToolTip(text); // a long realm is cut at the box's edge
    if (question.again) {
        QLabel* refused = LoginLabel(m_box, 9, QColor(205, 50, 50));
        refused->setText(QStringLiteral("用户名或密码不对，请再试一次。"));
        // This row fits between the password field, which ends at 134 + 28 = 162, and the buttons
        // at 193.
        refused->setGeometry(24, 166, 311, 18);
    }

    const auto rowLabel = [this](const QString& caption, int top) {
        QLabel* label = LoginLabel(m_box, 10, QColor(40, 40, 40));
        label->setText(caption);
        label->setGeometry(24, top, 60, 28);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    rowLabel(QStringLiteral("用户名"), 98);
    rowLabel(QStringLiteral("密码"), 134);
    m_user = LoginField(m_box, 98);
    m_user->setObjectName(QStringLiteral("Login_User"));
    m_user->setText(question.user);
    m_password = LoginField(m_box, 134);
    m_password->setObjectName(QStringLiteral("Login_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_user, &QLineEdit::returnPressed, this, [this] { Answer(true); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { Answer(true); });

    auto* cancel = new controls::mButton(m_box);
    cancel->setObjectName(QStringLiteral("Login_Cancel"));
    cancel->SetCaption(QStringLiteral("取消"));
    cancel->setGeometry(6, 193, 169, 37);
    m_login = new controls::mButton(m_box);
    m_login->setObjectName(QStringLiteral("Login_Ok"));
    m_login->SetCaption(QStringLiteral("登录"));
    // Two buttons of 169 with a gap of 4 leave 6 at either edge of the box: 6 + 169 + 4 + 169 + 6
    // = 354.
    m_login->setGeometry(179, 193, 169, 37);
    m_login->SetzOnFocus(true);
    m_login->SetDisplayAsDefault(true);
    cancel->SetEnabled(true); // a button is made disabled
    m_login->SetEnabled(true);
    connect(cancel, &controls::mButton::Click, this, [this] { Answer(false); });
    connect(m_login, &controls::mButton::Click, this, [this] { Answer(true); });

    auto* close = new imaging::PngImage(m_box);
    close->setObjectName(QStringLiteral("Login_Close"));
    close->LoadImage_FromStdPicture(pictures::CloseGlyph(16));
    close->resize(16, 16);
    close->move(324, 14);
    close->SetOpacity(20);
    connect(close, &imaging::PngImage::MouseEnter, close, [close] { close->FadeInOut(50); });
    connect(close, &imaging::PngImage::MouseExit, close, [close] { close->FadeInOut(20); });
    connect(close, &imaging::PngImage::Click, this, [this] { Answer(false); });

    // A child is not told when its parent is resized, so the card has to watch the page's events
    // itself.
    page->installEventFilter(this);
    Place();
}

QString LoginCard::User() const
{
    return m_user->text();
}

QString LoginCard::Password() const
{
    return m_password->text();
}

// The visible card without its shadow, in the card widget's own coordinates. On a page of 1000 by
// 700 the picture starts at 294, 203, so the face starts at 308, 217 and measures 384 by 265.
QRect LoginCard::Face() const
{
    const QPoint at((width() - kLoginCardWidth) / 2, (height() - kLoginCardHeight) / 2);
    return QRect(at, QSize(kLoginCardWidth, kLoginCardHeight)).adjusted(kLoginShadow, kLoginShadow, -kLoginShadow, -kLoginShadow);
}

// Covers the page again, centres the box and goes on top of its siblings. It can be called at any
// time, and the centring must match that of paintEvent, or box and frame drift apart.
void LoginCard::Place()
{
    setGeometry(m_page->rect());
    const QPoint card((width() - kLoginCardWidth) / 2, (height() - kLoginCardHeight) / 2);
    m_box->move(card + QPoint(29, 20));
    raise();
}

// Only watches: the event goes on to the page as usual. Placing waits for the event loop, because
// a child being added is not yet finished when ChildAdded arrives.
bool LoginCard::eventFilter(QObject* watched, QEvent* event)
{
    // The page's render widget comes and goes on top of the page's children: the card keeps over it.
    if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        QTimer::singleShot(0, this, [this] { Place(); });
    return QWidget::eventFilter(watched, event);
}

void LoginCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 51)); // the veil over the page
    // Made at the first paint and shared by all login cards, which works because its size is
    // constant.
    static const QImage card = pictures::CardBackground(kLoginCardWidth, kLoginCardHeight, kLoginShadow);
    p.drawImage((width() - kLoginCardWidth) / 2, (height() - kLoginCardHeight) / 2, card);
    // The first paint shows that the card has really come up. Focus and the Standing signal follow
    // once, from the event loop, so that neither runs inside painting.
    if (!m_stood) {
        m_stood = true;
        QTimer::singleShot(0, this, [this] {
            FocusField();
            emit Standing();
        });
    }
}

// Goes to the password when a user name is already filled in, else to the user name. Deferred
// calls may arrive after the card was hidden or disabled, hence the check first.
void LoginCard::FocusField()
{
    if (!isVisible() || !isEnabled())
        return;
    (m_user->text().isEmpty() ? m_user : m_password)->setFocus(Qt::OtherFocusReason);
}

void LoginCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Place();
    FocusField(); // its tab shown again
}

void LoginCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The keys come back to the box once the browser's own question is answered.
    if (event->type() == QEvent::EnabledChange && isEnabled())
        QTimer::singleShot(0, this, [this] { FocusField(); });
}

// Handles keys the fields did not use up. Accepting the rest matters because an ignored key event
// travels on to the parent, which is the page.
void LoginCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Answer(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Answer(true);
        return;
    default:
        event->accept(); // no key reaches the page beneath
    }
}

void LoginCard::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the veil holds the page still
}

// The single way out for every control. One Return may come both from a field's returnPressed and
// through keyPressEvent, so only the first answer is sent. The card stays alive here, as Ask()
// still has to read its fields.
void LoginCard::Answer(bool login)
{
    if (m_answered)
        return;
    m_answered = true;
    emit Answered(login);
}

// Hides the cards at once and deletes them later; their destruction ends the loop in Ask(), which
// then returns false.
void LoginCard::TakeAwayOver(QWidget* page)
{
    if (!page)
        return;
    // Later, from the loop that waits for the card: the key that closed the tab may be on its way
    // through the card itself.
    for (LoginCard* card : page->findChildren<LoginCard*>()) {
        card->hide();
        card->deleteLater();
    }
}

// Blocks its caller while events go on being handled, so the page may be gone when it returns. The
// user and password pointers are written only on a yes and must be valid then; trace may be empty.
bool LoginCard::Ask(QWidget* page, const Question& question, QString* user, QString* password,
                    const std::function<void(const QString&)>& trace)
{
    if (!page)
        return false;
    // The page owns the card, and the QPointer turns null if the card is deleted during the loop.
    QPointer<LoginCard> card = new LoginCard(page, question);
    QEventLoop loop;
    bool login = false;
    // The loop is the receiver, so the connection ends with it and the references to local
    // variables are not used after the return.
    connect(card, &LoginCard::Answered, &loop, [&](bool answer) {
        login = answer;
        loop.quit();
    });
    // Its tab or window gone: the card went with the page, and the answer is no.
    connect(card, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(card, &LoginCard::Standing, card, [trace, site = question.site] {
        if (trace)
            trace(QStringLiteral("login box stands for ") + site);
    });
    card->show();
    loop.exec();
    // Checked before the answer: even after a yes the card may be gone, and its fields with it.
    if (!card) {
        if (trace)
            trace(QStringLiteral("login box gone with its page"));
        return false;
    }
    if (login) {
        *user = card->User();
        *password = card->Password();
    }
    // The trace receives the outcome, not the name or password.
    if (trace)
        trace(QStringLiteral("login box answered ") + (login ? QStringLiteral("登录") : QStringLiteral("取消")));
    // Hidden now, since deleteLater takes effect only once control is back in an event loop.
    card->hide();
    card->deleteLater();
    return login;
}

} // namespace panels
