/*
 * Builds three hidden pages as children of the main frame and hands them out as the frame's page
 * set. When a page reports that it is shown, its name becomes the current page in the shared
 * settings. Requests to open an address, refresh or exit are appended to one list in call order.
 * The two open requests then go on to the functions given to SetPageContainer; until that is
 * called they are only recorded.
 */
#include "shell/frame/tests/StandInPages.h"

#include "shell/Settings.h"
#include "shell/ThemeFiles.h"
#include "shell/frame/tests/StandInPage.h"

#include <QStringList>

namespace shell {

namespace {

// A theme colour (0x00BBGGRR, 0 when the theme does not set it) or our own default.
QColor ThemeColour(qint32 value, const QColor& fallback)
{
    if (value == 0)
        return fallback;
    // The lowest byte is red: 0x004B3C29 gives red 0x29, green 0x3C and blue 0x4B, the same colour
    // as navyTitle below.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

StandInPage* MakePage(
    QWidget* frame, Settings& settings, const StandInPage::Look& look, const StandInPages::Actions& actions)
{
    auto* page = new StandInPage(look, frame);
    // Hidden explicitly, because Qt would otherwise show the child together with its frame.
    page->hide();
    page->onDrag = actions.drag;
    page->onMinimise = actions.minimise;
    page->onMaximise = actions.maximise;
    page->onClose = actions.close;
    page->onShown = [&settings](const QString& name) { settings.CurrentPageName = name; };
    return page;
}

} // namespace

StandInPages::StandInPages(QWidget* frame, Settings& settings, const Actions& actions)
{
    const QString caption = QStringLiteral("星澜浏览器");
    const QColor glyph(100, 134, 166);
    const QColor navy(0x1A, 0x25, 0x2F);
    const QColor navyTitle(0x29, 0x3C, 0x4B);
    m_welcome = MakePage(frame, settings,
        { QStringLiteral("frmwelpage"), caption, QStringLiteral("WELPAGE"),
            ThemeColour(GetWelTitleColor(settings.Theme), navyTitle), Qt::white,
            ThemeColour(GetWelPageBackColor(settings.Theme), navy), Qt::white },
        actions);
    m_pageForm = MakePage(frame, settings,
        { QStringLiteral("frmpage"), caption, QStringLiteral("PAGE"),
            ThemeColour(GetWebPageBackColor(settings.Theme), QColor(0xE8, 0xF1, 0xFB)),
            QColor(0x2B, 0x4A, 0x6B), Qt::white, glyph },
        actions);
    // These colours are fixed, while the other two pages ask the theme first and fall back when it
    // answers 0.
    m_option = MakePage(frame, settings,
        { QStringLiteral("frmoption"), caption + QStringLiteral(" · 设置"), QStringLiteral("PAGE"),
            QColor(0xE8, 0xF1, 0xFB), QColor(0x2B, 0x4A, 0x6B), QColor(0xF7, 0xF9, 0xFC), glyph },
        actions);
}

QWidget* StandInPages::WelcomePage()
{
    return m_welcome;
}

QWidget* StandInPages::PageForm()
{
    return m_pageForm;
}

QWidget* StandInPages::OptionPage()
{
    return m_option;
}

void StandInPages::SetPageContainer(QWidget* container, std::function<void(const QString&)> openUrl,
    std::function<void(const QString&)> aOpenUrl)
{
    m_pageForm->SetContent(container);
    m_openUrl = std::move(openUrl);
    m_aOpenUrl = std::move(aOpenUrl);
}

void StandInPages::aOpenURL(const QString& url)
{
    m_requests << QStringLiteral("aOpenURL ") + url;
    // Calling an empty std::function throws, so without a function the request ends at the record.
    if (m_aOpenUrl)
        m_aOpenUrl(url);
}

void StandInPages::OpenUrl(const QString& url)
{
    // Recorded before the call, so anything the function itself requests comes later in the list.
    m_requests << QStringLiteral("OpenUrl ") + url;
    if (m_openUrl)
        m_openUrl(url);
}

void StandInPages::SetExitMe()
{
    m_requests << QStringLiteral("SetExitMe");
}

void StandInPages::optRefreshMe()
{
    m_requests << QStringLiteral("optRefreshMe");
}

imaging::PngImage* StandInPages::WelcomeMaximiseButton()
{
    return m_welcome->MaximiseButton();
}

imaging::PngImage* StandInPages::PageMaximiseButton()
{
    return m_pageForm->MaximiseButton();
}

} // namespace shell
