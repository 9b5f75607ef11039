#pragma once

#include "network/LogPatch.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTimer>

#include <compare>
#include <memory>
#include <optional>
#include <utility>

// The log box: one line of text per log line in the colour of its level, 3
// apart, wrapped to the box's width, selectable by mouse and keyboard and
// copyable, scrolled with the wheel, the bar or the keys. It reads as a
// read-only text box: a caret, drawn while the box has focus, moves by
// character, word, row, page, row end and log end, Shift extends the
// selection, and the view keeps the caret in sight. The lines are kept as the patches bring
// them (see LogPatch) and only those in sight are laid out and painted, so
// a log of a hundred thousand lines costs a refresh or an open no more than
// a short one: no turn of the main thread lays out or copies the whole log.
// Refreshes change the lines in place, so a selection and the part of the
// log in view stay. A view at its newest line follows new lines; one
// scrolled back stays where the reader put it.
class LogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kLineSpacing = 3;

  // A place in the text: a log line and a position in its text.
  struct Place {
    qsizetype line = 0;
    qsizetype column = 0;
    auto operator<=>(const Place&) const = default;
  };

  explicit LogView(QWidget* parent = nullptr);
  ~LogView() override;

  // The identities of the lines shown, in order.
  const QList<QString>& ids() const { return ids_; }
  // Grows at every change, so a patch made against older lines is not applied.
  quint64 version() const { return version_; }
  // Applies the patch: a few lines moved in a list, whatever its length.
  void apply(LogPatch patch);
  // What an empty view says.
  void setPlaceholder(const QString& text);
  QString placeholderText() const { return placeholder_; }

  qsizetype lineCount() const { return lines_.size(); }
  // The text and colour of a shown line.
  QString lineText(qsizetype line) const;
  QColor lineColor(qsizetype line) const;
  // Where a line is drawn in the viewport; empty when it is out of sight.
  QRectF lineRect(qsizetype line) const;

  // The whole text as one string has lines joined by "\n": a line's first
  // character there, and the place of an offset into it.
  qsizetype lineStart(qsizetype line) const { return starts_[line]; }
  qsizetype characterCount() const;
  Place placeAt(qsizetype offset) const;
  // The text between two offsets, lines joined by "\n".
  QString textBetween(qsizetype from, qsizetype to) const;

  // The selection (anchor first) and the reading position, as offsets.
  qsizetype anchorOffset() const { return offsetOf(anchor_); }
  qsizetype cursorOffset() const { return offsetOf(cursor_); }
  bool hasSelection() const { return anchor_ != cursor_; }
  void select(qsizetype anchor, qsizetype cursor);
  QString selectedText() const;
  // The viewport rectangle of the character at an offset (of its line's
  // wrapped row); empty when it is out of sight.
  QRect characterRect(qsizetype offset) const;
  // The offset under a viewport point, or -1 outside the lines.
  qsizetype offsetAt(const QPoint& point) const;
  // Scrolls until the line of the offset is in sight.
  void ensureVisible(qsizetype offset);
  // Scrolls until the caret's row is wholly in sight, by as little as it can.
  void ensureCaretVisible();
  // Where the caret is drawn in the viewport (while the box has focus and
  // the caret's row is in sight); empty otherwise.
  QRect caretRect() const;
  // Whether the blinking caret is in its shown phase.
  bool caretShown() const { return caretShown_; }

  // The lines' scroll position: the first line in sight, and how far its
  // top lies above the view's (a line taller than the view is read a row at
  // a time).
  qsizetype topLine() const { return top_; }
  // Lines laid out since the view was made: what painting, scrolling and
  // changes cost, whatever the log's length.
  quint64 linesLaidOut() const { return laidOut_; }

 public slots:
  // The main menu's edit commands reach the focused widget by these names.
  void copy();
  void selectAll();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // How a key moves the caret.
  enum class Move {
    previousCharacter,
    nextCharacter,
    previousWord,
    nextWord,
    previousRow,
    nextRow,
    previousPage,
    nextPage,
    rowStart,
    rowEnd,
    logStart,
    logEnd,
  };
  // The caret move a key asks for, and whether it extends the selection.
  static std::optional<std::pair<Move, bool>> moveOf(const QKeyEvent* event);
  void moveCaret(Move move, bool extend);
  // Where a move takes the caret from where it is; rowEnd, whether the caret
  // is drawn at the end of a wrapped row, is read and given back.
  Place caretTarget(Move move, bool& rowEnd);
  // A page of rows up or down from place, the view turned with it.
  Place pageFrom(Place place, bool down, bool& rowEnd);
  Place previousCharacter(Place place) const;
  Place nextCharacter(Place place) const;
  Place previousWord(Place place) const;
  Place nextWord(Place place) const;
  // One wrapped row up or down at the caret's remembered x; the log's start
  // or end past its first or last row.
  Place rowAbove(Place place, bool& rowEnd) const;
  Place rowBelow(Place place, bool& rowEnd) const;
  // The place in a row nearest to x; a wrapped row's end stays on it.
  Place placeInRow(qsizetype line, int row, qreal x, bool& rowEnd) const;
  // The wrapped row of the line that holds a place (its row end kept on the
  // row above when rowEnd says so).
  int rowOf(Place place, bool rowEnd) const;
  qreal caretX() const;
  // Puts the caret at a place, drags the anchor along unless extending, and
  // tells a reader what moved.
  void setCaret(Place place, bool extend, bool rowEnd = false);
  // The selection or the caret changed from before: repaint and tell a reader.
  void caretChanged(Place anchorBefore, Place cursorBefore);
  // The caret is shown again and its blinking starts over.
  void restartBlink();
  // Scrolls so that the bottom of a line's part lies at the view's bottom.
  void scrollToBottomAt(qsizetype line, qreal bottom);
  static QColor colorOf(LogPatch::Level level);
  // The line laid out at the viewport's width; kept while it is in sight.
  std::shared_ptr<QTextLayout> layoutOf(qsizetype line) const;
  qreal heightOf(qsizetype line) const;
  void forgetLayouts();
  qsizetype offsetOf(Place place) const;
  Place clamped(Place place) const;
  Place placeAtPoint(const QPoint& point) const;
  // The end of the log's last line.
  Place endPlace() const;
  // The place at the end of the log: the last line's bottom at the view's.
  std::pair<qsizetype, qreal> endPosition() const;
  void scrollTo(qsizetype top, qreal shift);
  void scrollByPixels(qreal dy);
  void scrollToEnd();
  // One row of text down or up: a line's next row, or the next line.
  void stepDown();
  void stepUp();
  // Sets the bar from the scroll position, without moving it again.
  void syncBar();
  void recountStarts();
  // Moves a place along with the lines a patch removes and inserts.
  static Place moved(Place place, const LogPatch& patch);
  void followTheme();
  // A reader learns what changed in the text.
  void tellReader(qsizetype at, qsizetype removedCharacters, qsizetype insertedFrom,
                  qsizetype insertedTo);

  QList<LogPatch::Entry> lines_;
  QList<QString> ids_;
  QList<qsizetype> starts_;  // each line's first character in the whole text
  quint64 version_ = 0;
  QString placeholder_;

  qsizetype top_ = 0;
  qreal shift_ = 0;        // how far the top line reaches above the view
  bool following_ = true;  // the view shows the end of the log
  bool syncing_ = false;

  Place anchor_;
  Place cursor_;
  // The caret sits at the end of its wrapped row rather than at the start of
  // the next one (the same offset).
  bool cursorAtRowEnd_ = false;
  // The x that Up, Down and the page keys keep while they move the caret;
  // negative when the next vertical move takes it from the caret.
  qreal goalX_ = -1;
  bool dragging_ = false;
  QTimer blink_;
  bool caretShown_ = true;

  mutable QHash<qsizetype, std::shared_ptr<QTextLayout>> layouts_;
  mutable int layoutWidth_ = -1;
  mutable quint64 laidOut_ = 0;
};
