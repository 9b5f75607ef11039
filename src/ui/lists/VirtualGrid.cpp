#include "ui/lists/VirtualGrid.h"

#include "base/Theme.h"
#include "core/OffMain.h"
#include "ui/access/ReaderEvents.h"
#include "ui/layout/LayoutMath.h"
#include "ui/page/TabStops.h"
#include "ui/paint/FocusRing.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Passes of fill, measure and lay out: each pass measures only the cells that
// came into sight in the one before, so few are ever needed.
constexpr int kPasses = 6;
// How many times a cell to bring into sight is scrolled to as the page
// around settles.
constexpr int kRevealTries = 8;
const char* const kTabStop = "virtualGridTabStop";

// The window's own Tab walk must not land in a cell: the cells' widgets are
// reused in any order, and a list is one stop of the walk, whose current
// record the grid leads Tab through itself. The stops of a cell's controls
// keep click focus only, and are marked so that the grid knows them; the
// cell itself is the record, which takes no focus apart from the grid's.
// Every widget of the cell tells the grid of a press (a click anywhere on
// a card makes it current), and a button also of its keys: the grid hears
// them first, so that an arrow moves to the next record, not into the next
// card's button.
void adoptCell(QWidget* cell, QObject* grid) {
  const auto demote = [cell, grid](QWidget* widget) {
    widget->installEventFilter(grid);
    const Qt::FocusPolicy policy = widget->focusPolicy();
    if (widget == cell) {
      if (policy != Qt::NoFocus) widget->setFocusPolicy(Qt::NoFocus);
      return;
    }
    if (!(policy & Qt::TabFocus)) return;
    widget->setProperty(kTabStop, true);
    widget->setFocusPolicy((policy & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
  };
  demote(cell);
  for (QWidget* child : cell->findChildren<QWidget*>()) demote(child);
}

// The first entry of a menu that can be chosen, if any.
QAction* firstEntry(const QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) return action;
  }
  return nullptr;
}

// The menu key, and Shift+F10 as on the desktops where the keyboard has none.
bool opensMenu(const QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  if (event->key() == Qt::Key_Menu) return modifiers == Qt::NoModifier;
  return event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

}  // namespace

// The focus ring of the current cell, inside the cell's edge: it takes no
// clicks, and paints only while the keyboard is in use (a switch to the
// pointer repaints the grid, and with it the mark).
class VirtualGrid::Mark : public QWidget {
 public:
  Mark(double radius, int inset, VirtualGrid* grid)
      : QWidget(grid), grid_(grid), radius_(radius), inset_(inset) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!FocusRing::shows(grid_)) return;
    QPainter p(this);
    FocusRing::draw(p, QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_), radius_);
  }

 private:
  const VirtualGrid* grid_;
  double radius_;
  int inset_;
};

VirtualGrid::VirtualGrid(Shape shape, Cells cells, QWidget* parent)
    : QWidget(parent), shape_(shape), cells_(std::move(cells)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  mark_ = new Mark(shape_.cornerRadius, shape_.markInset, this);
  setFixedHeight(0);
  // A click into a cell's button makes that cell the current one.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now != this && isAncestorOf(now)) {
      for (const Slot& slot : std::as_const(slots_)) {
        if (slot.index >= 0 && slot.widget->isAncestorOf(now)) setCurrentIndex(slot.index);
      }
    }
    placeMark();
  });
}

// A page that goes takes its grid with it in the main thread's turn: the
// grid's lists, a hundred thousand entries each for a long list, are freed
// on the core link's workers.
VirtualGrid::~VirtualGrid() {
  // The cells' widgets are freed after this body, by QWidget's; a focus in
  // one of them moves on then, and the grid has ended by that time.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  releaseOffMain(std::move(keys_));
  releaseOffMain(std::move(indexOf_));
  releaseOffMain(std::move(classOf_));
  releaseOffMain(std::move(cellHeight_));
  releaseOffMain(std::move(rowTop_));
  releaseOffMain(std::move(measured_));
}

// --- Records ---------------------------------------------------------------------------------

void VirtualGrid::setRecords(Records records) {
  const bool samePlaces =
      (records.samePlaces && records.keys.size() == keys_.size()) || records.keys == keys_;
  if (samePlaces && records.changed.isEmpty()) return;
  const std::optional<Anchor> before = shape_.keepPlace ? std::nullopt : anchor();
  const QHash<int, int> classHeights = classHeight_;
  if (const auto places = samePlaces ? updateChanged(records) : std::nullopt) {
    relayOutPlaces(before, *places, classHeights);
    for (const ListKey& key : std::as_const(records.changed))
      Accessibility::recordRenamed(this, indexOf(key));
    return;
  }
  // The keys that go may be the last holders of thousands of them.
  releaseOffMain(std::exchange(keys_, std::move(records.keys)));
  const qsizetype n = keys_.size();
  if (records.index.size() == n) {
    releaseOffMain(std::exchange(indexOf_, std::move(records.index)));
  } else {
    releaseOffMain(std::exchange(indexOf_, {}));
    indexOf_.reserve(n);
    for (qsizetype i = 0; i < n; ++i) indexOf_.insert(keys_.at(i), i);
  }
  // Before the current cell moves: a reader that hears of it asks afresh.
  Accessibility::recordsReset(this);

  QHash<int, qsizetype> samples;
  if (records.classes.size() == n) {
    releaseOffMain(std::exchange(classOf_, std::move(records.classes)));
    samples = std::move(records.samples);
  } else {
    classOf_.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
      const HeightClass c = cells_.heightClass ? cells_.heightClass(i) : HeightClass{};
      classOf_[i] = c;
      if (!samples.contains(c.id)) samples.insert(c.id, i);
    }
  }
  // A class whose sample is another record, or a changed one, is measured again.
  for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
    const ListKey& key = keys_.at(it.value());
    const auto before = sampleKeys_.constFind(it.key());
    if (before == sampleKeys_.cend() || before.value() != key || records.changed.contains(key))
      classHeight_.remove(it.key());
  }
  classSample_ = std::move(samples);
  sampleKeys_.clear();
  for (auto it = classSample_.cbegin(); it != classSample_.cend(); ++it)
    sampleKeys_.insert(it.key(), keys_.at(it.value()));

  for (const ListKey& key : std::as_const(records.changed)) measured_.remove(key);
  for (auto it = measured_.begin(); it != measured_.end();) {
    it = indexOf_.contains(it.key()) ? std::next(it) : measured_.erase(it);
  }

  for (Slot& slot : slots_) {
    if (slot.index < 0) continue;
    if (shape_.keepPlace) {
      // The widget stays at its place and shows the record that comes there.
      if (slot.index >= n) {
        slot = Slot{slot.widget};
        continue;
      }
      const ListKey& key = keys_.at(slot.index);
      if (key != slot.key || records.changed.contains(key)) slot.dirty = true;
      slot.key = key;
      continue;
    }
    const qsizetype index = indexOf(slot.key);
    if (index < 0) {
      slot = Slot{slot.widget};
      continue;
    }
    slot.index = index;
    if (records.changed.contains(slot.key)) slot.dirty = true;
  }
  slotOf_.clear();
  for (int s = 0; s < slots_.size(); ++s) {
    if (slots_[s].index >= 0) slotOf_.insert(slots_[s].key, s);
  }
  closeMovedMenu();

  // Tab reaches the grid, and so does a click on a cell, on its record.
  setFocusPolicy(n > 0 ? Qt::StrongFocus : Qt::NoFocus);
  qsizetype current = -1;
  if (n > 0 && !currentKey_.isNull()) {
    current = shape_.keepPlace ? -1 : indexOf(currentKey_);
    if (current < 0) current = std::min(currentIndex_, n - 1);
  }
  setCurrentIndex(current);
  keepFocusFromFreedCells();
  relayOut(before);
}

// A cell about to hide with the focus in it (its record went) would have Qt
// pass the focus on to whatever follows the grid: the grid keeps it, on the
// record that came to the place. An emptied grid hands it on as Tab would.
void VirtualGrid::keepFocusFromFreedCells() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == this || !isAncestorOf(focus)) return;
  for (const Slot& slot : std::as_const(slots_)) {
    if (slot.index >= 0 || !slot.widget->isAncestorOf(focus)) continue;
    if (keys_.isEmpty()) {
      leave(true);
    } else {
      setFocus(Qt::OtherFocusReason);
    }
    return;
  }
}

// Every record at its place: only the changed records' cells are measured
// and filled again, as long as each stays in its height class. A changed
// record under a new key takes over what its place had under the old one:
// its cell, the current cell, its class's sample.
std::optional<QList<qsizetype>> VirtualGrid::updateChanged(Records& records) {
  // Keys handed over as they were, or found equal: nothing is renamed.
  const bool renamed = records.samePlaces && records.keys.constData() != keys_.constData();
  if (renamed && records.index.size() != records.keys.size()) return std::nullopt;
  QList<std::pair<qsizetype, HeightClass>> classes;
  classes.reserve(records.changed.size());
  for (const ListKey& key : std::as_const(records.changed)) {
    const qsizetype index = renamed ? records.index.value(key, -1) : indexOf(key);
    if (index < 0 || index >= keys_.size() || (renamed && records.keys[index] != key))
      return std::nullopt;
    const HeightClass c = cells_.heightClass ? cells_.heightClass(index) : HeightClass{};
    if (!(c == classOf_[index])) return std::nullopt;
    classes.append({index, c});
  }
  QList<qsizetype> places;
  places.reserve(classes.size());
  QList<std::pair<int, ListKey>> moved;
  for (const auto& [index, c] : std::as_const(classes)) {
    places.append(index);
    const ListKey& was = keys_.at(index);
    const ListKey& key = renamed ? records.keys[index] : was;
    if (classSample_.value(c.id, -1) == index) {
      classHeight_.remove(c.id);
      sampleKeys_.insert(c.id, key);
    }
    measured_.remove(was);
    if (index == currentIndex_) currentKey_ = key;
    const int s = slotOf_.value(was, -1);
    if (s < 0) continue;
    slotOf_.remove(was);
    slots_[s].key = key;
    slots_[s].dirty = true;
    moved.append({s, key});
  }
  for (const auto& [s, key] : std::as_const(moved)) slotOf_.insert(key, s);
  if (renamed) {
    // The keys that go may be the last holders of thousands of them.
    releaseOffMain(std::exchange(keys_, std::move(records.keys)));
    releaseOffMain(std::exchange(indexOf_, std::move(records.index)));
    closeMovedMenu();
  }
  return places;
}

void VirtualGrid::relayOut(const std::optional<Anchor>& before) {
  if (measuredWidth_ >= 0) {
    measureClasses();
    rebuildHeights();
    layRows();
    restore(before);
  }
  placeCells();
}

void VirtualGrid::relayOutPlaces(const std::optional<Anchor>& before,
                                 const QList<qsizetype>& places,
                                 const QHash<int, int>& classHeights) {
  if (measuredWidth_ < 0) {
    placeCells();
    return;
  }
  measureClasses();
  // A class whose sample changed may have taken another height: every cell
  // of it is estimated again. Otherwise only the changed cells are.
  if (classHeight_ != classHeights || cellHeight_.size() != keys_.size()) {
    relayOut(before);
    return;
  }
  for (const qsizetype i : places)
    cellHeight_[i] = heightOf(i, classHeight_.value(classOf_[i].id, 0));
  layRows();
  restore(before);
  placeCells();
}

void VirtualGrid::refill() {
  for (Slot& slot : slots_) {
    if (slot.index >= 0) slot.dirty = true;
  }
  placeCells();
}

QList<QWidget*> VirtualGrid::shownCells() const {
  QList<QWidget*> cells;
  for (const qsizetype index : shownIndexes()) cells.append(cellAt(index));
  return cells;
}

QList<qsizetype> VirtualGrid::shownIndexes() const {
  QList<qsizetype> indexes;
  for (const Slot& slot : slots_) {
    if (slot.index >= 0) indexes.append(slot.index);
  }
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

QWidget* VirtualGrid::cellAt(qsizetype index) const {
  if (index < 0 || index >= keys_.size()) return nullptr;
  const int slot = slotOf_.value(keys_[index], -1);
  return slot >= 0 ? slots_[slot].widget : nullptr;
}

// --- Geometry --------------------------------------------------------------------------------

QSize VirtualGrid::sizeHint() const {
  const int columns = std::max(1, shape_.columns);
  return {int(std::lround(columns * shape_.minCellWidth + (columns - 1) * shape_.columnSpacing)),
          height()};
}

QSize VirtualGrid::minimumSizeHint() const {
  return {0, height()};
}

QRect VirtualGrid::cellRect(qsizetype index) const {
  if (index < 0 || index >= keys_.size() || rowTop_.isEmpty()) return {};
  const qsizetype row = index / columns_;
  const double x = double(index % columns_) * (cellWidth_ + shape_.columnSpacing);
  // Round the edges, not the widths, so that neighbours keep exact gaps.
  const int left = int(std::lround(x));
  const int right = int(std::lround(x + cellWidth_));
  const int h = shape_.uniformRows ? rowHeight(row) : cellHeight_[index];
  return {left, rowTop_[row], right - left, h};
}

QRect VirtualGrid::seenRect() const {
  QRect seen = rect();
  for (const QWidget* above = parentWidget(); above; above = above->parentWidget()) {
    seen &= QRect(mapFrom(above, QPoint(0, 0)), above->size());
    if (above->isWindow()) break;
  }
  return seen;
}

void VirtualGrid::followWidth() {
  if (width() == measuredWidth_) return;
  measuredWidth_ = width();
  const LayoutMath::Grid grid{shape_.minCellWidth, shape_.maxColumns, shape_.columnSpacing};
  columns_ = shape_.columns > 0 ? shape_.columns : LayoutMath::gridColumns(grid, measuredWidth_);
  const double cell =
      std::max(0.0, (measuredWidth_ - (columns_ - 1) * shape_.columnSpacing) / columns_);
  if (std::lround(cell) != std::lround(cellWidth_)) {
    measured_.clear();
    classHeight_.clear();
  }
  cellWidth_ = cell;
  measureClasses();
  rebuildHeights();
  layRows();
}

void VirtualGrid::measureClasses() {
  if (cellWidth_ <= 0) return;
  for (auto it = classSample_.cbegin(); it != classSample_.cend(); ++it) {
    if (classHeight_.contains(it.key())) continue;
    if (!measurer_) {
      measurer_ = cells_.make();
      measurer_->setParent(this);
      measurer_->hide();
      adoptCell(measurer_, this);
    }
    cells_.fill(measurer_, it.value());
    classHeight_.insert(it.key(), measure(measurer_));
  }
}

int VirtualGrid::measure(QWidget* cell) const {
  const int width = int(std::lround(cellWidth_));
  // A cell just filled may have changed what an inner layout holds (a taller
  // button); a hidden measurer's layouts wait for a show to take that in, and
  // a cell in sight's wait for the next turn, so they are brought up to date
  // first. A child widget with a layout of its own (a card's summary button
  // around a wrapped subject) tells its parent's layout of a new height only
  // when its own layout is activated, so they are activated from the deepest
  // up: findChildren lists a parent before its children.
  const QList<QWidget*> inner = cell->findChildren<QWidget*>();
  for (auto it = inner.crbegin(); it != inner.crend(); ++it) {
    if (QLayout* layout = (*it)->layout()) layout->activate();
  }
  if (QLayout* layout = cell->layout()) layout->activate();
  int h = cell->hasHeightForWidth() ? cell->heightForWidth(width) : -1;
  if (h < 0) h = std::max(cell->sizeHint().height(), cell->minimumSizeHint().height());
  return std::clamp(h, cell->minimumHeight(), cell->maximumHeight());
}

// A cell's height: its class's estimate, or what the cell measured when its
// class is no exact one.
int VirtualGrid::heightOf(qsizetype i, int estimate) const {
  if (classOf_[i].exact || measured_.isEmpty()) return estimate;
  return measured_.value(keys_[i], estimate);
}

void VirtualGrid::rebuildHeights() {
  const qsizetype n = keys_.size();
  cellHeight_.resize(n);
  // Records come in runs of one class, and few are measured one by one: a
  // reload of ten thousand rows looks up a class's height once a run.
  std::optional<int> run;
  int estimate = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const HeightClass c = classOf_[i];
    if (run != c.id) {
      run = c.id;
      estimate = classHeight_.value(c.id, 0);
    }
    cellHeight_[i] = heightOf(i, estimate);
  }
}

void VirtualGrid::layRows() {
  const qsizetype n = keys_.size();
  const qsizetype rows = (n + columns_ - 1) / columns_;
  const int uniform =
      shape_.uniformRows && n > 0 ? *std::max_element(cellHeight_.cbegin(), cellHeight_.cend()) : 0;
  rowTop_.resize(rows + 1);
  qint64 top = 0;
  for (qsizetype row = 0; row < rows; ++row) {
    rowTop_[row] = int(std::min<qint64>(top, QWIDGETSIZE_MAX));
    int h = uniform;
    if (!shape_.uniformRows) {
      const qsizetype end = std::min(n, (row + 1) * columns_);
      for (qsizetype i = row * columns_; i < end; ++i) h = std::max(h, cellHeight_[i]);
    }
    top += h + shape_.rowSpacing;
  }
  rowTop_[rows] = int(std::min<qint64>(top, QWIDGETSIZE_MAX));
  const int total = int(std::min<qint64>(rows > 0 ? top - shape_.rowSpacing : 0, QWIDGETSIZE_MAX));
  if (total != total_) {
    // The bound on the far side first: a layout that reads the grid between
    // the two must never see a least height above the greatest.
    if (total > total_) {
      setMaximumHeight(total);
      setMinimumHeight(total);
    } else {
      setMinimumHeight(total);
      setMaximumHeight(total);
    }
    total_ = total;
  }
  if (shape_.dividers) update();
}

int VirtualGrid::rowOf(int y) const {
  const qsizetype rows = rowTop_.size() - 1;
  if (rows <= 0) return 0;
  const auto after = std::upper_bound(rowTop_.cbegin(), rowTop_.cbegin() + rows, y);
  return int(std::clamp<qsizetype>(after - rowTop_.cbegin() - 1, 0, rows - 1));
}

int VirtualGrid::rowHeight(qsizetype row) const {
  return rowTop_[row + 1] - rowTop_[row] - shape_.rowSpacing;
}

// --- Scrolling -------------------------------------------------------------------------------

void VirtualGrid::watchScrollArea() {
  for (const QPointer<QObject>& above : std::as_const(ancestors_)) {
    if (above) above->removeEventFilter(this);
  }
  ancestors_.clear();
  QScrollArea* area = nullptr;
  for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
    above->installEventFilter(this);
    ancestors_.append(above);
    auto* around = qobject_cast<QScrollArea*>(above->parentWidget());
    if (!area && around && around->viewport() == above) area = around;
    if (above->isWindow()) break;
  }
  if (area == area_) return;
  if (bar_) disconnect(bar_, nullptr, this, nullptr);
  area_ = area;
  bar_ = area ? area->verticalScrollBar() : nullptr;
  if (!bar_) return;
  QScrollBar* bar = bar_;
  connect(bar, &QScrollBar::valueChanged, this, [this] { placeCells(); });
  connect(bar, &QScrollBar::actionTriggered, this, [this] {
    pendingScroll_ = 0;
    revealTries_ = 0;
  });
  // A correction that the old range could not take yet.
  connect(bar, &QScrollBar::rangeChanged, this, [this] {
    if (pendingScroll_ != 0) scrollBy(0);
    scheduleReveal();
  });
}

std::optional<VirtualGrid::Anchor> VirtualGrid::anchor() const {
  if (!area_ || keys_.isEmpty() || rowTop_.size() < 2) return std::nullopt;
  const QRect seen = seenRect();
  if (seen.isEmpty() || seen.top() <= 0) return std::nullopt;
  const int row = rowOf(seen.top());
  const qsizetype index = qsizetype(row) * columns_;
  if (index >= keys_.size()) return std::nullopt;
  return Anchor{keys_[index], rowTop_[row] - seen.top()};
}

void VirtualGrid::restore(const std::optional<Anchor>& anchor) {
  if (!anchor) return;
  const qsizetype index = indexOf(anchor->key);
  if (index < 0) return;
  const int top = rowTop_[index / columns_];
  scrollBy(top - anchor->offset - seenRect().top());
}

void VirtualGrid::scrollBy(int delta) {
  QScrollBar* bar = bar_;
  if (!bar) return;
  // The user's hand on the slider wins.
  if (bar->isSliderDown()) {
    pendingScroll_ = 0;
    return;
  }
  const int wanted = bar->value() + delta + pendingScroll_;
  bar->setValue(wanted);
  pendingScroll_ = wanted - bar->value();
}

// A page built just now settles over a few turns (its layouts, then the
// grid's own height): the grid scrolls again each time something changed,
// until the cell is in sight, the user scrolls or moves, or it gives up.
void VirtualGrid::revealCurrent() {
  revealTries_ = kRevealTries;
  scheduleReveal();
}

void VirtualGrid::scheduleReveal() {
  if (revealTries_ <= 0 || revealScheduled_) return;
  revealScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    revealScheduled_ = false;
    tryReveal();
  });
}

void VirtualGrid::tryReveal() {
  if (revealTries_ <= 0 || currentIndex_ < 0 || !isVisible() || width() <= 0) return;
  --revealTries_;
  scrollToIndex(currentIndex_);
  const QRect cell = cellRect(currentIndex_);
  const QRect seen = seenRect();
  if (seen.contains(cell) || (cell.height() >= seen.height() && seen.intersects(cell)))
    revealTries_ = 0;
}

void VirtualGrid::scrollToIndex(qsizetype index) {
  if (!area_ || !area_->widget() || index < 0 || index >= keys_.size()) return;
  for (int round = 0; round < 2; ++round) {
    const QRect cell = cellRect(index);
    const QPoint centre = mapTo(area_->widget(), cell.center());
    area_->ensureVisible(centre.x(), centre.y(), 0, cell.height() / 2 + 1);
    // Coming into sight measures the cell; its height may differ from the estimate.
    placeCells();
  }
}

// --- Placing ---------------------------------------------------------------------------------

void VirtualGrid::placeCells() {
  // Until the grid has a width, no height is known and nothing is in sight.
  if (!isVisible() || width() <= 0 || !cells_.make || !cells_.fill) return;
  if (placing_) {
    again_ = true;
    return;
  }
  QScopedValueRollback<bool> placing(placing_, true);
  if (width() != measuredWidth_) {
    // A new width lays every row out again; the record at the top stays there.
    const std::optional<Anchor> before = anchor();
    followWidth();
    restore(before);
  }
  const qsizetype n = keys_.size();
  for (int pass = 0; pass < kPasses; ++pass) {
    again_ = false;
    const QRect seen = seenRect();
    qsizetype first = 0, last = -1;
    if (!seen.isEmpty() && n > 0) {
      const qsizetype rows = rowTop_.size() - 1;
      const qsizetype firstRow = std::max(0, rowOf(seen.top()) - 1);
      const qsizetype lastRow = std::min<qsizetype>(rows - 1, rowOf(seen.bottom()) + 1);
      first = firstRow * columns_;
      last = std::min(n - 1, (lastRow + 1) * columns_ - 1);
    }
    const std::optional<Anchor> before = anchor();
    if (bindRange(first, last)) {
      layRows();
      restore(before);
      again_ = true;
    }
    if (!again_) break;
  }
  for (Slot& slot : slots_) {
    if (slot.index < 0) {
      if (!slot.widget->isHidden()) slot.widget->hide();
      continue;
    }
    const QRect r = cellRect(slot.index);
    if (slot.widget->geometry() != r) slot.widget->setGeometry(r);
    if (slot.widget->isHidden()) showCell(slot.widget);
  }
  placeMark();
  leaveCellsOffPointer();
  scheduleReveal();
}

// Qt asks a widget it shows to be painted one turn later, and each of its
// children too: a frame painted in between draws the cells once for that
// turn and again for the next. Taken in now, the requests join the update
// already on its way, and the cells are drawn once.
void VirtualGrid::showCell(QWidget* cell) {
  cell->show();
  QCoreApplication::sendPostedEvents(cell, QEvent::UpdateLater);
  for (QWidget* child : cell->findChildren<QWidget*>())
    QCoreApplication::sendPostedEvents(child, QEvent::UpdateLater);
}

void VirtualGrid::leaveCellsOffPointer() {
  std::optional<QPoint> pointer;  // asked of the window system only when needed
  const auto off = [&pointer](QWidget* widget) {
    return widget->testAttribute(Qt::WA_UnderMouse) &&
           !widget->rect().contains(widget->mapFromGlobal(*pointer));
  };
  for (const Slot& slot : std::as_const(slots_)) {
    if (!slot.widget->testAttribute(Qt::WA_UnderMouse)) continue;
    if (!pointer) pointer = QCursor::pos();
    QList<QWidget*> left = slot.widget->findChildren<QWidget*>();
    left.prepend(slot.widget);
    left.removeIf([&off](QWidget* widget) { return !off(widget); });
    // The innermost first, as Qt sends them.
    for (auto it = left.crbegin(); it != left.crend(); ++it) {
      (*it)->setAttribute(Qt::WA_UnderMouse, false);
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(*it, &leave);
    }
  }
}

void VirtualGrid::noteMenu(QObject* cell) {
  for (const Slot& slot : std::as_const(slots_)) {
    if (slot.widget != cell || slot.index < 0) continue;
    menuKey_ = slot.key;
    menuIndex_ = slot.index;
    // The cell opens its menu while it handles the event.
    QTimer::singleShot(0, this, [this] { menu_ = QApplication::activePopupWidget(); });
    return;
  }
}

void VirtualGrid::closeMovedMenu() {
  // A grid that keeps places shows another record under the menu when its
  // record moves, as much as one whose cells follow their records.
  if (!menu_ || !menu_->isVisible() || indexOf(menuKey_) == menuIndex_) return;
  menu_->close();
  menu_ = nullptr;
}

bool VirtualGrid::bindRange(qsizetype first, qsizetype last) {
  const qsizetype pinned = pinnedIndex();
  for (Slot& slot : slots_) {
    if (slot.index < 0 || (slot.index >= first && slot.index <= last) || slot.index == pinned)
      continue;
    slotOf_.remove(slot.key);
    slot = Slot{slot.widget};
  }
  bool resized = false;
  for (qsizetype i = first; i <= last; ++i) {
    const ListKey& key = keys_.at(i);
    int s = slotOf_.value(key, -1);
    if (s < 0) {
      s = takeSlot();
      slots_[s].index = i;
      slots_[s].key = key;
      slots_[s].dirty = true;
      slotOf_.insert(key, s);
    }
    if (slots_[s].dirty) fillSlot(slots_[s]);
    if (classOf_[i].exact || measured_.contains(key)) continue;
    const int h = measure(slots_[s].widget);
    measured_.insert(key, h);
    if (h != cellHeight_[i]) {
      cellHeight_[i] = h;
      resized = true;
    }
  }
  return resized;
}

int VirtualGrid::takeSlot() {
  for (int s = 0; s < slots_.size(); ++s) {
    if (slots_[s].index < 0) return s;
  }
  QWidget* cell = cells_.make();
  cell->setParent(this);
  cell->hide();
  adoptCell(cell, this);
  slots_.append(Slot{cell});
  mark_->raise();
  return int(slots_.size() - 1);
}

void VirtualGrid::fillSlot(Slot& slot) {
  cells_.fill(slot.widget, slot.index);
  adoptCell(slot.widget, this);
  slot.dirty = false;
}

// The cell that holds the focus keeps its widget while it is out of sight.
qsizetype VirtualGrid::pinnedIndex() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) return -1;
  for (const Slot& slot : slots_) {
    if (slot.index >= 0 && (slot.widget == focus || slot.widget->isAncestorOf(focus)))
      return slot.index;
  }
  return -1;
}

// --- Current cell and keyboard ---------------------------------------------------------------

void VirtualGrid::setCurrentIndex(qsizetype index) {
  if (index < -1 || index >= keys_.size()) return;
  const ListKey key = index >= 0 ? keys_.at(index) : ListKey();
  const bool moved = index != currentIndex_;
  // Records that came or went before it move the current record, which a
  // reader has heard of already.
  const bool another = key != currentKey_;
  currentIndex_ = index;
  currentKey_ = key;
  placeMark();
  if (!moved && !another) return;
  if (another && !enteringFocus_) Accessibility::recordFocused(this, index);
  if (moved) emit currentChanged(index);
}

bool VirtualGrid::ringAt(qsizetype index) const {
  const QWidget* cell = cellAt(index);
  return cell && index == currentIndex_ && FocusRing::shows(this) && mark_->isVisibleTo(this) &&
         mark_->geometry() == cell->geometry();
}

void VirtualGrid::placeMark() {
  QWidget* cell = hasFocus() ? cellAt(currentIndex_) : nullptr;
  if (!cell) {
    mark_->hide();
    return;
  }
  mark_->setGeometry(cell->geometry());
  mark_->raise();
  mark_->show();
  mark_->update();
}

void VirtualGrid::moveCurrent(qsizetype index) {
  if (keys_.isEmpty()) return;
  index = std::clamp<qsizetype>(index, 0, keys_.size() - 1);
  setCurrentIndex(index);
  // Scrolling places the cells and the mark with them.
  scrollToIndex(index);
}

void VirtualGrid::activateCurrent() {
  if (currentIndex_ >= 0 && cells_.activate) cells_.activate(currentIndex_);
}

void VirtualGrid::keyPressEvent(QKeyEvent* event) {
  revealTries_ = 0;
  const qsizetype n = keys_.size();
  if (n > 0 && opensMenu(event)) {
    openCurrentMenu();
    return;
  }
  if (n == 0 ||
      event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const qsizetype at = currentIndex_ < 0 ? 0 : currentIndex_;
  qsizetype to = at;
  const int page = std::max(1, seenRect().height());
  switch (event->key()) {
    case Qt::Key_Up:
      to = at - columns_;
      break;
    case Qt::Key_Down:
      to = at + columns_;
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (columns_ < 2) {
        QWidget::keyPressEvent(event);
        return;
      }
      to = at + (event->key() == Qt::Key_Left ? -1 : 1);
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = n - 1;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int y = cellRect(at).top() + (event->key() == Qt::Key_PageUp ? -page : page);
      to = qsizetype(rowOf(std::max(0, y))) * columns_ + at % columns_;
      break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A button of a cell takes these keys itself.
      if (!hasFocus()) {
        QWidget::keyPressEvent(event);
        return;
      }
      activateCurrent();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  if (currentIndex_ < 0) to = 0;
  // From a button of a cell, the arrows bring the keyboard back to the grid.
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  moveCurrent(to);
}

bool VirtualGrid::movesRecord(const QKeyEvent* event) const {
  if (event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return false;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      return columns_ > 1;
    default:
      return false;
  }
}

void VirtualGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The record's focus event follows the grid's own, below.
  QScopedValueRollback<bool> entering(enteringFocus_, true);
  if (currentIndex_ < 0 && !keys_.isEmpty()) setCurrentIndex(startIndex());
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
    scrollToIndex(currentIndex_);
  placeMark();
  // After the grid's own focus event, which Qt sends once this returns.
  if (Accessibility::listening()) {
    QMetaObject::invokeMethod(
        this, [this] { Accessibility::recordFocused(this, currentIndex_); }, Qt::QueuedConnection);
  }
}

// Where the keyboard starts: on the chosen cell when it is in sight, else on
// the first cell in sight. Finding the chosen one elsewhere would mean asking
// every record.
qsizetype VirtualGrid::startIndex() const {
  const QRect seen = seenRect();
  if (seen.isEmpty() || rowTop_.size() < 2) return 0;
  const qsizetype n = keys_.size();
  const qsizetype first = std::min<qsizetype>(qsizetype(rowOf(seen.top())) * columns_, n - 1);
  const qsizetype last =
      std::min<qsizetype>((qsizetype(rowOf(seen.bottom())) + 1) * columns_, n) - 1;
  if (cells_.chosen) {
    for (qsizetype i = first; i <= last; ++i) {
      if (cellRect(i).intersects(seen) && cells_.chosen(i)) return i;
    }
  }
  return first;
}

void VirtualGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  placeMark();
}

void VirtualGrid::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Keyboard || forwarding_) {
    event->ignore();
    return;
  }
  openCurrentMenu();
}

// The window system turns the menu key into a menu event of its own as well
// as the key: whichever comes first opens the menu, and the other finds it open.
void VirtualGrid::openCurrentMenu() {
  QWidget* cell = cellAt(currentIndex_);
  if (!cell || QApplication::activePopupWidget()) return;
  // The cell's own menu, opened over its middle.
  scrollToIndex(currentIndex_);
  const QPoint middle = cell->rect().center();
  QContextMenuEvent forwarded(QContextMenuEvent::Keyboard, middle, cell->mapToGlobal(middle));
  {
    QScopedValueRollback<bool> forwarding(forwarding_, true);
    QCoreApplication::sendEvent(cell, &forwarded);
  }
  // Opened from the keyboard, a menu starts on its first entry: the keys go
  // on from there, and a screen reader, which hears nothing of a menu that
  // merely appears, reads the entry.
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
    menu->setActiveAction(firstEntry(menu));
}

QList<QWidget*> VirtualGrid::tabStops(QWidget* cell) const {
  QList<QWidget*> stops;
  if (!cell) return stops;
  for (QWidget* child : cell->findChildren<QWidget*>()) {
    if (child->property(kTabStop).toBool() && child->focusPolicy() != Qt::NoFocus &&
        child->isEnabled() && child->isVisibleTo(cell))
      stops.append(child);
  }
  return stops;
}

qsizetype VirtualGrid::indexOfCellHolding(const QObject* object) const {
  if (!object || !object->isWidgetType()) return -1;
  const auto* widget = static_cast<const QWidget*>(object);
  while (widget && widget->parentWidget() != this) {
    if (widget->isWindow()) return -1;
    widget = widget->parentWidget();
  }
  return widget ? recordOfWidget(widget) : -1;
}

bool VirtualGrid::focusFirstStop(qsizetype index) {
  if (index < 0 || index >= keys_.size()) return false;
  scrollToIndex(index);
  const QList<QWidget*> stops = tabStops(cellAt(index));
  if (stops.isEmpty()) return false;
  setCurrentIndex(index);
  stops.first()->setFocus(Qt::TabFocusReason);
  return true;
}

// Out of the grid, from the grid's own place, in the order of the view that
// holds it: a page's reading order (TabStops), else the window's chain;
// inside a dialog that keeps Tab in a ring, round the ring's end.
bool VirtualGrid::leave(bool next) {
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  const QWidget* ring = TabStops::ringOf(this);
  if (QWidget* root = TabStops::orderedRoot(this); root && (!ring || ring->isAncestorOf(root))) {
    QWidget* to = TabStops::step(root, this, next);
    if (to && to != this) to->setFocus(reason);
    return to != nullptr;
  }
  for (QWidget* widget = next ? nextInFocusChain() : previousInFocusChain();
       widget && widget != this;
       widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
    if (isAncestorOf(widget) || widget->window() != window()) continue;
    if (ring && !ring->isAncestorOf(widget)) continue;
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled())
      continue;
    widget->setFocus(reason);
    return true;
  }
  return false;
}

// The grid is one stop, on its current record; Tab goes on into the
// buttons of that record's cell and then out of the grid, and Shift+Tab
// back the same way. Another record is reached by the arrows, not by Tab.
bool VirtualGrid::focusNextPrevChild(bool next) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !(focus == this || isAncestorOf(focus))) return QWidget::focusNextPrevChild(next);
  if (focus == this) {
    if (next && focusFirstStop(currentIndex_)) return true;
    return leave(next) || QWidget::focusNextPrevChild(next);
  }
  const qsizetype index = indexOfCellHolding(focus);
  if (index < 0) return leave(next) || QWidget::focusNextPrevChild(next);
  const QList<QWidget*> stops = tabStops(cellAt(index));
  qsizetype at = stops.indexOf(focus);
  for (qsizetype k = 0; at < 0 && k < stops.size(); ++k) {
    if (stops[k]->isAncestorOf(focus)) at = k;
  }
  if (next) {
    if (at + 1 < stops.size()) {
      stops[at + 1]->setFocus(Qt::TabFocusReason);
      return true;
    }
    return leave(true) || QWidget::focusNextPrevChild(true);
  }
  if (at > 0) {
    stops[at - 1]->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  // Before the first stop of the cell comes its record, the grid's own stop.
  setCurrentIndex(index);
  setFocus(Qt::BacktabFocusReason);
  return true;
}

// --- Screen reader ---------------------------------------------------------------------------

AccessibleRecords::Spoken VirtualGrid::spokenRecord(qsizetype index) const {
  if (index < 0 || index >= keys_.size()) return {};
  Spoken spoken = cells_.spoken ? cells_.spoken(index) : Spoken{};
  if (cells_.chosen && !spoken.checked) {
    const bool chosen = cells_.chosen(index);
    spoken.checked = chosen;
    spoken.selected = spoken.selected || chosen;
  }
  return spoken;
}

qsizetype VirtualGrid::recordAt(const QPoint& point) const {
  if (keys_.isEmpty() || rowTop_.size() < 2 || point.y() < 0 || point.y() >= total_) return -1;
  const double pitch = cellWidth_ + shape_.columnSpacing;
  const int column = pitch > 0 ? std::clamp(int(point.x() / pitch), 0, columns_ - 1) : 0;
  const qsizetype index = qsizetype(rowOf(point.y())) * columns_ + column;
  return index < keys_.size() && cellRect(index).contains(point) ? index : -1;
}

// Asked only by a reader that wants the selection; a grid whose chosen
// record is known by key answers without the walk (NodeGrid).
QList<qsizetype> VirtualGrid::selectedRecords() const {
  QList<qsizetype> selected;
  if (!cells_.chosen) return selected;
  for (qsizetype i = 0; i < keys_.size(); ++i) {
    if (cells_.chosen(i)) selected.append(i);
  }
  return selected;
}

qsizetype VirtualGrid::recordOfWidget(const QWidget* widget) const {
  for (const Slot& slot : slots_) {
    if (slot.index >= 0 && slot.widget == widget) return slot.index;
  }
  return -1;
}

QStringList VirtualGrid::recordActions(qsizetype) const {
  QStringList actions;
  if (cells_.activate) actions.append(QAccessibleActionInterface::pressAction());
  actions.append(QAccessibleActionInterface::setFocusAction());
  return actions;
}

void VirtualGrid::doRecordAction(qsizetype index, const QString& action) {
  if (index < 0 || index >= keys_.size()) return;
  if (action == QAccessibleActionInterface::setFocusAction()) {
    setFocus(Qt::OtherFocusReason);
    moveCurrent(index);
  } else if (action == QAccessibleActionInterface::pressAction() && cells_.activate) {
    setCurrentIndex(index);
    cells_.activate(index);
  }
}

// --- Events ----------------------------------------------------------------------------------

bool VirtualGrid::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) watchScrollArea();
  return QWidget::event(event);
}

bool VirtualGrid::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress && qobject_cast<QAbstractButton*>(watched) &&
      movesRecord(static_cast<QKeyEvent*>(event))) {
    // A cell's button: the arrow moves to another record.
    event->accept();
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return event->isAccepted();
  }
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    // Before the press does what it does there (opens the record, its menu):
    // the record it acts on is the one the keyboard goes on from.
    if (const qsizetype index = indexOfCellHolding(watched); index >= 0) setCurrentIndex(index);
  }
  // Only compared, never used: the widget may be on its way out.
  if (type == QEvent::ContextMenu) noteMenu(watched);
  if ((type == QEvent::Resize || type == QEvent::Move) && watched->isWidgetType()) {
    for (const QPointer<QObject>& above : std::as_const(ancestors_)) {
      if (above.data() == watched) {
        placeCells();
        break;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void VirtualGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCells();
}

void VirtualGrid::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  placeCells();
}

void VirtualGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchScrollArea();
  placeCells();
}

void VirtualGrid::paintEvent(QPaintEvent* event) {
  if (!shape_.dividers || shape_.rowSpacing <= 0 || rowTop_.size() < 3) return;
  QPainter p(this);
  const QRect exposed = event->rect();
  const int first = rowOf(exposed.top());
  const int last = std::min<int>(rowOf(exposed.bottom()) + 1, int(rowTop_.size()) - 2);
  for (int row = std::max(1, first); row <= last; ++row) {
    p.fillRect(QRect(0, rowTop_[row] - shape_.rowSpacing, width(), shape_.rowSpacing),
               Theme::border());
  }
}
