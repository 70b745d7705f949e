#pragma once

// The login box: a site asks for a name and password. A card in the message box's look stands
// over the page of its own tab (a veil dims that page), names the site and what it says of the
// place, and asks for 用户名 and 密码 (masked); 登录 (Enter) sends them, 取消 (Esc, ✕) does not.
// It is the page's own box: it hides with its tab, stands under the browser's layer (the install
// question covers it, and it takes no key while that stands), and answers 取消 when its tab or
// window goes.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace controls {
class mButton;
}

namespace panels {

class PictureBox;

class LoginCard : public QWidget
{
    Q_OBJECT
public:
    struct Question {
        QString site;    // host (and port)
        QString realm;   // the site's words
        QString user;    // the name to start with
        bool again = false; // the name and password given before were refused
    };

    // Puts `question` over `page` and returns once it is answered: true with the name and
    // password given, false for 取消 or when `page` (its tab, its window) went meanwhile. The
    // event loop runs meanwhile. `trace` hears of the box standing and of its answer.
    static bool Ask(QWidget* page, const Question& question, QString* user, QString* password,
                    const std::function<void(const QString&)>& trace = {});

    // Every login box over `page` goes, as with its page (the tab closes, the window closes, the
    // program ends): its question is answered no.
    static void TakeAwayOver(QWidget* page);

    LoginCard(QWidget* page, const Question& question);

    QString User() const;
    QString Password() const;
    // The card's face on the screen of its page (its shadow left out).
    QRect Face() const;

signals:
    void Answered(bool login);
    // The card has been drawn standing with the keys in its first empty field.
    void Standing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    void FocusField();
    void Answer(bool login);

    QWidget* m_page;
    PictureBox* m_box = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    controls::mButton* m_login = nullptr;
    bool m_answered = false;
    bool m_stood = false;
};

} // namespace panels
