#pragma once

#include "network/LogPatch.h"

#include <QCoroTask>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

#include <optional>

// The log box's text: one block per log line in the colour of its level, 3
// apart, selectable and copyable, wrapped to the box's width, laid out only
// as far as it is seen. Refreshes change the blocks in place (see LogPatch),
// so a selection and the part of the log in view stay. A view at its newest
// line follows new lines; one scrolled back stays where the reader put it.
// Many new lines at once (the first load of a long log) go into the
// document a slice a turn, so that no turn of the main thread carries them all.
class LogView : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kLineSpacing = 3;
  // New lines put into the document in one turn of the main thread, at
  // most; a turn also ends once it has taken kSliceMs.
  static constexpr qsizetype kLinesPerTurn = 1000;
  static constexpr qint64 kSliceMs = 6;

  explicit LogView(QWidget* parent = nullptr);
  ~LogView() override;

  // The identities of the lines shown, in order (those still being put in
  // included).
  const QList<QString>& ids() const { return ids_; }
  // Grows at every change, so a patch made against older lines is not applied.
  quint64 version() const { return version_; }
  // Applies the patch; its first kLinesPerTurn new lines at once and the
  // rest in later turns. A patch applied meanwhile finishes the one before.
  void apply(LogPatch patch);
  // New lines are still being put in.
  bool building() const { return pending_.has_value(); }
  // What an empty view says. Qt draws the placeholder only when the document
  // changes, so a new one on a view that stays empty is drawn here.
  void setPlaceholder(const QString& text);

  // The text and colour of a shown line.
  QString lineText(int line) const;
  QColor lineColor(int line) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // New lines not yet in the document, and where they go.
  struct Pending {
    QList<LogPatch::Entry> entries;
    qsizetype next = 0;  // the first entry not yet put in
    QTextCursor cursor;  // after the last one put in
    bool separatorFirst = false;
    bool separatorLast = false;
    bool follow = false;  // the view followed the newest line
  };

  // How often a slice looks at the time it has taken, in lines.
  static constexpr qsizetype kLinesPerCheck = 25;

  static QColor colorOf(LogPatch::Level level);
  int blockEnd(int block) const;
  // Puts the next slice of pending_ in; true when none is left.
  bool insertSlice();
  QCoro::Task<> insertRest(quint64 version);
  void finishPending();
  void recolor();
  void followTheme();

  std::optional<Pending> pending_;
  QList<QString> ids_;
  QList<LogPatch::Level> levels_;
  quint64 version_ = 0;
  bool dark_ = false;
};
