/*
 * Composes the about box's text from fixed blocks around the caller's base text, version and
 * folder, and works out where its dragged panel settles.
 */
#include "pages/about/AboutText.h"

namespace pages {

QString BuiltInAboutText()
{
    return QStringLiteral("星澜浏览器是一款轻快、安全的多标签网页浏览器。简洁清爽的界面、流畅的平滑特效、"
                          "贴心的欢迎页面和丰富的扩展应用，陪伴您畅游网络的每一天。");
}

QString AboutClosingLine()
{
    return QStringLiteral("感谢您选择星澜浏览器，祝您上网愉快。");
}

QString ComposeAboutText(const QString& baseText, const QString& version, const QString& appPath)
{
    const QString br = QStringLiteral("\r\n");
    QString text = baseText + br + br + br;
    text += QStringLiteral("星澜浏览器第四代") + br + br;
    text += QStringLiteral("正式版本") + br + br;
    text += QStringLiteral("版本信息：") + br + br;
    text += QStringLiteral("内部版本:") + version + br;
    text += QStringLiteral("更新体系:Running") + br;
    text += QStringLiteral("运行状态:遇到了0个错误，0个错误已返回") + br;
    text += QStringLiteral("运行目录:") + appPath + br;
    text += QStringLiteral("浏览器内核信息：") + br + br;
    text += QStringLiteral("内核版本:Zephcore3.76(Trident with depth development)") + br + br;
    text += QStringLiteral("其他信息：") + br + br;
    text += AboutClosingLine();
    return text;
}

// With innerHeight 446 and panelHeight 950, half is −200: a drop at −100 settles at 0, one at −300
// at −446, and one at −600 at 446 − 950 = −504, which closes the gap below the panel. A drop at
// −450 stays put, as do exactly 0 and exactly −200.
std::optional<double> PanelRestingTop(double top, double innerHeight, double panelHeight)
{
    const double half = (46 - innerHeight) / 2;
    if (top > half && top < 0)
        return 0.0;
    if (top < half && top > -innerHeight)
        return -innerHeight;
    if (top > 0)
        return 0.0;
    if (innerHeight - panelHeight > top)
        return innerHeight - panelHeight;
    return std::nullopt;
}

} // namespace pages
