#include "network/LogView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/rows/Forms.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Lines laid out and kept at once, at most: a few screens of them.
constexpr qsizetype kKeptLayouts = 512;
// The most text a change tells a screen reader in its event.
constexpr qsizetype kToldCharacters = 64 * 1024;

QTextLayout* laidOut(const QString& text, const QFont& font, int width) {
  auto* layout = new QTextLayout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  qreal y = 0;
  for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
    row.setLineWidth(std::max(1, width));
    row.setPosition({0, y});
    y += row.height();
  }
  layout->endLayout();
  return layout;
}

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFont(monospaced());
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::IBeamCursor);
  ThinScrollBar::install(this);
  Forms::hiddenScrollBackground(this);
  verticalScrollBar()->setSingleStep(1);
  followTheme();
}

LogView::~LogView() {
  // Thousands of lines are freed off the main thread.
  releaseOffMain(std::move(lines_));
  releaseOffMain(std::move(ids_));
}

QColor LogView::colorOf(LogPatch::Level level) {
  switch (level) {
    case LogPatch::Level::error: return Theme::danger();
    case LogPatch::Level::warning: return Theme::warning();
    case LogPatch::Level::info: break;
  }
  return Theme::text();
}

// --- Lines ------------------------------------------------------------------------------

LogView::Place LogView::moved(Place place, const LogPatch& patch) {
  place.line -= patch.dropFront;
  if (place.line < 0) return {};
  if (place.line < patch.from) return place;
  if (place.line < patch.from + patch.removeCount) return {patch.from, 0};
  place.line += patch.inserted.size() - patch.removeCount;
  return place;
}

void LogView::apply(LogPatch patch) {
  if (patch.changesNothing()) return;
  ++version_;
  // A view that shows the newest line follows the new ones; a reader who
  // scrolled back keeps the lines in view.
  const bool follow = following_;
  const qsizetype droppedCharacters =
      patch.dropFront > 0
          ? (patch.dropFront < lines_.size() ? starts_[patch.dropFront] : characterCount())
          : 0;
  anchor_ = moved(anchor_, patch);
  cursor_ = moved(cursor_, patch);
  if (top_ < patch.dropFront) shift_ = 0;
  top_ = std::max<qsizetype>(0, top_ - patch.dropFront);
  if (top_ >= patch.from && top_ < patch.from + patch.removeCount) shift_ = 0;
  if (top_ >= patch.from + patch.removeCount) top_ += patch.inserted.size() - patch.removeCount;

  // The lines kept shift in the list; a list emptied at its front only
  // moves its start.
  lines_.remove(0, patch.dropFront);
  if (patch.dropFront > 0) recountStarts();
  const qsizetype from = patch.from;
  const qsizetype runStart = from < lines_.size() ? starts_[from] : characterCount();
  const qsizetype runEnd = from + patch.removeCount < lines_.size()
                               ? starts_[from + patch.removeCount]
                               : characterCount();
  // The text of the run goes with the separator after it, or before it when
  // it ends the log.
  if (droppedCharacters > 0) tellReader(0, droppedCharacters, 0, 0);
  const qsizetype added = patch.inserted.size();
  if (from == 0 && patch.removeCount == lines_.size()) {
    releaseOffMain(std::exchange(lines_, std::move(patch.inserted)));
  } else {
    lines_.remove(from, patch.removeCount);
    lines_.insert(from, added, LogPatch::Entry{});
    for (qsizetype i = 0; i < added; ++i) lines_[from + i] = std::move(patch.inserted[i]);
    releaseOffMain(std::move(patch.inserted));
  }
  releaseOffMain(std::exchange(ids_, std::move(patch.ids)));
  recountStarts();
  forgetLayouts();
  if (runEnd > runStart || added > 0) tellReader(runStart, runEnd - runStart, from, from + added);

  anchor_ = clamped(anchor_);
  cursor_ = clamped(cursor_);
  if (follow) {
    scrollToEnd();
  } else {
    scrollTo(top_, shift_);
  }
}

void LogView::recountStarts() {
  starts_.resize(lines_.size());
  qsizetype at = 0;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    starts_[i] = at;
    at += lines_[i].text.size() + 1;
  }
}

void LogView::tellReader(qsizetype at, qsizetype removedCharacters, qsizetype insertedFrom,
                         qsizetype insertedTo) {
  if (!Accessibility::listening()) return;
  // A change the size of a whole long log is not sent along: the reader
  // reads the text when it asks for it.
  if (removedCharacters > 0 && removedCharacters <= kToldCharacters) {
    // As Qt's own text views do: the length of what went, not its text.
    QAccessibleTextRemoveEvent event(this, int(at), QString(removedCharacters, QLatin1Char(' ')));
    Accessibility::send(event);
  }
  if (insertedTo <= insertedFrom) return;
  const qsizetype end = insertedTo < lines_.size() ? starts_[insertedTo] : characterCount();
  if (end - at > kToldCharacters) return;
  QAccessibleTextInsertEvent event(this, int(at), textBetween(at, end));
  Accessibility::send(event);
}

QString LogView::lineText(qsizetype line) const {
  return line >= 0 && line < lines_.size() ? lines_[line].text : QString();
}

QColor LogView::lineColor(qsizetype line) const {
  return line >= 0 && line < lines_.size() ? colorOf(lines_[line].level) : QColor();
}

qsizetype LogView::characterCount() const {
  return lines_.isEmpty() ? 0 : starts_.last() + lines_.last().text.size();
}

LogView::Place LogView::placeAt(qsizetype offset) const {
  if (lines_.isEmpty() || offset <= 0) return {};
  const auto after = std::upper_bound(starts_.cbegin(), starts_.cend(), offset);
  const qsizetype line = std::distance(starts_.cbegin(), after) - 1;
  return clamped({line, offset - starts_[line]});
}

qsizetype LogView::offsetOf(Place place) const {
  if (lines_.isEmpty()) return 0;
  place = clamped(place);
  return starts_[place.line] + place.column;
}

LogView::Place LogView::clamped(Place place) const {
  if (lines_.isEmpty()) return {};
  place.line = std::clamp<qsizetype>(place.line, 0, lines_.size() - 1);
  place.column = std::clamp<qsizetype>(place.column, 0, lines_[place.line].text.size());
  return place;
}

QString LogView::textBetween(qsizetype from, qsizetype to) const {
  const qsizetype count = characterCount();
  from = std::clamp<qsizetype>(from, 0, count);
  to = std::clamp<qsizetype>(to, from, count);
  if (from == to) return {};
  const Place first = placeAt(from);
  const Place last = placeAt(to);
  if (first.line == last.line)
    return lines_[first.line].text.mid(first.column, last.column - first.column);
  QString text;
  text.reserve(to - from);
  text += QStringView(lines_[first.line].text).mid(first.column);
  for (qsizetype line = first.line + 1; line < last.line; ++line) {
    text += QLatin1Char('\n');
    text += lines_[line].text;
  }
  text += QLatin1Char('\n');
  text += QStringView(lines_[last.line].text).left(last.column);
  return text;
}

// --- Selection ------------------------------------------------------------------------------

void LogView::select(qsizetype anchor, qsizetype cursor) {
  anchor_ = placeAt(anchor);
  cursor_ = placeAt(cursor);
  viewport()->update();
}

QString LogView::selectedText() const {
  QString text = textBetween(std::min(anchorOffset(), cursorOffset()),
                             std::max(anchorOffset(), cursorOffset()));
  // The breaks inside a core's line are line breaks where the text is pasted.
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

void LogView::copy() {
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void LogView::selectAll() {
  anchor_ = {};
  cursor_ = clamped({lines_.size() - 1, std::numeric_limits<qsizetype>::max()});
  viewport()->update();
}

// --- Geometry ---------------------------------------------------------------------------------

std::shared_ptr<QTextLayout> LogView::layoutOf(qsizetype line) const {
  const int width = viewport()->width();
  if (width != layoutWidth_) {
    layouts_.clear();
    layoutWidth_ = width;
  }
  if (const auto found = layouts_.constFind(line); found != layouts_.cend()) return *found;
  if (layouts_.size() >= kKeptLayouts) layouts_.clear();
  std::shared_ptr<QTextLayout> layout(laidOut(lines_[line].text, font(), width));
  ++laidOut_;
  layouts_.insert(line, layout);
  return layout;
}

qreal LogView::heightOf(qsizetype line) const {
  return std::max<qreal>(layoutOf(line)->boundingRect().height(), fontMetrics().height());
}

void LogView::forgetLayouts() { layouts_.clear(); }

QRectF LogView::lineRect(qsizetype line) const {
  if (line < top_ || line >= lines_.size()) return {};
  qreal y = -shift_;
  for (qsizetype i = top_; i < line; ++i) {
    y += heightOf(i) + kLineSpacing;
    if (y >= viewport()->height()) return {};
  }
  return QRectF(0, y, viewport()->width(), heightOf(line));
}

LogView::Place LogView::placeAtPoint(const QPoint& point) const {
  if (lines_.isEmpty()) return {};
  if (point.y() < 0) return {top_, 0};
  qreal y = -shift_;
  for (qsizetype i = top_; i < lines_.size(); ++i) {
    const std::shared_ptr<QTextLayout> layout = layoutOf(i);
    const qreal height = heightOf(i);
    if (point.y() < y + height + kLineSpacing) {
      const qreal inside = std::clamp<qreal>(point.y() - y, 0, height - 1);
      for (int r = 0; r < layout->lineCount(); ++r) {
        const QTextLine row = layout->lineAt(r);
        if (inside < row.y() + row.height() || r == layout->lineCount() - 1)
          return {i, row.xToCursor(point.x())};
      }
      return {i, 0};
    }
    y += height + kLineSpacing;
    if (y > viewport()->height()) return {i, lines_[i].text.size()};
  }
  return clamped({lines_.size() - 1, std::numeric_limits<qsizetype>::max()});
}

qsizetype LogView::offsetAt(const QPoint& point) const {
  if (lines_.isEmpty() || !viewport()->rect().contains(point)) return -1;
  return offsetOf(placeAtPoint(point));
}

QRect LogView::characterRect(qsizetype offset) const {
  if (lines_.isEmpty() || offset < 0 || offset > characterCount()) return {};
  const Place place = placeAt(offset);
  const QRectF line = lineRect(place.line);
  if (line.isEmpty()) return {};
  const std::shared_ptr<QTextLayout> layout = layoutOf(place.line);
  const QTextLine row = layout->lineForTextPosition(int(place.column));
  if (!row.isValid()) return line.toRect();
  const qreal x = row.cursorToX(int(place.column));
  const int width = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('x')));
  return QRect(int(x), int(line.top() + row.y()), width, int(std::ceil(row.height())));
}

void LogView::ensureVisible(qsizetype offset) {
  const qsizetype line = placeAt(offset).line;
  const QRectF rect = lineRect(line);
  if (!rect.isEmpty() && rect.bottom() <= viewport()->height()) return;
  scrollTo(line, 0);
}

// --- Scrolling --------------------------------------------------------------------------------

std::pair<qsizetype, qreal> LogView::endPosition() const {
  const qreal height = viewport()->height();
  qreal sum = 0;
  for (qsizetype i = lines_.size() - 1; i >= 0; --i) {
    sum += heightOf(i);
    if (sum >= height) return {i, sum - height};
    sum += kLineSpacing;
  }
  return {0, 0};
}

void LogView::scrollTo(qsizetype top, qreal shift) {
  const auto [endLine, endShift] = endPosition();
  top = std::max<qsizetype>(0, top);
  shift = std::max<qreal>(0, shift);
  if (top > endLine || (top == endLine && shift > endShift)) {
    top = endLine;
    shift = endShift;
  }
  top_ = top;
  shift_ = shift;
  following_ = top == endLine && shift >= endShift - 0.5;
  syncBar();
  viewport()->update();
}

void LogView::scrollToEnd() {
  const auto [line, shift] = endPosition();
  scrollTo(line, shift);
}

void LogView::scrollByPixels(qreal dy) {
  if (lines_.isEmpty()) return;
  qsizetype top = top_;
  qreal shift = shift_ + dy;
  while (shift < 0 && top > 0) {
    --top;
    shift += heightOf(top) + kLineSpacing;
  }
  while (top < lines_.size() - 1 && shift >= heightOf(top) + kLineSpacing) {
    shift -= heightOf(top) + kLineSpacing;
    ++top;
  }
  scrollTo(top, shift);
}

void LogView::stepDown() {
  if (lines_.isEmpty()) return;
  const std::shared_ptr<QTextLayout> layout = layoutOf(top_);
  // The first row of the top line not wholly above the view.
  for (int r = 0; r + 1 < layout->lineCount(); ++r) {
    if (layout->lineAt(r).y() + layout->lineAt(r).height() > shift_ + 0.5) {
      scrollTo(top_, layout->lineAt(r + 1).y());
      return;
    }
  }
  scrollTo(top_ + 1, 0);
}

void LogView::stepUp() {
  if (shift_ > 0.5) {
    const std::shared_ptr<QTextLayout> layout = layoutOf(top_);
    qreal row = 0;
    for (int r = 0; r < layout->lineCount() && layout->lineAt(r).y() < shift_ - 0.5; ++r)
      row = layout->lineAt(r).y();
    scrollTo(top_, row);
    return;
  }
  if (top_ == 0) return;
  const std::shared_ptr<QTextLayout> layout = layoutOf(top_ - 1);
  scrollTo(top_ - 1, layout->lineCount() > 0 ? layout->lineAt(layout->lineCount() - 1).y() : 0);
}

void LogView::syncBar() {
  QScrollBar* bar = verticalScrollBar();
  syncing_ = true;
  const qreal row = fontMetrics().height() + kLineSpacing;
  bar->setRange(0, int(endPosition().first));
  bar->setPageStep(std::max(1, int(viewport()->height() / row)));
  bar->setValue(int(top_));
  syncing_ = false;
}

void LogView::scrollContentsBy(int, int) {
  if (syncing_) return;
  // The bar moved by the user: its bottom is the log's end.
  const int value = verticalScrollBar()->value();
  if (value >= verticalScrollBar()->maximum()) {
    scrollToEnd();
  } else {
    scrollTo(value, 0);
  }
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  forgetLayouts();
  // A view at its end stays there at any size.
  if (following_) {
    scrollToEnd();
  } else {
    scrollTo(top_, shift_);
  }
}

void LogView::wheelEvent(QWheelEvent* event) {
  const qreal row = fontMetrics().height() + kLineSpacing;
  const QPoint pixels = event->pixelDelta();
  const qreal dy = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 120.0 * 3 * row;
  scrollByPixels(dy);
  event->accept();
}

// --- Input ------------------------------------------------------------------------------------

bool LogView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Copying and selecting the log go to the log, not to a shortcut.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void LogView::keyPressEvent(QKeyEvent* event) {
  const qreal row = fontMetrics().height() + kLineSpacing;
  if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event->key() == Qt::Key_Up) {
    stepUp();
  } else if (event->key() == Qt::Key_Down) {
    stepDown();
  } else if (event->key() == Qt::Key_PageUp) {
    scrollByPixels(-std::max<qreal>(row, viewport()->height() - row));
  } else if (event->key() == Qt::Key_PageDown) {
    scrollByPixels(std::max<qreal>(row, viewport()->height() - row));
  } else if (event->key() == Qt::Key_Home) {
    scrollTo(0, 0);
  } else if (event->key() == Qt::Key_End) {
    scrollToEnd();
  } else {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void LogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const Place place = placeAtPoint(event->position().toPoint());
  cursor_ = place;
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = place;
  dragging_ = true;
  viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // Dragging past an edge brings the next lines in.
  const qreal row = fontMetrics().height() + kLineSpacing;
  if (at.y() < 0) scrollByPixels(-row);
  if (at.y() > viewport()->height()) scrollByPixels(row);
  cursor_ = placeAtPoint(at);
  viewport()->update();
}

void LogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (hasSelection() && clipboard->supportsSelection())
    clipboard->setText(selectedText(), QClipboard::Selection);
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || lines_.isEmpty()) return;
  // A double click selects the word under it.
  const Place place = placeAtPoint(event->position().toPoint());
  const QString& text = lines_[place.line].text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
  finder.setPosition(place.column);
  if (!finder.isAtBoundary()) finder.toPreviousBoundary();
  const qsizetype from = std::max<qsizetype>(0, finder.position());
  finder.setPosition(place.column);
  const qsizetype next = finder.toNextBoundary();
  anchor_ = {place.line, from};
  cursor_ = {place.line, next < 0 ? text.size() : next};
  dragging_ = false;
  viewport()->update();
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<LogView> self(this);
  QAction* copying = menu->addAction(L::translate(QStringLiteral("复制")));
  copying->setEnabled(hasSelection());
  connect(copying, &QAction::triggered, this, [self] {
    if (self) self->copy();
  });
  QAction* all = menu->addAction(L::translate(QStringLiteral("全选")));
  all->setEnabled(!lines_.isEmpty());
  connect(all, &QAction::triggered, this, [self] {
    if (self) self->selectAll();
  });
  menu->popup(event->globalPos());
}

void LogView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    forgetLayouts();
    scrollTo(top_, shift_);
  }
  QAbstractScrollArea::changeEvent(event);
}

// --- Painting ---------------------------------------------------------------------------------

void LogView::setPlaceholder(const QString& text) {
  if (text == placeholder_) return;
  const QString before = placeholder_;
  placeholder_ = text;
  viewport()->update();
  // An empty log reads as its placeholder (see LogViewAccessible): a reader
  // learns that the text changed.
  if (Accessibility::listening() && lines_.isEmpty()) {
    QAccessibleTextUpdateEvent event(this, 0, before, text);
    Accessibility::send(event);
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

void LogView::paintEvent(QPaintEvent*) {
  followTheme();
  QPainter painter(viewport());
  const int height = viewport()->height();
  if (lines_.isEmpty()) {
    if (placeholder_.isEmpty()) return;
    const std::unique_ptr<QTextLayout> layout(laidOut(placeholder_, font(), viewport()->width()));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    layout->draw(&painter, QPointF(0, 0));
    return;
  }
  const Place from = std::min(anchor_, cursor_);
  const Place to = std::max(anchor_, cursor_);
  QTextLayout::FormatRange chosen;
  chosen.format.setBackground(palette().color(QPalette::Highlight));
  chosen.format.setForeground(palette().color(QPalette::HighlightedText));
  qreal y = -shift_;
  for (qsizetype i = top_; i < lines_.size() && y < height; ++i) {
    const std::shared_ptr<QTextLayout> layout = layoutOf(i);
    QList<QTextLayout::FormatRange> selections;
    if (from != to && from.line <= i && i <= to.line) {
      chosen.start = i == from.line ? int(from.column) : 0;
      const int end = i == to.line ? int(to.column) : int(lines_[i].text.size());
      chosen.length = end - chosen.start;
      if (chosen.length > 0) selections.append(chosen);
    }
    painter.setPen(colorOf(lines_[i].level));
    layout->draw(&painter, QPointF(0, y), selections);
    y += heightOf(i) + kLineSpacing;
  }
}
