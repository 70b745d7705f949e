#pragma once

#include <QString>

namespace mainwindow {

// What the page form decides when the main window is closed while it is the shown page:
// let the close go on, fade out (and end or stay hidden), ask first, or stay once.
class CloseDecision
{
public:
    // The next close request: 0 ask when needed, 1 confirmed (fade and end), 2 confirmed while
    // downloads run (end at once), −1 stay once, −2 close without asking.
    enum Choice { AskWhenNeeded = 0, Confirmed = 1, ConfirmedEndNow = 2, StayOnce = -1, LetGo = -2 };

    enum class Action {
        LetGo,          // the unload goes on: the program ends at once
        FadeOut,        // cancel; the main frame fades out (and ends or hides, by quick return)
        AskDownloads,   // cancel; the box flagged "dwn"
        AskExit,        // cancel; the box flagged "exit"
        Stay,           // cancel; nothing else
    };

    struct Situation
    {
        bool pageFormShown = true;     // the current page is "frmpage"
        bool quickReturn = false;      // QuickReView "开"
        bool exitRemind = false;       // ExitRemind "开"
        bool downloadsRunning = false;
        int tabCount = 1;
        bool executableExists = true;  // without it there is nothing to fade for
    };

    struct Box
    {
        QString title;
        QString text;
        QString flag;
    };
    static const Box DownloadsBox;
    static const Box ExitBox;

    Action Decide(const Situation& s);

    // An answer to one of the two boxes; the caller closes the main frame again afterwards.
    void Answer(const QString& flag, bool ok);
    // Activation and a second launch that restores the hidden window.
    void SetExitChooseZero() { m_choice = AskWhenNeeded; }
    // End of the main frame's fade-out.
    void SetExitMe() { m_choice = LetGo; }
    int Choice() const { return m_choice; }

private:
    int m_choice = AskWhenNeeded;
};

} // namespace mainwindow
