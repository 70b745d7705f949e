#include "pageview/PageLogin.h"

namespace pageview {

namespace {
PageLogin::Asker g_asker;
}

void PageLogin::SetAsker(Asker asker)
{
    g_asker = std::move(asker);
}

bool PageLogin::Ask(QWidget* view, const Question& question, QString* user, QString* password)
{
    // Nobody to ask (a page without the browser's windows): the site's own answer shows.
    return g_asker && g_asker(view, question, user, password);
}

} // namespace pageview
