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
