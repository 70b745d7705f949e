/*
 * Judges typed text, builds search addresses and recognises an engine by a page title, all without
 * shared state. SearchAddress does not repeat the IsSearchWords test, so callers decide first.
 */
#include "mainwindow/form/SearchRule.h"

#include "shell/UrlEncode.h"

namespace mainwindow {

bool IsSearchWords(const QString& text)
{
    if (text.isEmpty())
        return false;
    // One hit is enough: "red shoes" counts as words, "node.js" as an address.
    for (const char* part : { "/", ".", "w.", "\\" }) {
        if (text.contains(QLatin1String(part)))
            return false;
    }
    return true;
}

QString SearchAddress(const QString& words, const QString& searchUrl)
{
    const bool ansi = searchUrl.contains(QLatin1String("gb2312"), Qt::CaseInsensitive);
    const QString encoded = ansi ? shell::UrlEncodeAnsi(words) : shell::UrlEncodeUtf8(words);
    // replace() works in place, so a copy keeps the caller's template intact.
    QString out = searchUrl;
    return out.replace(QLatin1String("[URL]"), encoded);
}

SearchEngineMatch MatchSearchTitle(const QString& title)
{
    static const SearchEngineMatch engines[] = {
        { QStringLiteral("_百度搜索"), QStringLiteral("baidu"), QStringLiteral("BAIDU") },
        { QStringLiteral("_网页搜索"), QStringLiteral("yahoo"), QStringLiteral("YAHOO") },
        { QStringLiteral(" - 必应 Bing"), QStringLiteral("bing"), QStringLiteral("BING") },
        { QStringLiteral("_360搜索"), QStringLiteral("so"), QStringLiteral("SO") },
        { QStringLiteral(" - Google 搜索"), QStringLiteral("google"), QStringLiteral("GOOGLE") },
    };
    for (const SearchEngineMatch& e : engines) {
        // The suffix may stand anywhere in the title, so text after it does no harm.
        if (title.contains(e.suffix))
            return e;
    }
    return {};
}

} // namespace mainwindow
