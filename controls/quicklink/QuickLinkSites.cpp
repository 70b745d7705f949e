/*
 * Joins each site's host, looked up by a numbered name, with the search path kept here, and picks
 * the first row whose match text occurs in an address.
 */
#include "controls/quicklink/QuickLinkSites.h"

#include "controls/window/WindowUtils.h"
#include "shell/OutsideAddresses.h"
#include "shell/UrlEncode.h"

namespace controls {

namespace {

// Path and query of each row's search, after its host.
const char* const kSearchPaths[18] = {
    "/baidu?ie=GB2312&wd=[URL]",
    "/search?&ie=GB2312&q=[URL]",
    "/weibo/[URL]?topnav=1&wvr=5&b=1",
    "/search?keyword=[URL]&orderby=&formsubmit=",
    "/search.aspx#query=[URL]",
    "/index.php?m=search&c=index&a=init&q=[URL]",
    "/subject_search/[URL]?cat=all",
    "/search?q=[URL]",
    "/index.php?search=[URL]&button=&title=Special%3A%E6%90%9C%E7%B4%A2",
    "/search/[URL]?track=nicouni_search_keyword",
    "/s/search.html?q=[URL]&search_type=news",
    "/search.php?s_mode=s_tag&word=[URL]",
    "/script/search.php?typeid=0&keyword=[URL]",
    "/q?seime=0&k=[URL]",
    "/f?ie=utf-8&kw=[URL]",
    "/s/ref=nb_sb_noss?url=search-alias%3Daps&field-keywords=[URL]",
    "/t/nisearch.do?kw=[URL]",
    "/search.php?keyword=[URL]",
};

} // namespace

QVector<SiteRow> QuickLinkSiteTable()
{
    QVector<SiteRow> rows;
    rows.reserve(18);
    for (int i = 0; i < 18; ++i) {
        // Names count from 01 with two digits: row 0 reads sitematch01 and sitehost01 and takes
        // kSearchPaths[0], so a path and its numbered names must keep the same position.
        const QByteArray n = QByteArray::number(i + 1).rightJustified(2, '0');
        const QString match = shell::OutsideAddress(("sitematch" + n).constData());
        const QString host = shell::OutsideAddress(("sitehost" + n).constData());
        rows.append(SiteRow { match, host + QString::fromLatin1(kSearchPaths[i]) });
    }
    return rows;
}

std::optional<QString> SearchTemplateFor(const QString& address)
{
    // The table is built anew for each call and is gone on return, so the template is returned by
    // value. The first match ends the search, so a more specific match text must come before a
    // broader one.
    for (const SiteRow& row : QuickLinkSiteTable())
        if (ContainsText(address, row.match))
            return row.searchTemplate;
    return std::nullopt;
}

QString SiteSearchAddress(const QString& searchTemplate, const QString& keyword)
{
    return shell::FillSearchTemplate(searchTemplate, keyword);
}

} // namespace controls
