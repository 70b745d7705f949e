#pragma once

// The renderer processes of the engine that this browser's pages leave behind. A closed page's
// renderer that other pages of its site still share is ended when it is stuck (a page looping in
// a script holds its one thread), so that the site's pages, open and to come, are not held up by
// it for good; only ever a renderer of this browser's own engine.

#include <QSet>

class QWebEnginePage;

namespace pageview {

// Every engine page of a page view that is alive: the pages a renderer process serves are
// found among them.
QSet<QWebEnginePage*>& LivePages();

// Whether `pid` is a renderer process of this browser's engine, and not a process that has taken
// the number since, nor one of another program (nor a zygote of the engine).
bool IsOwnRenderer(qint64 pid);

// Renderer `pid` that a page left is looked at on the loop's next turn, once the page has gone
// (never while the browser ends): when no page it still serves answers in time, it is ended.
void LookAtRendererLater(qint64 pid);

} // namespace pageview
