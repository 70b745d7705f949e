/*
 * Passes both calls on unchanged; the form is held by reference and must exist whenever one
 * arrives.
 */
#include "shell/startup/ConfigFormAdapter.h"

#include "shell/data/FrmLoadConfig.h"

namespace shell {

void ConfigFormAdapter::LoadQlPic(const QString& message)
{
    m_form.LoadQlPic(message);
}

bool ConfigFormAdapter::WritePageTitles(const QStringList& titles)
{
    return m_form.WritePageTitles(titles);
}

} // namespace shell
