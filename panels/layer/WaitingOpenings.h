#pragma once

// What every card of the layer that asks the person answers to: the page it stands for, and the
// openings that wait for a box's answer. A page is a key (its page view's address as a number);
// 0 stands for none (the browser's own, an app's, a second start's). A page that goes takes its
// waiting openings with it and its card answers no; the window's close and the quit take all.
//
// The queue is bounded and keeps one entry per page and kind: a page that asks again for what it
// already waits for replaces its entry, so no page can stack boxes behind one the person answers.

#include <QtGlobal>

#include <deque>
#include <functional>

namespace panels {

using PageKey = quintptr;

template <class Page> PageKey KeyOf(const Page* page)
{
    return reinterpret_cast<PageKey>(page);
}

// What a waiting opening opens; an app's or the browser's own openings (page 0) are kept each,
// but for the settings tip, which comes once.
enum class Opening { Other, Message, NewDownload, NewWindow, Favourite, Install, Panel, SettingTip };

class WaitingOpenings
{
public:
    // More than this many waiting openings is a flood, not a queue: what comes after is dropped.
    static constexpr int kMost = 16;

    struct Entry
    {
        std::function<void()> open;
        PageKey page = 0;
        Opening kind = Opening::Other;
    };

    // Keeps `open` in its turn; one already waiting for the same page and kind takes its place.
    // False when it was dropped (the queue is full).
    bool Add(std::function<void()> open, PageKey page, Opening kind);
    // The first in turn; the queue must not be empty.
    Entry Take();
    // Drops what `page` waits for; how many entries went.
    int DropPage(PageKey page);
    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }
    int Size() const { return int(m_entries.size()); }
    int CountOf(PageKey page) const;

private:
    std::deque<Entry> m_entries;
};

} // namespace panels
