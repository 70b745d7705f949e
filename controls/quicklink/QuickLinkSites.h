#pragma once

// The quick-link tile's site search, free of any display: the 18 sites whose tiles offer a
// search of their own (hosts from the table of outside addresses, so each can be pointed
// elsewhere), the choice of a site for an address, and the finished search address.

#include <QString>
#include <QVector>
#include <optional>

namespace controls {

struct SiteRow
{
    QString match; // occurs anywhere in a tile's address, letter case ignored
    QString searchTemplate; // host, path and query without a scheme; "[URL]" takes the keyword
};

// The rows in their fixed order (earlier rows win).
QVector<SiteRow> QuickLinkSiteTable();

// The search template of the first row whose match text the address contains; nothing when
// no row matches.
std::optional<QString> SearchTemplateFor(const QString& address);

// The search address: the keyword encoded in the Chinese code page when the template asks for
// "gb2312" (any case), else as UTF-8, put in place of every "[URL]".
QString SiteSearchAddress(const QString& searchTemplate, const QString& keyword);

} // namespace controls
