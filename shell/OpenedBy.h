#pragma once

// Who asked the browser to open an address, for as long as it opens it. A store link the browser
// is asked to open never loads: the person is asked first, and the question names who asked (the
// address bar, a favourite, a kept tab, an app, a link from another program). Each of the
// browser's own ways in says so around its call; the opening reads the innermost.

#include <QString>
#include <QStringList>

namespace shell {

class OpenedBy
{
public:
    explicit OpenedBy(const QString& who) { Stack().append(who); }
    ~OpenedBy() { Stack().removeLast(); }
    OpenedBy(const OpenedBy&) = delete;
    OpenedBy& operator=(const OpenedBy&) = delete;

    // The innermost asker; empty outside every scope.
    static QString Current() { return Stack().isEmpty() ? QString() : Stack().last(); }

    // The askers' names, as the question shows them.
    static QString AddressBar() { return QStringLiteral("地址栏"); }
    static QString Favourite() { return QStringLiteral("收藏夹"); }
    static QString KeptTab() { return QStringLiteral("上次未关闭的网页"); }
    static QString ClosedPage() { return QStringLiteral("最近关闭的网页"); }
    static QString History() { return QStringLiteral("历史记录"); }
    static QString QuickLink() { return QStringLiteral("快速链接"); }
    static QString OtherProgram() { return QStringLiteral("其他程序打开的链接"); }
    static QString PopupWindow() { return QStringLiteral("网页的弹出窗口"); }
    static QString App(const QString& name) { return QStringLiteral("应用“%1”").arg(name); }
    static QString Browser() { return QStringLiteral("浏览器"); }

private:
    static QStringList& Stack()
    {
        static QStringList stack; // the user-interface thread's alone
        return stack;
    }
};

} // namespace shell
