#include "mainwindow/window/CloseDecision.h"

namespace mainwindow {

const CloseDecision::Box CloseDecision::DownloadsBox {
    QStringLiteral("仍有下载任务在进行！"),
    QStringLiteral("有些下载正在进行！点击“确定”按钮取消下载并退出浏览器，不退出浏览器请点击“取消”按钮"),
    QStringLiteral("dwn"),
};

const CloseDecision::Box CloseDecision::ExitBox {
    QStringLiteral("关闭浏览器提示"),
    QStringLiteral("您似乎忘记关闭掉所有页面了！如果您确认要退出浏览器请点击“确定”按钮，继续浏览网页请点击“取消”按钮"),
    QStringLiteral("exit"),
};

CloseDecision::Action CloseDecision::Decide(const Situation& s)
{
    if (!s.pageFormShown)
        return Action::LetGo;
    // An end already decided (the session's end, a termination signal, the fade-out's end) goes
    // on: quick return only turns the user's close into a hide.
    if (m_choice == LetGo)
        return Action::LetGo;
    if (s.quickReturn)
        return Action::FadeOut;
    const auto fadeOut = [&] { return s.executableExists ? Action::FadeOut : Action::LetGo; };
    switch (m_choice) {
    case AskWhenNeeded:
        if (s.downloadsRunning)
            return Action::AskDownloads;
        if (s.exitRemind && s.tabCount >= 2)
            return Action::AskExit;
        return fadeOut();
    case Confirmed:
        return fadeOut();
    case StayOnce:
        m_choice = AskWhenNeeded;
        return Action::Stay;
    case ConfirmedEndNow:
    case LetGo:
    default:
        return Action::LetGo;
    }
}

void CloseDecision::Answer(const QString& flag, bool ok)
{
    // Other boxes of the panel layer answer through the same event; they are not ours.
    if (flag != DownloadsBox.flag && flag != ExitBox.flag)
        return;
    if (!ok)
        m_choice = StayOnce;
    else
        m_choice = flag == DownloadsBox.flag ? ConfirmedEndNow : Confirmed;
}

} // namespace mainwindow
