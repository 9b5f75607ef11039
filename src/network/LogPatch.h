#pragma once

#include "core/NetworkModels.h"

#include <QList>
#include <QString>

// How the log on screen becomes the newest log: lines dropped at the front
// (the core's log is a window that moves on), then one run of lines replaced
// by another. The log mostly grows at its end and sheds its oldest lines, so a
// refresh changes a few lines, not thousands. Made off the main thread: it
// also carries the texts of the lines it inserts.
struct LogPatch {
  enum class Level { error, warning, info };

  struct Entry {
    QString id;
    QString text;
    Level level = Level::info;
  };

  int dropFront = 0;
  int from = 0;  // position of the replaced run, counted after the drop
  int removeCount = 0;
  QList<Entry> inserted;
  QList<QString> ids;  // every line's identity afterwards

  bool changesNothing() const { return dropFront == 0 && removeCount == 0 && inserted.isEmpty(); }

  // The patch from the lines shown (their identities) to the next lines.
  static LogPatch between(const QList<QString>& shown, const QList<LogLine>& next);

  // A log line longer than this is cut for display (the export keeps it whole).
  static constexpr qsizetype kMaxShownCharacters = 4096;

  // "HH:mm:ss [内核·错误] text", its words translated, the text as one block
  // of the log view (see shownText).
  static QString lineText(const LogLine& line);
  // A core's text as one line of the log: cut after kMaxShownCharacters with
  // "…", and every line break in it ("\r\n", "\n", "\r", U+2029) shown as
  // U+2028, which wraps inside the line, since the view keeps one text block
  // per log line.
  static QString shownText(const QString& text);
  static Level levelOf(qint64 level);
};
