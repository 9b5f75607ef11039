#pragma once

#include "network/LogPatch.h"

#include <QCoroTask>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <array>
#include <optional>

class QThread;

// The log box's text: one block per log line in the colour of its level, 3
// apart, selectable and copyable, wrapped to the box's width, laid out only
// as far as it is seen. Refreshes change the blocks in place (see LogPatch),
// so a selection and the part of the log in view stay. A view at its newest
// line follows new lines; one scrolled back stays where the reader put it.
// A long log that replaces every line shown (the first load) is made into a
// document of its own on the core link's pool and then shown in one step:
// growing a document of millions of characters costs the main thread long
// copies of its text that no slice can split. Many new lines among kept ones
// go into the document a slice a turn, so that no turn carries them all.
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
  // rest in later turns, or, when it replaces every line and brings more
  // than kLinesPerTurn, all of them once their document is made off the
  // main thread. A patch applied meanwhile finishes the one before.
  void apply(LogPatch patch);
  // New lines are still being put in.
  bool building() const { return pending_.has_value() || fresh_.has_value(); }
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

  // Lines that replace the whole log, being made into a document of their
  // own off the main thread.
  struct Fresh {
    QList<LogPatch::Entry> entries;
    bool dark = false;    // the appearance their colours were taken for
    bool follow = false;  // the view followed the newest line
  };

  // How often a slice looks at the time it has taken, in lines.
  static constexpr qsizetype kLinesPerCheck = 25;

  static QColor colorOf(LogPatch::Level level);
  static std::array<QTextCharFormat, 3> levelFormats();
  // A document of the lines, ready for the view; made on any thread and
  // handed to the thread `home`.
  static QTextDocument* makeDocument(const QList<LogPatch::Entry>& entries,
                                     const std::array<QTextCharFormat, 3>& formats,
                                     const QFont& font, QThread* home);
  void startFresh(QList<LogPatch::Entry> entries, bool follow);
  QCoro::Task<> buildFresh(quint64 round);
  void showFresh(QTextDocument* lines);
  // Sets the lines as the view's document and lets go of the one before.
  void replaceDocument(QTextDocument* lines);
  int blockEnd(int block) const;
  // No line shown stays after the patch.
  bool replacesEveryLine(const LogPatch& patch) const;
  // Puts the next slice of pending_ in; true when none is left.
  bool insertSlice();
  QCoro::Task<> insertRest(quint64 version);
  void finishPending();
  void recolor();
  void followTheme();

  std::optional<Pending> pending_;
  std::optional<Fresh> fresh_;
  quint64 freshRound_ = 0;  // the document being made; a newer one takes over
  QList<QString> ids_;
  QList<LogPatch::Level> levels_;
  quint64 version_ = 0;
  bool dark_ = false;
};
