#include "pageview/ProfileData.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace pageview {

ProfileData::ProfileData(QWebEngineProfile* profile)
    : m_profile(profile)
{
}

void ProfileData::ClearHttpCache()
{
    m_profile->clearHttpCache();
}

void ProfileData::DeleteAllCookies()
{
    m_profile->cookieStore()->deleteAllCookies();
}

void ProfileData::ClearTemporaryData()
{
    m_profile->clearHttpCache();
}

} // namespace pageview
