/*
 * Routes the option page and its refresh to FrmOption; construction hides it and any different
 * page of the wrapped set, so neither starts out visible.
 */
#include "pages/option/OptionFramePages.h"

#include "pages/option/FrmOption.h"

namespace pages {

OptionFramePages::OptionFramePages(shell::MainFramePages& others, FrmOption& option)
    : m_others(others)
    , m_option(option)
{
    if (QWidget* own = m_others.OptionPage(); own && own != &m_option)
        own->hide();
    m_option.hide();
}

QWidget* OptionFramePages::OptionPage()
{
    return &m_option;
}

void OptionFramePages::optRefreshMe()
{
    m_option.optRefreshMe();
}

} // namespace pages
