#pragma once

#include "ui/access/RecordList.h"
#include "ui/lists/ListKey.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QScrollArea;
class QScrollBar;

// A list or grid of cards that the core can make long (orders, tickets,
// notices, rules, commission entries, messages, the nodes of the home
// screen), inside the scroll area of its page or dialog. The grid is as tall
// as all its cells, but holds widgets only for the cells in sight, one row
// more above and below; a cell that comes into sight takes a widget that left
// it and is filled in place. Pages use it through VirtualGridOf, which types
// the cells and keeps the records.
//
// Records are known by key. A cell keeps its widget while it stays in sight,
// so a reload keeps the pointer's hover, a text selection and the focus; a
// reload that changes nothing costs a comparison and repaints nothing; the
// cell at the top of the view stays where it was when records come or go
// above it, and the current cell follows its key. A grid whose order is the
// core's to change as a whole (the nodes) keeps its view and current cell at
// their place instead.
//
// Heights: the page sorts its cells into classes. The cells of an exact class
// are equally tall at every width (a row of fixed lines), so one of them is
// measured per width. The cells of an inexact class look alike (a subject of
// one or two lines); one of them gives the estimate of the rest, and each is
// measured when it comes into sight.
//
// Keyboard: the grid is one stop of the Tab chain with a current cell, which
// wears the focus ring while the keyboard is in use (docs/focus.md, "Lists").
// Tab enters the grid on its current record, from either side. The arrows,
// Page Up/Down, Home and End move the current record; Return and Space run
// the cell's action; the menu key and Shift+F10 open the cell's own context
// menu, on its first entry. Tab goes on into the buttons of the current cell
// and then out of the grid, to the next stop of the view that holds it;
// Shift+Tab goes back the same way. A press anywhere on a cell (its body, a button, its menu) makes
// its record current and gives the grid the focus unless a control of the
// cell takes it, and a focus that enters a cell makes it current too: what
// the pointer chose is what the keyboard acts on next, also once a dialog
// it opened gives the focus back. A record that goes while its cell holds
// the focus hands the focus to the grid, with the record now at its place
// current.
//
// Why not a QListView with a delegate: the cells are real widgets, built
// from the shared controls. A card holds buttons that take the focus and the
// keyboard (an order's payment or cancellation, a ticket's close and
// details), text that wraps at the width and is measured by its own layout,
// a message whose text can be selected, hover of its own and of its buttons,
// and a context menu (orders, rules); each page's card has its own layout. A
// delegate only paints: every one of these would be drawn, hit-tested and
// made accessible a second time by hand. And a reload here refills only the
// cells whose record changed, each of which repaints only if what it shows
// changed, where a view repaints the rows it is told changed.
//
// A screen reader reads the grid as a list of every record, not of the cells
// in sight: each record is a child of its own, named by the page and known by
// its key, and the current cell's record takes the reader's focus as the
// keyboard moves to another record. The cells' own widgets say nothing of
// being refilled, shown or hidden as the grid scrolls (ReaderGate keeps that
// from a reader): one step of the keyboard is one focus event, not one for
// each label of the cell that came into sight.
class VirtualGrid : public QWidget, public AccessibleRecords {
  Q_OBJECT

 public:
  struct Shape {
    double minCellWidth = 0;  // as many columns of at least this width as fit
    int maxColumns = 1;
    int columns = 0;  // when set, exactly this many columns at every width
    double columnSpacing = 0;
    int rowSpacing = 0;
    bool uniformRows = false;  // every cell as tall as the tallest one
    bool dividers = false;     // a hairline of Theme.border fills each gap between rows
    double cornerRadius = 0;   // the cells' corners, for the mark of the current cell
    int markInset = 0;         // how far inside the cell's edge the mark is drawn
    // A reload keeps the view, the current cell and the widgets in sight at
    // their place, not with their records.
    bool keepPlace = false;
  };

  struct HeightClass {
    int id = 0;
    bool exact = true;
    bool operator==(const HeightClass&) const = default;
  };

  // What the page provides. make and fill are required.
  struct Cells {
    // A new, empty cell widget; the grid parents it.
    std::function<QWidget*()> make;
    // Shows the record at index in a cell that make gave.
    std::function<void(QWidget* cell, qsizetype index)> fill;
    // The class of a cell's height; when empty, every cell is of one exact class.
    std::function<HeightClass(qsizetype index)> heightClass;
    // The cell's action (Return or Space on the current cell).
    std::function<void(qsizetype index)> activate;
    // Whether the record is the chosen one: the keyboard starts on it when it
    // is in sight.
    std::function<bool(qsizetype index)> chosen;
    // What a screen reader hears of the record: the card's key lines and
    // states. Asked only while a reader listens, and only for the records it
    // reads; a chosen record (above) is also checked and selected.
    std::function<Spoken(qsizetype index)> spoken;
  };

  // The records in order, each by a key of its own, and the keys whose
  // record differs from the one shown under that key before (new keys too;
  // after an empty list every key is new, and changed may stay empty).
  struct Records {
    QList<ListKey> keys;
    // Where each key is in keys; the grid builds it when it is not given.
    QHash<ListKey, qsizetype> index;
    QSet<ListKey> changed;
    // Every place holds the record it held: the keys are those shown, but for
    // the changed records, whose keys may be new (a record known by what it
    // says). The grid then neither compares the keys nor walks the records.
    bool samePlaces = false;
    // Each record's height class in order, and the first record of each
    // class, when they come with the keys (worked out beside them, on a
    // worker for a long list); the grid asks the page for them otherwise.
    QList<HeightClass> classes;
    QHash<int, qsizetype> samples;
  };

  VirtualGrid(Shape shape, Cells cells, QWidget* parent = nullptr);
  ~VirtualGrid() override;

  void setRecords(Records records);
  // Fills every cell in use again: something they all read has changed.
  void refill();

  qsizetype count() const { return keys_.size(); }
  const QList<ListKey>& keys() const { return keys_; }
  // The index of a key, -1 when absent.
  qsizetype indexOf(const ListKey& key) const { return indexOf_.value(key, -1); }

  // The cell widgets in use, in record order, and the record each one shows.
  QList<QWidget*> shownCells() const;
  QList<qsizetype> shownIndexes() const;
  // The widget of a record, null while it is out of sight.
  QWidget* cellAt(qsizetype index) const;
  // Where a cell lies in the grid.
  QRect cellRect(qsizetype index) const;
  int columns() const { return columns_; }

  // The current cell (-1 while there are no records). It follows its key
  // across reloads; when the key goes, the cell at the same place is current.
  qsizetype currentIndex() const { return currentIndex_; }
  void setCurrentIndex(qsizetype index);
  // Whether the focus ring is drawn around the cell now.
  bool ringAt(qsizetype index) const;
  // Scrolls the enclosing scroll area so that the cell is in sight.
  void scrollToIndex(qsizetype index);
  // Brings the current cell into sight: now, or once the grid is laid out
  // when it has no width yet (a page built afresh that gives it the focus).
  void revealCurrent();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // AccessibleRecords
  qsizetype recordCount() const override { return count(); }
  ListKey recordKey(qsizetype index) const override { return keys_.value(index); }
  qsizetype recordIndex(const ListKey& key, qsizetype) const override { return indexOf(key); }
  Spoken spokenRecord(qsizetype index) const override;
  QRect recordRect(qsizetype index) const override { return cellRect(index); }
  qsizetype currentRecord() const override { return currentIndex_; }
  qsizetype recordAt(const QPoint& point) const override;
  QList<qsizetype> selectedRecords() const override;
  QWidget* recordWidget(qsizetype index) const override { return cellAt(index); }
  qsizetype recordOfWidget(const QWidget* widget) const override;
  QStringList recordActions(qsizetype index) const override;
  void doRecordAction(qsizetype index, const QString& action) override;

 signals:
  void currentChanged(qsizetype index);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  class Mark;
  struct Slot {
    QWidget* widget = nullptr;
    qsizetype index = -1;  // -1: free
    ListKey key;
    bool dirty = false;
  };
  struct Anchor {
    ListKey key;
    int offset = 0;  // the cell's top below the top of the view
  };

  void watchScrollArea();
  // The part of the grid in sight, in its own coordinates.
  QRect seenRect() const;
  // Columns and cell width for the current width; on a change of cell width,
  // every height is measured again.
  void followWidth();
  // The places of the changed records when they could be updated where they are.
  std::optional<QList<qsizetype>> updateChanged(Records& records);
  void relayOut(const std::optional<Anchor>& before);
  // relayOut after records changed at these places, when no class changed its height.
  void relayOutPlaces(const std::optional<Anchor>& before, const QList<qsizetype>& places,
                      const QHash<int, int>& classHeights);
  void measureClasses();
  void rebuildHeights();
  // A cell's height: its class's estimate, or what it measured.
  int heightOf(qsizetype index, int estimate) const;
  void layRows();
  int rowOf(int y) const;
  int rowHeight(qsizetype row) const;
  std::optional<Anchor> anchor() const;
  void restore(const std::optional<Anchor>& anchor);
  void scrollBy(int delta);
  // Fills and places a widget for every cell in sight, and a row more on each side.
  void placeCells();
  bool bindRange(qsizetype first, qsizetype last);
  void showCell(QWidget* cell);
  int takeSlot();
  void fillSlot(Slot& slot);
  int measure(QWidget* cell) const;
  qsizetype pinnedIndex() const;
  qsizetype startIndex() const;
  void placeMark();
  // Tab and Backtab inside the grid: the stops of a cell's controls.
  QList<QWidget*> tabStops(QWidget* cell) const;
  bool focusFirstStop(qsizetype index);
  bool leave(bool next);
  // The record whose cell holds the widget, -1 for none.
  qsizetype indexOfCellHolding(const QObject* object) const;
  // The current cell's own context menu, as the menu key opens it.
  void openCurrentMenu();
  void keepFocusFromFreedCells();
  void scheduleReveal();
  void tryReveal();
  void moveCurrent(qsizetype index);
  void activateCurrent();
  // A key that moves the current cell, when a cell's button has the keyboard.
  bool movesRecord(const QKeyEvent* event) const;
  // Qt moves the hover only when the pointer moves: a cell that scrolled
  // away from a still pointer is told it has left.
  void leaveCellsOffPointer();
  // A cell's menu belongs to its record: once the record moves or goes, it closes.
  void noteMenu(QObject* cell);
  void closeMovedMenu();

  Shape shape_;
  Cells cells_;
  // Shared with the page's records by key: read through at(), as a write
  // access would copy a hundred thousand keys on the main thread.
  QList<ListKey> keys_;
  QHash<ListKey, qsizetype> indexOf_;
  QList<HeightClass> classOf_;
  QHash<int, qsizetype> classSample_;  // the first record of each class
  QHash<int, ListKey> sampleKeys_;     // and its key
  QHash<int, int> classHeight_;
  QHash<ListKey, int> measured_;  // inexact cells measured at the current width
  QList<int> cellHeight_;         // by index
  QList<int> rowTop_;             // rows + 1 entries; the last is the end plus a gap
  int total_ = 0;
  int columns_ = 1;
  double cellWidth_ = 0;
  int measuredWidth_ = -1;

  QList<Slot> slots_;
  QHash<ListKey, int> slotOf_;
  QWidget* measurer_ = nullptr;
  Mark* mark_ = nullptr;

  ListKey currentKey_;
  qsizetype currentIndex_ = -1;

  QPointer<QScrollArea> area_;
  QPointer<QScrollBar> bar_;
  // The widgets around the grid up to its window: when one of them moves or
  // takes another size, what is in sight changes too, also beyond the scroll
  // area (a window squeezed below its least size cuts off a page that keeps
  // its layout, and shows it again as it grows).
  QList<QPointer<QObject>> ancestors_;
  int pendingScroll_ = 0;
  // The menu opened last on a cell, with the record and place it was opened for.
  QPointer<QWidget> menu_;
  ListKey menuKey_;
  qsizetype menuIndex_ = -1;
  bool placing_ = false;
  bool again_ = false;
  int revealTries_ = 0;
  bool revealScheduled_ = false;
  bool forwarding_ = false;
  bool enteringFocus_ = false;
};
