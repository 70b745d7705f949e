#include "pageview/EnginePage.h"

#include "pageview/DesktopHandOver.h"

#include "controls/window/WindowUtils.h"
#include "pageview/PageDialogGate.h"
#include "pageview/PageLogin.h"

#include <QApplication>
#include <QAuthenticator>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWebEngineView>

#include <algorithm>

namespace pageview {

EnginePage::EnginePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    // Answered while the signal is under way: the engine reads the name and password after it.
    connect(this, &QWebEnginePage::authenticationRequired, this, &EnginePage::AskLogin, Qt::DirectConnection);
    // A document of its own starts with its dialogs as any page's (the person's stop held for the
    // page that was left) and with no login asked yet.
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_dialogsShown = 0;
        m_dialogsStopped = false;
        m_loginAsks.clear();
    });
}

void EnginePage::AskLogin(const QUrl& url, QAuthenticator* authenticator)
{
    const QString realm = authenticator->realm();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    const QString site = url.port(defaultPort) == defaultPort ? url.host()
                                                              : url.host() + QLatin1Char(':') + QString::number(url.port());
    // The engine takes an authenticator left as it came for an empty name and password, and asks
    // again once the site refuses them; only a null one lets it show the site's own page.
    const auto noAnswer = [authenticator] { *authenticator = QAuthenticator(); };
    int& asked = m_loginAsks[site + QLatin1Char('\n') + realm];
    if (asked >= PageLogin::kAttempts) {
        noAnswer(); // refused that often: the site's page says so
        return;
    }
    ++asked;
    PageLogin::Question question;
    question.site = site;
    question.realm = realm;
    question.user = authenticator->user().isEmpty() ? url.userName() : authenticator->user();
    question.attempt = asked;
    // The login box is no page dialog: the person's stop of the page's dialogs leaves it.
    const QPointer<EnginePage> self(this);
    if (!PageDialogGate::WaitWhileHeld(QWebEngineView::forPage(this)) || !self) {
        noAnswer();
        return;
    }
    QString user;
    QString password;
    // The page may go while the box stands (its tab closed): the authenticator is the engine's,
    // which outlives this call; nothing of the page is touched after it.
    const bool given = PageLogin::Ask(QWebEngineView::forPage(this), question, &user, &password);
    if (!self || !given) {
        noAnswer();
        return;
    }
    authenticator->setUser(user);
    authenticator->setPassword(password);
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // An address the engine does not show itself goes to the desktop's program for it once this
    // allows it: through our hand-over, in the user's own environment.
    DesktopHandOver::TakeScheme(url.scheme());
    return m_hook ? m_hook(url, type, isMainFrame) : true;
}

namespace {

QString DialogTitle(const char* what, const QUrl& origin)
{
    const QString host = origin.host();
    return host.isEmpty() ? QString::fromUtf8(what) : QString::fromUtf8(what) + QStringLiteral(" - ") + host;
}

// The room a window manager's title bar takes besides the title: its icon, its buttons, margins.
constexpr int kTitleBarExtra = 160;

// A page's dialog names the page's site whole. Under a window manager the title bar carries it,
// so the dialog is made wide enough for the whole title; without one nobody draws a title bar
// or a frame, so the dialog draws its own frame and says the title as its first line.
void Dress(QDialog& dialog, const QString& title)
{
    dialog.setWindowTitle(title);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int least = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtra;
    if (qobject_cast<QMessageBox*>(&dialog)) {
        // A message box fixes its size to its layout's least width each time it is shown, and
        // lays its text on one line up to a width of its own; a strut below everything keeps it
        // wide enough. A least width on its text label would not do: the box would take that for
        // the width of the text and cut a longer line off at the label's edge.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addItem(new QSpacerItem(least, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
    } else if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
        // An input dialog fits its size to its layout each time it is shown, over a least width
        // set on the dialog: its text box, as wide as the rest of the title asks, keeps it wide.
        if (auto* edit = input->findChild<QLineEdit*>()) {
            const QMargins margins = input->layout() ? input->layout()->contentsMargins() : QMargins(11, 11, 11, 11);
            edit->setMinimumWidth(least - margins.left() - margins.right());
        }
        dialog.setMinimumWidth(least);
    } else {
        dialog.setMinimumWidth(least);
    }
    controls::FrameWhereNoWindowManager(&dialog);
}

// The message under the title line that stands in for the title bar, when there is none.
QString Headed(const QString& title, const QString& escapedMessage)
{
    if (controls::WindowManagerRunning())
        return escapedMessage;
    return QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br><br>") + escapedMessage;
}

// The page's text, shown as it stands: line breaks kept, nothing read as markup.
QString Escaped(const QString& message)
{
    return message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

bool EnginePage::BlockUntilTheBrowserHasAsked()
{
    const QPointer<EnginePage> self(this);
    const bool comes = PageDialogGate::WaitWhileHeld(QWebEngineView::forPage(this));
    return self && comes && !m_dialogsStopped;
}

QCheckBox* EnginePage::OfferToStopDialogs(QDialog& dialog)
{
    if (++m_dialogsShown < 2)
        return nullptr;
    auto* stop = new QCheckBox(QStringLiteral("禁止此网页再显示对话框"), &dialog);
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        box->setCheckBox(stop);
    } else if (auto* column = qobject_cast<QBoxLayout*>(dialog.layout())) {
        // Above the dialog's buttons, the last item of its column.
        column->insertWidget(std::max(0, column->count() - 1), stop);
    } else {
        delete stop; // nowhere to lay it
        return nullptr;
    }
    return stop;
}

int EnginePage::RunDialog(QDialog& dialog)
{
    const QPointer<EnginePage> self(this);
    QCheckBox* stop = OfferToStopDialogs(dialog);
    const int result = PageDialogGate::Run(dialog, QWebEngineView::forPage(this));
    if (!self)
        return QDialog::Rejected;
    if (stop && stop->isChecked())
        m_dialogsStopped = true;
    return result;
}

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    if (!BlockUntilTheBrowserHasAsked())
        return;
    const QString title = DialogTitle("网页消息", securityOrigin);
    QMessageBox box(QMessageBox::Information, title, Headed(title, Escaped(msg)), QMessageBox::Ok,
        QWebEngineView::forPage(this));
    box.setTextFormat(Qt::RichText);
    Dress(box, title);
    RunDialog(box);
}

bool EnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    if (!BlockUntilTheBrowserHasAsked())
        return false;
    const QString title = DialogTitle("网页确认", securityOrigin);
    QMessageBox box(QMessageBox::Question, title, Headed(title, Escaped(msg)), QMessageBox::Ok | QMessageBox::Cancel,
        QWebEngineView::forPage(this));
    box.setTextFormat(Qt::RichText);
    Dress(box, title);
    return RunDialog(box) == QMessageBox::Ok;
}

bool EnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                  QString* result)
{
    if (!BlockUntilTheBrowserHasAsked())
        return false;
    const QString title = DialogTitle("网页提问", securityOrigin);
    QInputDialog dialog(QWebEngineView::forPage(this));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(controls::WindowManagerRunning() ? msg : title + QStringLiteral("\n\n") + msg);
    dialog.setTextValue(defaultValue);
    Dress(dialog, title);
    const bool ok = RunDialog(dialog) == QDialog::Accepted;
    if (ok && result)
        *result = dialog.textValue();
    return ok;
}

QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList EnginePage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList&)
{
    const QPointer<EnginePage> self(this);
    if (!PageDialogGate::WaitWhileHeld(QWebEngineView::forPage(this)) || !self)
        return {};
    // The picker opens where the user's files are (the folder of the file chosen before on this
    // input, else the home folder), never in the program's working folder.
    QString folder = QDir::homePath();
    if (!oldFiles.isEmpty()) {
        const QFileInfo before(oldFiles.first());
        if (before.isAbsolute() && before.absoluteDir().exists())
            folder = before.absolutePath();
    }
    QWidget* owner = QWebEngineView::forPage(this);
    if (mode == FileSelectOpenMultiple)
        return QFileDialog::getOpenFileNames(owner, QString(), folder);
    const QString file = QFileDialog::getOpenFileName(owner, QString(), folder);
    return file.isEmpty() ? QStringList() : QStringList { file };
}

} // namespace pageview
