#include "pageview/PageDownloadGate.h"

namespace pageview {

PageDownloadGate::Step PageDownloadGate::Request(const QString& url)
{
    if (m_decision == Decision::Blocked)
        return Step::Drop;
    if (m_box == Card::None) {
        // The page's turn: its first request, or one the person's press or key came before.
        if (m_decision == Decision::None && (m_first || m_acted)) {
            m_first = false;
            m_acted = false;
            m_box = Card::Waiting;
            return Step::ShowBox;
        }
        // Allowed, and nothing held comes before it.
        if (m_decision == Decision::Allowed && m_held.empty()) {
            m_box = Card::Waiting;
            return Step::ShowBox;
        }
    }
    if (int(m_held.size()) >= kMostHeld)
        return Step::Drop;
    m_held.push_back(url);
    if (m_decision != Decision::None)
        return Step::Hold;
    m_decision = Decision::Asking;
    m_question = Card::Waiting;
    return Step::Ask;
}

void PageDownloadGate::PersonActed()
{
    m_acted = true;
}

void PageDownloadGate::BoxShown()
{
    if (m_box == Card::Waiting)
        m_box = Card::Standing;
}

void PageDownloadGate::BoxClosed()
{
    m_box = Card::None;
}

void PageDownloadGate::QuestionShown()
{
    if (m_question == Card::Waiting)
        m_question = Card::Standing;
}

void PageDownloadGate::Answer(bool allow)
{
    m_question = Card::None;
    // A question of a document the page has left answers nothing for the one it shows now.
    if (m_decision != Decision::Asking)
        return;
    m_decision = allow ? Decision::Allowed : Decision::Blocked;
    if (!allow)
        m_held.clear();
}

QString PageDownloadGate::TakeNext()
{
    if (m_decision != Decision::Allowed || m_box != Card::None || m_held.empty())
        return {};
    QString next = m_held.front();
    m_held.pop_front();
    m_box = Card::Waiting;
    return next;
}

void PageDownloadGate::Left()
{
    // A box or question on view stays until it goes; what it was about starts afresh.
    m_decision = Decision::None;
    m_first = true;
    m_acted = false;
    m_held.clear();
}

} // namespace pageview
