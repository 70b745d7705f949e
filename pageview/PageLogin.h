#pragma once

// A site that asks for a name and password (HTTP authentication): the question is put to the
// person by whoever the browser sets here (its login box over the page), while the page waits as
// it would under one of its own dialogs.

#include <QString>

#include <functional>

class QWidget;

namespace pageview {

class PageLogin
{
public:
    struct Question {
        QString site;    // host, with the port when it is not the scheme's own
        QString realm;   // the site's own words for what it guards
        QString user;    // the name tried last, if any
        int attempt = 1; // 2 and up: the name and password given before were refused
    };
    // Puts `question` to the person over `view` (the page's own widget) and returns once it is
    // answered: true with the name and password to send, false for no answer (cancelled, or the
    // page, its tab or its window went meanwhile).
    using Asker = std::function<bool(QWidget* view, const Question& question, QString* user, QString* password)>;
    static void SetAsker(Asker asker);
    static bool Ask(QWidget* view, const Question& question, QString* user, QString* password);

    // How many times a page asks for one site and realm in one load before it shows the site's
    // own answer (its page for a refused login).
    static constexpr int kAttempts = 3;
};

} // namespace pageview
