#pragma once

#include <QString>

namespace pageview {

// Links of the maker's app store and theme store that install something. A link counts only
// when it starts with the store's download prefix, then "_", a name and ".html"; the name
// becomes a folder under Apps\ or Theme\ and a setting, so it must be a plain name.
struct StoreLink {
    enum class Kind { None, App, Theme };
    Kind kind = Kind::None;
    QString name;        // lower case, as the stores write it
    bool nameOk = false; // false: the link had the prefix but its name is refused
    QString installerUrl; // the link with ".html" replaced by ".exe"
};

// "http://<host>/veltrana4appstore/downloads/veltrana4appinstall" and the theme store's
// counterpart; `host` is the maker's web-site host (with port, if any).
QString AppStorePrefix(const QString& host);
QString ThemeStorePrefix(const QString& host);

// The maker's host from the configured product home page address.
QString MakerHost();

StoreLink ParseStoreLink(const QString& address, const QString& host);

// A name that may become one folder name: not empty, not too long, no separators, no "..",
// nothing a path or a message field could misread.
bool IsPlainName(const QString& name);

// The request messages to the manager.
QString AppInstallRequest(const QString& installerUrl, const QString& appFolder);
QString ThemeDownloadRequest(const QString& installerUrl, const QString& themeFolder);

} // namespace pageview
