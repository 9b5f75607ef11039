#include "core/HTMLText.h"

#include <QStringView>

namespace HTMLText {

namespace {

// The length of a line-break tag at `at` ("<br", blanks, an optional "/",
// ">", in any case), or 0.
qsizetype lineBreakAt(QStringView text, qsizetype at) {
  if (at + 3 >= text.size() || text[at] != u'<') return 0;
  if (text[at + 1].toLower() != u'b' || text[at + 2].toLower() != u'r') return 0;
  qsizetype i = at + 3;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i < text.size() && text[i] == u'/') ++i;
  return i < text.size() && text[i] == u'>' ? i + 1 - at : 0;
}

// A text from the core can be a megabyte of markup: each step is one pass
// over it that appends what stays, not a pattern matched tag by tag.
QString withLineBreaks(QStringView html) {
  QString out;
  out.reserve(html.size());
  for (qsizetype i = 0; i < html.size();) {
    if (const qsizetype length = lineBreakAt(html, i)) {
      out += u'\n';
      i += length;
    } else {
      out += html[i++];
    }
  }
  return out;
}

// Drops every "<", at least one character other than ">", and the ">" that
// follows; a "<" with no ">" after it stays, and so does "<>".
QString withoutTags(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype close = text[i] == u'<' ? text.indexOf(u'>', i + 1) : -1;
    if (close > i + 1) {
      i = close + 1;
      continue;
    }
    if (text[i] == u'<' && close < 0) {
      // No ">" follows this "<", nor any later one: the rest stays as it is.
      out += text.mid(i);
      break;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

QString plain(const QString& html) {
  QString text = html;
  // A text without "<" (the usual plan name) has no tags.
  if (text.contains(QLatin1Char('<'))) text = withoutTags(withLineBreaks(text));
  // "&amp;" last, so "&amp;lt;" stays the text "&lt;".
  text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  text.replace(QLatin1String("&#39;"), QLatin1String("'"));
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return text.trimmed();
}

}  // namespace HTMLText
