#include "network/LogView.h"

#include "base/Theme.h"
#include "core/OffMain.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Forms.h"

#include <QFontDatabase>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

void LogView::insertLines(QTextCursor& cursor, const QList<LogPatch::Entry>& entries, bool separatorFirst,
                          bool separatorLast) {
  QTextCharFormat format;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (i > 0 || separatorFirst) cursor.insertBlock();
    format.setForeground(colorOf(entries[i].level));
    cursor.insertText(entries[i].text, format);
  }
  if (separatorLast && !entries.isEmpty()) cursor.insertBlock();
}

void LogView::apply(const LogPatch& patch) {
  if (patch.changesNothing()) return;
  ++version_;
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

  // Replace the run [from, from + removeCount) of blocks by the inserted lines.
  cursor.beginEditBlock();
  const int count = int(ids_.size()) - patch.dropFront;
  const int from = patch.from;
  const int removed = patch.removeCount;
  if (from + removed < count) {
    // Lines follow the run: it ends at the start of the next kept block.
    cursor.setPosition(document()->findBlockByNumber(from).position());
    cursor.setPosition(document()->findBlockByNumber(from + removed).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertLines(cursor, patch.inserted, false, true);
  } else if (from > 0) {
    // The run is the end of the log: it takes the separator before it along.
    cursor.setPosition(blockEnd(from - 1));
    cursor.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertLines(cursor, patch.inserted, true, false);
  } else {
    cursor.setPosition(0);
    cursor.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertLines(cursor, patch.inserted, false, false);
  }
  cursor.endEditBlock();

  releaseOffMain(std::exchange(ids_, patch.ids));
  levels_.remove(from, removed);
  QList<LogPatch::Level> added;
  added.reserve(patch.inserted.size());
  for (const LogPatch::Entry& entry : patch.inserted) added.append(entry.level);
  levels_.insert(from, added.size(), LogPatch::Level::info);
  for (qsizetype i = 0; i < added.size(); ++i) levels_[from + i] = added[i];

  if (atEnd) {
    bar->setValue(bar->maximum());
  } else if (lineShift > 0) {
    bar->setValue(std::max(0, bar->value() - lineShift));
  }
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
  setPlaceholderText(text);
  viewport()->update();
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
