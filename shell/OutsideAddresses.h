#pragma once

#include <QString>

namespace shell {

// The one table of outside web addresses (search service, home page, weather, update, stores,
// translate, feedback …). Each can be pointed elsewhere with the environment variable
// VELTRANA_ADDRESS_<NAME in upper case>, which is how tests aim them at a local server.
//
// Names: "search" (host of the default search service, no scheme), "searchpath" (path and query
// of its template), "searchgoogle", "searchyahoo", "searchbing", "search360" (hosts of the other
// engines the settings page offers), "home" (default home page, no scheme), "weather", "update", "updateprogram",
// "appstore", "themestore", "whatsnew", "downloadcount", "safecheck", "translate", "navsearch",
// "producthome", "feedback"; "sitematch01" … "sitematch18" and "sitehost01" … "sitehost18" (the
// sites with a search of their own on quick-link tiles: the text an address must contain, and
// the host of the site's search); "nav00" … "nav41" and "navfeatured0" … "navfeatured4" (the
// Navigation sub-page's directory links and featured sites). An unknown name gives the empty text.
//
// "translate" is the page-translation service, whose seed script lies at "/web2/seed.js" below
// it; "navsearch" is the navigation search page the start panel's search button opens.
//
// Every service of the product itself (version page, update program, stores, what's-new, counter,
// safety check, translate, navigation search, product home, feedback) lies on ProductSite().
QString OutsideAddress(const char* name);

// The product's own site, scheme and host without a trailing '/': the reserved
// "https://veltrana.example" unless the build sets another (the CMake option VELTRANA_PRODUCT_SITE,
// the one place a distributor names the real site; the installer's links use it too).
QString ProductSite();

} // namespace shell
