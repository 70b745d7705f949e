#pragma once

#include "shell/messages/ConfigFormServices.h"

namespace shell {

class FrmLoadConfig;

// The configuration form's operations as the message hub reaches them.
class ConfigFormAdapter final : public ConfigFormServices
{
public:
    explicit ConfigFormAdapter(FrmLoadConfig& form) : m_form(form) {}

    void LoadQlPic(const QString& message) override;
    bool WritePageTitles(const QStringList& titles) override;

private:
    FrmLoadConfig& m_form;
};

} // namespace shell
