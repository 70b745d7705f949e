/*
 * Builds a self-contained script and hands it to the page's engine; all find state stays in the
 * document, so nothing here has to be reset. The script unwraps old marks and normalizes their
 * parents first, so that text split by an earlier find is whole again. It gathers the text nodes
 * before replacing any, which keeps the walker off nodes it is changing. Each node is searched
 * alone: a match running across two elements is not found. The text is remembered only when
 * something matched, so a find without matches searches again when repeated.
 */
#include "pageview/find/PageFind.h"

#include "pageview/PageEngine.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pageview {

namespace {

// Marks are spans carrying data-veltrana-find; the highlighted text is kept on the root element.
const char kScript[] = R"JS((function (text) {
  var root = document.documentElement, body = document.body;
  if (!root || !body) return 0;
  var previous = root.getAttribute('data-veltrana-find');
  var marks = body.querySelectorAll('span[data-veltrana-find]');
  for (var i = 0; i < marks.length; ++i) {
    var m = marks[i], parent = m.parentNode;
    if (!parent) continue;
    parent.replaceChild(document.createTextNode(m.textContent), m);
    parent.normalize();
  }
  root.removeAttribute('data-veltrana-find');
  if (!text || text === previous) return 0;
  var wanted = text.toLowerCase();
  var skip = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEXTAREA: 1, TITLE: 1 };
  var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, { acceptNode: function (n) {
    return n.parentNode && skip[n.parentNode.nodeName] ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
  } });
  var nodes = [];
  while (walker.nextNode()) nodes.push(walker.currentNode);
  var count = 0;
  nodes.forEach(function (node) {
    var s = node.nodeValue, lower = s.toLowerCase();
    if (lower.length !== s.length) return; // offsets would not line up
    var at = lower.indexOf(wanted);
    if (at < 0) return;
    var frag = document.createDocumentFragment(), from = 0;
    while (at >= 0) {
      if (at > from) frag.appendChild(document.createTextNode(s.slice(from, at)));
      var mark = document.createElement('span');
      mark.setAttribute('data-veltrana-find', '');
      mark.style.backgroundColor = 'yellow';
      mark.textContent = s.slice(at, at + wanted.length);
      frag.appendChild(mark);
      ++count;
      from = at + wanted.length;
      at = lower.indexOf(wanted, from);
    }
    if (from < s.length) frag.appendChild(document.createTextNode(s.slice(from)));
    node.parentNode.replaceChild(frag, node);
  });
  if (count > 0) root.setAttribute('data-veltrana-find', text);
  return count;
}))JS";

} // namespace

QString FindTextScript(const QString& text)
{
    // The text as a JSON string literal: quotes, backslashes and line breaks cannot end it.
    QByteArray literal = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    // A JSON document needs an array or object at its root, hence the wrapping: cat becomes
    // ["cat"], and cutting the first and last character leaves "cat" with its quotes.
    literal = literal.mid(1, literal.size() - 2);
    // The script is a function expression in parentheses, so the appended ("cat") calls it and the
    // call's result becomes the script's value.
    return QString::fromUtf8(kScript) + QLatin1Char('(') + QString::fromUtf8(literal) + QLatin1Char(')');
}

void FindTextInPage(PageEngine& engine, const QString& text)
{
    // The number of matches is not reported back to the caller.
    engine.RunScript(FindTextScript(text));
}

} // namespace pageview
