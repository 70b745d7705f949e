#pragma once

#include <QString>

namespace pageview {

// Links of the maker's app store and theme store that install something. A link counts only
// when it starts with the store's download prefix, then "_", a name and ".html"; the name
// becomes a folder under Apps\ or Theme\ and a setting, so it must be an install name
// (platform::IsInstallName). The name is spelt as the link spells it, its accents composed
// (platform::InstallNameSpelling): the question shows it and the folder is made with it; the
// installer's address keeps the link's own bytes.
struct StoreLink {
    enum class Kind { None, App, Theme };
    Kind kind = Kind::None;
    QString name;        // the link's own spelling, percent-decoded and composed
    bool nameOk = false; // false: the link had the prefix but its name is refused
    QString installerUrl; // the link with ".html" replaced by ".exe"
};

// "<site>/veltrana4appstore/downloads/veltrana4appinstall" and the theme store's counterpart;
// `site` is the maker's web site, "scheme://host[:port]" (MakerSite).
QString AppStorePrefix(const QString& site);
QString ThemeStorePrefix(const QString& site);

// The maker's site, "scheme://host[:port]" in lower case, from the configured product home page
// address: the stores are reached with its own scheme (https unless a build or a test sets another).
QString MakerSite();

// Whether `address` is a page of the maker's site (same scheme, host and port).
bool IsMakerPage(const QString& address);

StoreLink ParseStoreLink(const QString& address, const QString& site);

// The request messages to the manager.
QString AppInstallRequest(const QString& installerUrl, const QString& appFolder);
QString ThemeDownloadRequest(const QString& installerUrl, const QString& themeFolder);

} // namespace pageview
