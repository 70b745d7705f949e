#pragma once

// How one page's requests to download reach the person. A page gets one new-download box at a
// time, and a box only for its first request or after the person pressed or typed on it since
// its last box: a page cannot line up boxes, each one's 取消 bringing the next. What it asks for
// beyond that is held, and the person is asked once (允许 / 阻止) for all of it. 阻止 drops what
// is held and whatever the page asks for until it is left; after 允许 the held downloads come in
// turn, one box each, and so does what the page asks for later, with no question again. At most
// kMostHeld requests are held: a page that asks for more loses the rest.
//
// Nothing here knows the panel layer: the page's host tells when the page's box or the question
// came on view and went, and shows what the steps say.

#include <QString>

#include <deque>

namespace pageview {

class PageDownloadGate
{
public:
    // What becomes of a request.
    enum class Step {
        ShowBox, // its new-download box comes: the page's one box
        Ask,     // held, and the question is to come (once)
        Hold,    // held, for the question's answer or for its turn after 允许
        Drop,    // refused (阻止), or beyond what is held
    };
    enum class Decision { None, Asking, Allowed, Blocked };
    // Where the page's box or its question is: not in the layer, waiting in its queue, on view.
    enum class Card { None, Waiting, Standing };

    static constexpr int kMostHeld = 100;

    Step Request(const QString& url);
    // A press or a key of the person on the page.
    void PersonActed();
    // The page's box came on view; it went (answered, or put away, or dropped from the queue).
    void BoxShown();
    void BoxClosed();
    // The question came on view; its answer (the question put away unanswered answers no).
    void QuestionShown();
    void Answer(bool allow);
    // After 允许, while no box of the page is in the layer: the next held address, whose box is
    // now to come; empty when there is none.
    QString TakeNext();
    // The page went to another document, or closed: what it asked for and the answer go.
    void Left();

    Decision State() const { return m_decision; }
    Card Box() const { return m_box; }
    Card Question() const { return m_question; }
    int Held() const { return int(m_held.size()); }

private:
    Decision m_decision = Decision::None;
    Card m_box = Card::None;
    Card m_question = Card::None;
    bool m_first = true;  // no box yet for this document
    bool m_acted = false; // the person pressed or typed on the page since its last box
    std::deque<QString> m_held;
};

} // namespace pageview
