#include "network/LogView.h"

#include "base/Theme.h"
#include "ui/Forms.h"
#include "ui/Paint.h"
#include "ui/ThinScrollBar.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QFont monospaced() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  return font;
}

}  // namespace

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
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

void LogView::apply(const LogPatch& patch) {
  if (patch.changesNothing()) return;
  ++version_;
  const qsizetype before = ids_.size();
  QScrollBar* bar = verticalScrollBar();
  int lineShift = 0;

  QTextCursor cursor(document());
  cursor.beginEditBlock();
  if (patch.dropFront > 0) {
    // The lines that go above the view: the view moves up by as many lines.
    const QTextBlock firstKept = document()->findBlockByNumber(patch.dropFront);
    lineShift = firstKept.isValid() ? firstKept.firstLineNumber() : 0;
    cursor.movePosition(QTextCursor::Start);
    if (firstKept.isValid()) {
      cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    } else {
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    ids_.remove(0, patch.dropFront);
    levels_.remove(0, patch.dropFront);
  }

  // Replace the run [from, from + removeCount) of blocks by the inserted lines.
  const int count = int(ids_.size());
  const int from = patch.from;
  const int removed = patch.removeCount;
  QStringList texts;
  texts.reserve(patch.inserted.size());
  for (const LogPatch::Entry& entry : patch.inserted) texts.append(entry.text);
  const QString joined = texts.join(QChar::ParagraphSeparator);
  const QString separator(QChar::ParagraphSeparator);
  const bool reachesEnd = from + removed >= count;
  if (!reachesEnd) {
    // Lines follow the run: it ends at the start of the next kept block.
    cursor.setPosition(document()->findBlockByNumber(from).position());
    cursor.setPosition(document()->findBlockByNumber(from + removed).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (!joined.isEmpty()) cursor.insertText(joined + separator);
  } else if (from > 0) {
    // The run is the end of the log: it takes the separator before it along.
    cursor.setPosition(document()->findBlockByNumber(from - 1).position());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (!joined.isEmpty()) cursor.insertText(separator + joined);
  } else {
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    if (!joined.isEmpty()) cursor.insertText(joined);
  }
  cursor.endEditBlock();

  ids_ = patch.ids;
  levels_.remove(patch.from, patch.removeCount);
  QList<LogPatch::Level> added;
  added.reserve(patch.inserted.size());
  for (const LogPatch::Entry& entry : patch.inserted) added.append(entry.level);
  levels_.insert(patch.from, added.size(), LogPatch::Level::info);
  for (qsizetype i = 0; i < added.size(); ++i) levels_[patch.from + i] = added[i];

  // Colour the new blocks; the others keep theirs.
  QTextCharFormat format;
  for (qsizetype i = 0; i < added.size(); ++i) {
    const QTextBlock block = document()->findBlockByNumber(int(patch.from + i));
    QTextCursor line(block);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    format.setForeground(colorOf(added[i]));
    line.setCharFormat(format);
  }

  if (ids_.size() != before) {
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
    QTextCursor line(block);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    format.setForeground(colorOf(levels_[i]));
    line.setCharFormat(format);
  }
  cursor.endEditBlock();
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
