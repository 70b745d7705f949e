#include "programs/browser/LazyFramePages.h"

namespace shell {

LazyFramePages::LazyFramePages(Parts parts)
    : m_parts(std::move(parts))
{
}

MainFramePages* LazyFramePages::Made()
{
    if (!m_made && !m_making) {
        // Making the form may itself ask for the page set (a frame event on the way): it then
        // finds no form yet, not a second one.
        m_making = true;
        m_made = m_parts.make();
        m_making = false;
    }
    return m_made;
}

void LazyFramePages::MakeOthers()
{
    if (OthersMade() || m_makingOthers || !m_parts.makeOthers)
        return;
    m_makingOthers = true;
    m_parts.makeOthers();
    m_makingOthers = false;
}

QWidget* LazyFramePages::WelcomePage()
{
    MakeOthers();
    return m_others.welcome;
}

QWidget* LazyFramePages::OptionPage()
{
    if (!m_others.option && !m_makingOption && m_parts.makeOption) {
        m_makingOption = true;
        m_parts.makeOption();
        m_makingOption = false;
    }
    return m_others.option;
}

QWidget* LazyFramePages::PageForm()
{
    MainFramePages* made = Made();
    return made ? made->PageForm() : nullptr;
}

void LazyFramePages::aOpenURL(const QString& url)
{
    if (MainFramePages* made = Made())
        made->aOpenURL(url);
}

void LazyFramePages::OpenUrl(const QString& url)
{
    if (MainFramePages* made = Made())
        made->OpenUrl(url);
}

void LazyFramePages::SetExitMe()
{
    if (m_made)
        m_made->SetExitMe(); // the welcome page's choice goes with the form's
    else if (m_parts.welcomeExitMe)
        m_parts.welcomeExitMe();
}

void LazyFramePages::optRefreshMe()
{
    // The settings page is this set's own, made or not the page form.
    if (m_others.option && m_parts.optionRefresh)
        m_parts.optionRefresh();
}

} // namespace shell
