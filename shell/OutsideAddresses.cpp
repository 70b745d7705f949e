/*
 * Resolves short names to the web addresses the program uses. OutsideAddress finds the name in a
 * fixed table, lets an environment variable replace the value, and otherwise expands a leading "~"
 * to the site given by ProductSite. Nothing is cached, so a variable changed while the program
 * runs takes effect at the next call.
 */
#include "shell/OutsideAddresses.h"

#include <QByteArray>
#include <cstring>

namespace shell {
namespace {

// One row of the table; both texts are string literals.
struct Address {
    // Matched exactly, and in upper case also the end of the environment variable's name, so
    // renaming a row changes its variable too.
    const char* name;
    const char* value; // "~/…": a path on the product's own site
};

#ifndef VELTRANA_PRODUCT_SITE
// A build that sets its own value must define it as a quoted string literal, since ProductSite
// puts it into QStringLiteral.
#define VELTRANA_PRODUCT_SITE "https://veltrana.example"
#endif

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
    {"update", "~/update/"},
    {"updateprogram", "~/Downloads/update_v4.exe"},
    {"appstore", "~/apps/"},
    {"themestore", "~/themes/"},
    {"whatsnew", "~/news/"},
    {"downloadcount", "~/count/"},
    {"safecheck", "~/safe/?url="},
    {"translate", "~/translate"},
    {"navsearch", "~/navsearch"},
    {"producthome", "~/"},
    {"feedback", "~/feedback/"},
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
    // The Navigation sub-page's directory, by link index (the last row is numbered from its
    // right end), and its five featured sites.
    {"nav00", "https://www.youku.com/"},
    {"nav01", "https://www.tudou.com/"},
    {"nav02", "http://www.kankan.com/"},
    {"nav03", "http://v.yisou.com/"},
    {"nav04", "http://www.fun.tv/"},
    {"nav05", "https://www.iqiyi.com/"},
    {"nav06", "https://tv.sohu.com/"},
    {"nav07", "http://music.baidu.com/"},
    {"nav08", "http://mp3.sogou.com/"},
    {"nav09", "https://y.qq.com/"},
    {"nav10", "http://www.1ting.com/"},
    {"nav11", "http://www.kuwo.cn/"},
    {"nav12", "http://www.yinyuetai.com/"},
    {"nav13", "http://www.zjstv.com/"},
    {"nav14", "https://www.4399.com/"},
    {"nav15", "http://www.6949.com/"},
    {"nav16", "http://www.duowan.com/"},
    {"nav17", "https://www.17173.com/"},
    {"nav18", "http://www.4999.com/"},
    {"nav19", "http://youxi.baidu.com/"},
    {"nav20", "http://www.07073.com/"},
    {"nav21", "https://www.taobao.com/"},
    {"nav22", "https://www.jd.com/"},
    {"nav23", "http://www.vancl.com/"},
    {"nav24", "https://www.suning.com/"},
    {"nav25", "http://www.lashou.com/"},
    {"nav26", "http://www.yhd.com/"},
    {"nav27", "http://www.paipai.com/"},
    {"nav28", "https://www.icbc.com.cn/"},
    {"nav29", "https://www.cmbchina.com/"},
    {"nav30", "https://www.abchina.com/"},
    {"nav31", "http://www.ccb.com/"},
    {"nav32", "https://www.boc.cn/"},
    {"nav33", "https://www.bankcomm.com/"},
    {"nav34", "https://www.alipay.com/"},
    {"nav35", "http://www.kaixin001.com/"},
    {"nav36", "http://www.mop.com/"},
    {"nav37", "http://www.tianya.cn/"},
    {"nav38", "https://qzone.qq.com/"},
    {"nav39", "https://tieba.baidu.com/"},
    {"nav40", "http://t.qq.com/"},
    {"nav41", "https://weibo.com/"},
    {"navfeatured0", "https://www.google.com.hk/"},
    {"navfeatured1", "https://www.baidu.com/"},
    {"navfeatured2", "https://weibo.com/"},
    {"navfeatured3", "https://qzone.qq.com/"},
    {"navfeatured4", "https://www.taobao.com/"},
};

} // namespace

// Walks the table from the top, which is short enough to need no index. The name must not be null,
// since strcmp reads it.
QString OutsideAddress(const char* name)
{
    for (const Address& a : kAddresses) {
        // The comparison minds case: "search" is found, "Search" runs through to the empty result.
        if (std::strcmp(a.name, name) != 0)
            continue;
        // For example, "searchpath" is replaced by VELTRANA_ADDRESS_SEARCHPATH. This comes after
        // the match, so a variable cannot add a name the table lacks.
        const QByteArray var = "VELTRANA_ADDRESS_" + QByteArray(name).toUpper();
        // Asks whether the variable exists, not whether it holds text. Its value is returned as it
        // is, with no "~" expanded, so it has to be in the form the caller expects from the table.
        if (qEnvironmentVariableIsSet(var.constData()))
            return qEnvironmentVariable(var.constData());
        const QString value = QString::fromUtf8(a.value);
        if (value.startsWith(QLatin1Char('~')))
            return ProductSite() + value.mid(1);
        return value;
    }
    return QString();
}

// Only the build decides the site; an environment variable moves a single named address, not all
// that lie on the site.
QString ProductSite()
{
    QString site = QStringLiteral(VELTRANA_PRODUCT_SITE);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

} // namespace shell
