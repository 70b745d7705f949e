/*
 * Holds the fixed table of option rows and the conversions between what rows show and what
 * settings store. FrmOption builds its rows from the table, asks each entry for its choices, and
 * uses the night level and search functions when loading and saving. Those functions match the
 * choice texts exactly, so a changed text must be changed in the list and in the function
 * together. Web addresses are put together from the outside address table.
 */
#include "pages/option/OptionRows.h"

#include "shell/OutsideAddresses.h"

#include <QtGlobal>

namespace pages {

namespace {

using S = shell::Settings;
using K = OptionRow::Kind;

// Each entry gives tab, index, caption, tip, kind, design value and the Settings member it
// mirrors. Keep each tab's entries in index order from 0 without gaps, because FrmOption finds
// rows by position. A null member means the generic load loop skips the row; an empty tip gives it
// the lower height.
const OptionRow kRows[] = {
    {0, 0, "启动网页", "设置浏览器启动时默认首先显示的网页", K::Choice, "新标签页", &S::StartPage},
    {0, 1, "访问主页", "使用浏览器“主页”按钮将打开的网站", K::Text, "about:blank", &S::HomePage},
    {0, 2, "新建标签页时", "设置新建标签页时访问的网站", K::Choice, "快速链接", &S::AddCmd},
    {0, 3, "浏览器外观样式", "", K::Command, "默认Metro蓝", nullptr},
    {0, 4, "默认的搜索引擎", "设置在使用浏览器进行搜索时默认使用哪一种搜索引擎", K::Choice, "百度搜索",
        &S::SearchName},
    {0, 5, "启用智能搜索结果页", "设置搜索结果页中地址栏是否变为搜索栏", K::Switch, "开", &S::SearchPage},
    {0, 6, "自动检查更新", "设置浏览器在启动时自动检查最新的版本升级", K::Switch, "开", &S::AutoUpDataVt},
    {0, 7, "启用鼠标手势", "在网页浏览中是否启用右键手势功能", K::Switch, "开", &S::MouseSign},
    {1, 0, "采用平滑滚动", "在浏览器所有界面采用平滑滚动特效作过渡效果", K::Switch, "开", &S::ComicPage},
    {1, 1, "阻止网页弹窗", "阻止非用户操作而产生的新建页面操作，但有可能误拦截", K::Switch, "开", &S::NoSilent},
    {1, 2, "开启触摸屏优化效果", "在不影响键鼠操作的前提下为触摸屏电脑的操作习惯做改进和优化", K::Switch, "开",
        &S::TouchMode},
    {1, 3, "节省内存模式", "将所有不是当前浏览的页面缓存以便于提升当前浏览的页面流畅度", K::Switch, "开",
        &S::SaveRAM},
    {1, 4, "夜间模式的舒适程度", "设置夜间模式使用时明暗程度", K::Choice, "中等", nullptr},
    {1, 5, "启用智能夜间模式", "浏览器将按照时间的变化自动调整夜间模式的明暗程度", K::Switch, "开", &S::NightAI},
    {1, 6, "特殊关闭标签页的方法", "采用特使方式关闭当前或者非当前标签页面的方法", K::Choice, "无",
        &S::ClosePageType},
    {1, 7, "退出提醒", "浏览器关闭时未关闭所有已打开的网页给出提醒", K::Switch, "开", &S::ExitRemind},
    {2, 0, "允许扩展应用随着浏览器自动启动", "一些扩展应用会随着浏览器的启动自动启动，以更新实时信息", K::Switch,
        "开", &S::AutoRunApp},
    {2, 1, "仅安装来自官方的应用扩展", "来自其他网站的应用扩展安装请求将被拒绝", K::Switch, "开", &S::TestAppSafe},
    {2, 2, "管理所有应用扩展", "", K::Command, "打开", nullptr},
    {2, 3, "管理正在运行的应用扩展", "", K::Command, "打开", nullptr},
    {2, 4, "允许应用扩展自动更新", "允许浏览器自动检查并更新最新版本的应用扩展", K::Switch, "开",
        &S::AutoUpdataApp},
    {2, 5, "执行来自网页的应用扩展命令请求", "允许部分网页对浏览器执行功能请求", K::Switch, "开", &S::WebApp},
    {2, 6, "完整的权限", "给予扩展应用完整的权限操作浏览器", K::Switch, "关", &S::AppAllPower},
    {3, 0, "钓鱼网站转向", "以规避因为输入错误的网址等问题而进入钓鱼网站", K::Switch, "开", &S::AutoNavigate},
    {3, 1, "网站安全鉴别", "当用户访问不安全的网站时浏览器做出的反应", K::Choice, "仅提醒", &S::PageSafe},
    {3, 2, "禁止网页请求浏览器操作", "禁止所有来自网页的高级操作请求", K::Switch, "关", &S::NoAutoNewpage},
    {3, 3, "设定浏览器锁定密码", "按Ctrl+K按键时会锁定整个浏览器", K::Command, "设置", nullptr},
    {3, 4, "设定默认浏览器", "允许本浏览器成为计算机默认上网工具", K::Command, "设置", nullptr},
    {3, 5, "浏览器内核设置", "修改浏览器内核相关高级安全设置", K::Command, "设定", nullptr},
    {3, 6, "反馈浏览器意见或BUG", "告诉作者浏览器相关的问题", K::Command, "反馈", nullptr},
    {3, 7, "快速返回浏览", "再次启动浏览器时继续上次的浏览进程", K::Switch, "开", &S::QuickReView},
};

QStringList Utf8List(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// A host from the address table without a trailing '/'.
QString SiteRoot(const char* name)
{
    QString root = shell::OutsideAddress(name);
    // Removes repeated slashes too, so the paths appended below, which start with '/', never
    // produce a double one.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

} // namespace

// Empty for rows that are not of kind Choice. The key joins tab and index, so tab 1, index 4 is
// case 14; this stays unique only while indexes are below 10.
QStringList OptionRow::choices() const
{
    if (kind != Choice)
        return {};
    switch (tab * 10 + index) {
    case 0:
        return Utf8List({"欢迎页面", "访问主页", "打开未关闭的网页", "空白页面", "新标签页"});
    case 2:
        return Utf8List({"访问主页", "快速链接", "空白页面"});
    case 4:
        return Utf8List({"谷歌搜索", "雅虎搜索", "必应搜索", "360搜索", "百度搜索"});
    case 14:
        return Utf8List({"极暗", "中等", "较亮"});
    case 16:
        return Utf8List({"滚轮中键关闭", "双击关闭", "滚轮中键和双击关闭", "无"});
    case 31:
        return Utf8List({"自动阻止", "不反应", "仅提醒"});
    default:
        return {};
    }
}

// The count is written unconditionally, so the pointer must not be null. The returned table is
// static and is not to be freed.
const OptionRow* OptionRows(int* count)
{
    *count = int(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

const OptionRow* FindOptionRow(int tab, int index)
{
    for (const OptionRow& row : kRows) {
        if (row.tab == tab && row.index == index)
            return &row;
    }
    return nullptr;
}

// Sorts a stored number into three bands: 99 and above is 极暗, above 33 is 中等, and 33 or less is
// 较亮. Empty or non-numeric text counts as 极暗.
QString NightLevelName(const QString& strength)
{
    bool ok = false;
    const double value = strength.trimmed().toDouble(&ok);
    if (!ok || value >= 99)
        return QStringLiteral("极暗");
    if (value > 33)
        return QStringLiteral("中等");
    return QStringLiteral("较亮");
}

// Gives one number per band, each of which NightLevelName turns back into the same name. An
// unknown name gives an empty string, which callers take as a sign to change nothing.
QString NightLevelValue(const QString& levelName)
{
    if (levelName == QStringLiteral("极暗"))
        return QStringLiteral("100");
    if (levelName == QStringLiteral("中等"))
        return QStringLiteral("66");
    if (levelName == QStringLiteral("较亮"))
        return QStringLiteral("33");
    return {};
}

// Builds the query address for an engine name, leaving [URL] in the text. An unknown name gives an
// empty string, and SaveSetting then keeps the old address.
QString SearchTemplateFor(const QString& engineName)
{
    if (engineName == QStringLiteral("谷歌搜索"))
        return shell::OutsideAddress("searchgoogle") + QStringLiteral("/search?&ie=GB2312&q=[URL]");
    // Only this branch puts a scheme in front; the others use the table's address as it comes.
    if (engineName == QStringLiteral("雅虎搜索"))
        return QStringLiteral("http://") + shell::OutsideAddress("searchyahoo") + QStringLiteral("/s?q=[URL]");
    if (engineName == QStringLiteral("必应搜索"))
        return shell::OutsideAddress("searchbing") + QStringLiteral("/search?setmkt=zh-CN&q=[URL]");
    if (engineName == QStringLiteral("360搜索"))
        return shell::OutsideAddress("search360") + QStringLiteral("/s?ie=GB2312&src=Veltrana&q=[URL]");
    if (engineName == QStringLiteral("百度搜索"))
        return shell::OutsideAddress("search") + QStringLiteral("/baidu?ie=GB2312&wd=[URL]");
    return {};
}

QString ThemePageAddress()
{
    return SiteRoot("producthome") + QStringLiteral("/veltrana4theme");
}

QString FeedbackPageAddress()
{
    return SiteRoot("producthome") + QStringLiteral("/feedback/index.php");
}

} // namespace pages
