#pragma once

// Find in the page: every match of a text in the current document gets a yellow highlight,
// letter case ignored; the previous find's highlight goes first. Looking again for the text
// that is highlighted removes its highlight, so the same text twice in a row toggles it off.
// The highlight and the text it belongs to live in the document, so a new document starts
// without either.

#include <QString>

namespace pageview {

class PageEngine;

// The script that does it in the document; it evaluates to the number of matches painted.
QString FindTextScript(const QString& text);
void FindTextInPage(PageEngine& engine, const QString& text);

} // namespace pageview
