#include "network/LogView.h"

#include "base/Theme.h"
#include "core/CoreClient.h"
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
#include <utility>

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

// Lets go of a document of thousands of lines on the core link's pool. It
// belongs to no thread on its way there, so the pool may delete it.
void releaseDocument(QTextDocument* lines) {
  lines->setParent(nullptr);
  lines->moveToThread(nullptr);
  CoreClient::pool().start([lines] { delete lines; });
}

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
  if (fresh_) releaseOffMain(std::move(fresh_->entries));
}

std::array<QTextCharFormat, 3> LogView::levelFormats() {
  std::array<QTextCharFormat, 3> formats;
  for (const LogPatch::Level level :
       {LogPatch::Level::error, LogPatch::Level::warning, LogPatch::Level::info})
    formats[size_t(level)].setForeground(colorOf(level));
  return formats;
}

QTextDocument* LogView::makeDocument(const QList<LogPatch::Entry>& entries,
                                     const std::array<QTextCharFormat, 3>& formats,
                                     const QFont& font, QThread* home) {
  auto* lines = new QTextDocument;
  // An undo history would keep every line a second time.
  lines->setUndoRedoEnabled(false);
  lines->setDocumentMargin(0);
  lines->setDefaultFont(font);
  {
    QTextCursor cursor(lines);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < entries.size(); ++i) {
      if (i > 0) cursor.insertBlock();
      cursor.insertText(entries[i].text, formats[size_t(entries[i].level)]);
    }
    cursor.endEditBlock();
  }
  // The layout comes last: it learns of every block in one pass, and lays
  // none out before the view paints it. Each block's layout object is made
  // here: the view makes it for every block that has none, on the main
  // thread, when it takes the document.
  lines->setDocumentLayout(new SpacedLayout(lines));
  for (QTextBlock block = lines->begin(); block.isValid(); block = block.next()) block.layout();
  lines->moveToThread(home);
  return lines;
}

void LogView::replaceDocument(QTextDocument* lines) {
  QTextDocument* before = document();
  lines->setParent(this);
  setDocument(lines);
  if (before->isEmpty()) {
    delete before;
  } else {
    releaseDocument(before);
  }
}

void LogView::startFresh(QList<LogPatch::Entry> entries, bool follow) {
  fresh_ = Fresh{std::move(entries), Theme::isDark(), follow};
  Tasks::spawn(buildFresh(++freshRound_));
}

QCoro::Task<> LogView::buildFresh(quint64 round) {
  QPointer<LogView> self(this);
  // Nothing else touches the new document until it is handed back here.
  QTextDocument* lines =
      co_await offMain([entries = fresh_->entries, formats = levelFormats(), font = font(),
                        home = thread()] { return makeDocument(entries, formats, font, home); });
  if (!self || self->freshRound_ != round || !self->fresh_) {
    releaseDocument(lines);
    co_return;
  }
  self->showFresh(lines);
}

void LogView::showFresh(QTextDocument* lines) {
  Fresh fresh = std::move(*fresh_);
  fresh_.reset();
  releaseOffMain(std::move(fresh.entries));
  replaceDocument(lines);
  // The appearance changed while the lines were made, and the view already
  // took it on: the new lines take its colours.
  if (fresh.dark != dark_) recolor();
  if (fresh.follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool LogView::insertSlice() {
  Pending& pending = *pending_;
  const qsizetype last = std::min(pending.entries.size(), pending.next + kLinesPerTurn);
  QTextCursor& cursor = pending.cursor;
  // The three formats of the levels, made once a slice.
  const std::array<QTextCharFormat, 3> formats = levelFormats();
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
  if (!fresh_) return;
  // The document being made off the main thread is made here instead, and
  // the one that comes back is let go.
  fresh_->dark = Theme::isDark();
  showFresh(makeDocument(fresh_->entries, levelFormats(), font(), thread()));
}

bool LogView::replacesEveryLine(const LogPatch& patch) const {
  return patch.from == 0 && patch.removeCount == ids_.size() - patch.dropFront;
}

void LogView::apply(LogPatch patch) {
  if (patch.changesNothing()) return;
  finishPending();
  const quint64 version = ++version_;
  QScrollBar* bar = verticalScrollBar();
  // A view that shows the newest line follows the new ones; a reader who
  // scrolled back keeps the lines in view.
  const bool atEnd = bar->value() >= bar->maximum();
  if (replacesEveryLine(patch) && patch.inserted.size() > kLinesPerTurn) {
    // The lines shown go at once, and the new ones come in one step.
    if (!document()->isEmpty()) replaceDocument(makeDocument({}, levelFormats(), font(), thread()));
    releaseOffMain(std::exchange(ids_, std::move(patch.ids)));
    levels_.clear();
    levels_.reserve(patch.inserted.size());
    for (const LogPatch::Entry& entry : std::as_const(patch.inserted)) levels_.append(entry.level);
    startFresh(std::move(patch.inserted), atEnd);
    return;
  }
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
  // Lines on their way are no empty log: the placeholder waits.
  if (fresh_ && document()->isEmpty()) return;
  QPlainTextEdit::paintEvent(event);
}
