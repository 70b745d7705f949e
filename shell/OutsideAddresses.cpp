#include "shell/OutsideAddresses.h"

#include <QByteArray>
#include <cstring>

namespace shell {
namespace {

struct Address {
    const char* name;
    const char* value;
};

const Address kAddresses[] = {
    {"search", "www.baidu.com"},
    {"searchpath", "/baidu?ie=GB2312&wd=[URL]"},
    // Hosts of the other engines the settings page offers.
    {"searchgoogle", "www.google.com.hk"},
    {"searchyahoo", "search.yahoo.com"},
    {"searchbing", "cn.bing.com"},
    {"search360", "www.so.com"},
    {"home", "www.baidu.com"},
    {"weather", "https://www.weather.com.cn/"},
    {"update", "https://veltrana.cn/update/"},
    {"updateprogram", "https://veltrana.cn/Downloads/update_v4.exe"},
    {"appstore", "https://veltrana.cn/apps/"},
    {"themestore", "https://veltrana.cn/themes/"},
    {"whatsnew", "https://veltrana.cn/news/"},
    {"downloadcount", "https://veltrana.cn/count/"},
    {"safecheck", "https://veltrana.cn/safe/?url="},
    {"translate", "https://veltrana.cn/translate.js"},
    {"navsearch", "https://veltrana.cn/nav/?q="},
    {"producthome", "https://veltrana.cn/"},
    {"feedback", "https://veltrana.cn/feedback/"},
    // Sites whose quick-link tiles offer a search of their own: what an address must contain
    // to count as the site, and the host its search goes to (rows in the tile's order).
    {"sitematch01", "www.baidu.com"},
    {"sitehost01", "www.baidu.com"},
    {"sitematch02", "www.google."},
    {"sitehost02", "www.google.com.hk"},
    {"sitematch03", "weibo.com"},
    {"sitehost03", "s.weibo.com"},
    {"sitematch04", "www.bilibili.com"},
    {"sitehost04", "www.bilibili.com"},
    {"sitematch05", "www.acfun.cn"},
    {"sitehost05", "www.acfun.cn"},
    {"sitematch06", "www.tucao.one"},
    {"sitehost06", "www.tucao.one"},
    {"sitematch07", "bangumi.tv"},
    {"sitehost07", "bangumi.tv"},
    {"sitematch08", "www.douban.com"},
    {"sitehost08", "www.douban.com"},
    {"sitematch09", "zh.moegirl.org.cn"},
    {"sitehost09", "zh.moegirl.org.cn"},
    {"sitematch10", "www.nicovideo.jp"},
    {"sitehost10", "www.nicovideo.jp"},
    {"sitematch11", "www.gamersky.com"},
    {"sitehost11", "www.gamersky.com"},
    {"sitematch12", "www.pixiv.net"},
    {"sitehost12", "www.pixiv.net"},
    {"sitematch13", "www.3dmgame.com"},
    {"sitehost13", "so.3dmgame.com"},
    {"sitematch14", "www.ali213.net"},
    {"sitehost14", "so.ali213.net"},
    {"sitematch15", "tieba.baidu.com"},
    {"sitehost15", "tieba.baidu.com"},
    {"sitematch16", "www.amazon.cn"},
    {"sitehost16", "www.amazon.cn"},
    {"sitematch17", "www.tudou.com"},
    {"sitehost17", "www.soku.com"},
    {"sitematch18", "iqiyi.com"},
    {"sitehost18", "so.iqiyi.com"},
};

} // namespace

QString OutsideAddress(const char* name)
{
    for (const Address& a : kAddresses) {
        if (std::strcmp(a.name, name) != 0)
            continue;
        const QByteArray var = "VELTRANA_ADDRESS_" + QByteArray(name).toUpper();
        if (qEnvironmentVariableIsSet(var.constData()))
            return qEnvironmentVariable(var.constData());
        return QString::fromUtf8(a.value);
    }
    return QString();
}

} // namespace shell
