#pragma once

#include <QString>

namespace mainwindow {

// The one rule that tells an address from search words: words are a text that is not empty and
// holds none of "/", ".", "w." and "\". Anything else is opened unchanged as an address.
bool IsSearchWords(const QString& text);

// The address that searches for `words` with the template `searchUrl`: every "[URL]" becomes
// the words, GB2312-encoded when the template mentions "gb2312" (any case), else UTF-8.
QString SearchAddress(const QString& words, const QString& searchUrl);

// A search engine as its result pages name themselves in their titles.
struct SearchEngineMatch
{
    QString suffix;   // empty: no engine matched
    QString key;      // "baidu", "yahoo", "bing", "so", "google"
    QString logo;     // picture name under SEARCHICON
};
// The first engine (in the fixed order) whose title suffix occurs in `title`.
SearchEngineMatch MatchSearchTitle(const QString& title);

} // namespace mainwindow
