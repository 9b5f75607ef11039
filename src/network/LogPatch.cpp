/*
 * Compares two states of the log by line identity and describes the step between them as a drop at
 * the front and one replaced run. between() looks for the drop first, then for the common start
 * and end of what is left; only the lines between those get their texts made.
 */
#include "network/LogPatch.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/TextBounds.h"

#include <algorithm>

LogPatch::Level LogPatch::levelOf(qint64 level) {
  if (level <= 2) return Level::error;
  if (level == 3) return Level::warning;
  return Level::info;
}

QString LogPatch::lineText(const LogLine& line) {
  const QString source = line.source == QLatin1String("app") ? L::translate("应用") : L::translate("内核");
  QString word;
  switch (levelOf(line.level)) {
    case Level::error: word = L::translate("错误"); break;
    case Level::warning: word = L::translate("警告"); break;
    case Level::info: word = L::translate("信息"); break;
  }
  return Format::time(line.at) + QStringLiteral(" [") + source + QStringLiteral("·") + word +
         QStringLiteral("] ") + shownText(line.text);
}

QString LogPatch::shownText(const QString& text) {
  QString shown = TextBounds::capped(text, kMaxShownCharacters);
  // Done before the loop, which would otherwise turn one "\r\n" into two breaks.
  shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  for (QChar& c : shown) {
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
      c = QChar::LineSeparator;
    } else if (c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
      // The text document's own frame marks: they would open a block too.
      c = QChar::ReplacementCharacter;
    }
  }
  return shown;
}

LogPatch LogPatch::between(const QList<QString>& shown, const QList<LogLine>& next) {
  LogPatch patch;
  patch.ids.reserve(next.size());
  for (const LogLine& line : next) patch.ids.append(line.id());
  const QList<QString>& ids = patch.ids;
  const int n = int(shown.size());
  const int m = int(ids.size());

  // The window moved on: the newest lines begin somewhere inside the shown ones.
  int drop = 0;
  // With A B C D shown and C D E next, C is found at 2 and C D matches to the end of the shown
  // lines, so two lines are dropped and E is inserted at 2. If the overlap breaks off earlier,
  // drop stays 0 and the run covers the difference.
  if (m > 0 && n > 0 && shown.first() != ids.first()) {
    const int at = int(shown.indexOf(ids.first()));
    if (at > 0 && std::equal(shown.cbegin() + at, shown.cend(), ids.cbegin(),
                             ids.cbegin() + std::min(m, n - at)) && n - at <= m) {
      drop = at;
    }
  }
  const int kept = n - drop;
  int prefix = 0;
  while (prefix < kept && prefix < m && shown[drop + prefix] == ids[prefix]) ++prefix;
  // The end match stops where the start match ended, so that no line is counted in both.
  int suffix = 0;
  while (suffix < kept - prefix && suffix < m - prefix && shown[n - 1 - suffix] == ids[m - 1 - suffix]) ++suffix;

  patch.dropFront = drop;
  patch.from = prefix;
  patch.removeCount = kept - prefix - suffix;
  const int insertEnd = m - suffix;
  patch.inserted.reserve(insertEnd - prefix);
  for (int i = prefix; i < insertEnd; ++i) {
    patch.inserted.append({ids[i], lineText(next[i]), levelOf(next[i].level)});
  }
  return patch;
}
