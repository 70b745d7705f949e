#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// What the message hub asks of the configuration form's browsing data (FrmLoadConfig offers
// both operations under these names).
class ConfigFormServices
{
public:
    virtual ~ConfigFormServices() = default;

    // A quick-link screenshot report: loads the picture into its slot and saves the links.
    virtual void LoadQlPic(const QString& message) = 0;
    // Rewrites Temp/pagetitle.tmp, one line per tab title.
    virtual bool WritePageTitles(const QStringList& titles) = 0;
};

} // namespace shell
