#include "network/LogView.h"

#include "base/Theme.h"
#include "core/OffMain.h"
#include "model/Tasks.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Forms.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>

namespace {

QFont monospaced() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  // A monospaced font has no kerning or ligatures to apply to the log's
  // Latin and CJK text: Qt then measures its glyphs without shaping them,
  // which is most of what laying out a long line at a new width costs.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// The plain text layout with a gap below every line of the log but the last.
// The plain text edit places, paints and hit-tests its blocks by these
// rectangles, and scrolls by lines, so the gap costs no layout of its own.
class SpacedLayout : public QPlainTextDocumentLayout {
 public:
  using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

  QRectF blockBoundingRect(const QTextBlock& block) const override {
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!rect.isNull() && block.next().isValid())
      rect.setHeight(rect.height() + LogView::kLineSpacing);
    return rect;
  }
};

}  // namespace

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
  auto* lines = new QTextDocument(this);
  lines->setDocumentLayout(new SpacedLayout(lines));
  setDocument(lines);
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setFont(monospaced());
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  document()->setDocumentMargin(0);
  ThinScrollBar::install(this);
  Forms::hiddenScrollBackground(this);
  dark_ = Theme::isDark();
  followTheme();
}

QColor LogView::colorOf(LogPatch::Level level) {
  switch (level) {
    case LogPatch::Level::error: return Theme::danger();
    case LogPatch::Level::warning: return Theme::warning();
    case LogPatch::Level::info: break;
  }
  return Theme::text();
}

// The positions of a block's text, reached without laying the block out
// (moving a cursor by lines or to a block's end would).
int LogView::blockEnd(int block) const {
  const QTextBlock found = document()->findBlockByNumber(block);
  return found.position() + found.length() - 1;
}

LogView::~LogView() {
  // Thousands of lines not yet shown are freed off the main thread.
  if (pending_) releaseOffMain(std::move(pending_->entries));
}

bool LogView::insertSlice() {
  Pending& pending = *pending_;
  const qsizetype last = std::min(pending.entries.size(), pending.next + kLinesPerTurn);
  QTextCursor& cursor = pending.cursor;
  // The three formats of the levels, made once a slice.
  std::array<QTextCharFormat, 3> formats;
  for (const LogPatch::Level level :
       {LogPatch::Level::error, LogPatch::Level::warning, LogPatch::Level::info})
    formats[size_t(level)].setForeground(colorOf(level));
  QElapsedTimer spent;
  spent.start();
  // One edit a slice: the layout drops the laid-out lines of what it touches
  // once, and the view updates once.
  cursor.beginEditBlock();
  qsizetype i = pending.next;
  while (i < last) {
    // Every line but the patch's first starts a block of its own; the first
    // does when it follows kept lines at the end of the log (see apply).
    if (i > 0 || pending.separatorFirst) cursor.insertBlock();
    const LogPatch::Entry& entry = pending.entries[i];
    cursor.insertText(entry.text, formats[size_t(entry.level)]);
    ++i;
    // A slow machine puts fewer lines in a turn, not a longer turn.
    if (i % kLinesPerCheck == 0 && spent.elapsed() >= kSliceMs) break;
  }
  const bool done = i == pending.entries.size();
  if (done && pending.separatorLast && !pending.entries.isEmpty()) cursor.insertBlock();
  cursor.endEditBlock();
  pending.next = i;
  if (pending.follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  if (!done) return false;
  releaseOffMain(std::move(pending_->entries));
  pending_.reset();
  return true;
}

QCoro::Task<> LogView::insertRest(quint64 version) {
  QPointer<LogView> self(this);
  for (;;) {
    // A trip through the core link's hand-back: the next slice runs in a
    // later turn, and whatever waits for the link to come to rest waits for
    // the whole log.
    co_await offMain([] { return true; });
    if (!self || self->version_ != version || !self->pending_) co_return;
    if (self->insertSlice()) co_return;
  }
}

void LogView::finishPending() {
  while (pending_ && !insertSlice()) {
  }
}

void LogView::apply(LogPatch patch) {
  if (patch.changesNothing()) return;
  finishPending();
  const quint64 version = ++version_;
  QScrollBar* bar = verticalScrollBar();
  // A view that shows the newest line follows the new ones; a reader who
  // scrolled back keeps the lines in view.
  const bool atEnd = bar->value() >= bar->maximum();
  int lineShift = 0;

  // Each of the two changes is its own edit: the text layout drops the laid
  // out lines of the range an edit touches, and one edit from the first line
  // to the last would make it lay out every line in sight again.
  QTextCursor cursor(document());
  if (patch.dropFront > 0) {
    // The lines that go above the view: the view moves up by as many lines.
    const QTextBlock firstKept = document()->findBlockByNumber(patch.dropFront);
    lineShift = firstKept.isValid() ? firstKept.firstLineNumber() : 0;
    cursor.setPosition(0);
    cursor.setPosition(firstKept.isValid() ? firstKept.position() : document()->characterCount() - 1,
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    levels_.remove(0, patch.dropFront);
  }

  // Replace the run [from, from + removeCount) of blocks by the inserted
  // lines. The cursor ends where the first new line goes: after a separator
  // when lines come before the run, and a separator follows the last new
  // line when lines come after it.
  Pending pending;
  cursor.beginEditBlock();
  const int count = int(ids_.size()) - patch.dropFront;
  const int from = patch.from;
  const int removed = patch.removeCount;
  if (from + removed < count) {
    // Lines follow the run: it ends at the start of the next kept block.
    cursor.setPosition(document()->findBlockByNumber(from).position());
    cursor.setPosition(document()->findBlockByNumber(from + removed).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    pending.separatorLast = true;
  } else if (from > 0) {
    // The run is the end of the log: it takes the separator before it along.
    cursor.setPosition(blockEnd(from - 1));
    cursor.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    pending.separatorFirst = true;
  } else {
    cursor.setPosition(0);
    cursor.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();

  releaseOffMain(std::exchange(ids_, std::move(patch.ids)));
  levels_.remove(from, removed);
  const qsizetype added = patch.inserted.size();
  levels_.insert(from, added, LogPatch::Level::info);
  for (qsizetype i = 0; i < added; ++i) levels_[from + i] = patch.inserted[i].level;

  if (lineShift > 0 && !atEnd) bar->setValue(std::max(0, bar->value() - lineShift));
  if (added == 0) {
    if (atEnd) bar->setValue(bar->maximum());
    return;
  }
  pending.entries = std::move(patch.inserted);
  pending.cursor = cursor;
  pending.follow = atEnd;
  pending_ = std::move(pending);
  if (!insertSlice()) Tasks::spawn(insertRest(version));
}

QString LogView::lineText(int line) const { return document()->findBlockByNumber(line).text(); }

QColor LogView::lineColor(int line) const {
  const QTextBlock block = document()->findBlockByNumber(line);
  return block.begin().fragment().charFormat().foreground().color();
}

void LogView::recolor() {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  QTextCharFormat format;
  QTextBlock block = document()->begin();
  for (qsizetype i = 0; i < levels_.size() && block.isValid(); ++i, block = block.next()) {
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    format.setForeground(colorOf(levels_[i]));
    cursor.setCharFormat(format);
  }
  cursor.endEditBlock();
}

void LogView::setPlaceholder(const QString& text) {
  if (text == placeholderText()) return;
  const QString before = placeholderText();
  setPlaceholderText(text);
  viewport()->update();
  // An empty log reads as its placeholder (see LogViewAccessible): a reader
  // learns that the text changed.
  if (QAccessible::isActive() && document()->isEmpty()) {
    QAccessibleTextUpdateEvent event(this, 0, before, text);
    QAccessible::updateAccessibility(&event);
  }
}

void LogView::followTheme() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, Theme::text());
  pal.setColor(QPalette::PlaceholderText, Theme::secondary());
  pal.setColor(QPalette::Highlight, Theme::accentSoft());
  pal.setColor(QPalette::HighlightedText, Theme::text());
  if (pal != palette()) setPalette(pal);
}

void LogView::paintEvent(QPaintEvent* event) {
  // A new appearance gives every line its colour again.
  if (Theme::isDark() != dark_) {
    dark_ = Theme::isDark();
    recolor();
  }
  followTheme();
  QPlainTextEdit::paintEvent(event);
}
