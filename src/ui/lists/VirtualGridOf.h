#pragma once

#include "core/OffMain.h"
#include "ui/lists/KeyedRecords.h"
#include "ui/lists/ListKey.h"
#include "ui/lists/VirtualGrid.h"

#include <QList>

#include <functional>
#include <utility>

// A VirtualGrid of one kind of cell widget showing one kind of record: it
// keeps the records by key and hands the page its cells and records typed,
// so that no page casts a cell back. The one cast lives here, where the
// widget is known to be one that make gave.
template <class Cell, class Record>
class VirtualGridOf : public VirtualGrid {
 public:
  // What the page provides, typed; make and fill are required.
  struct Cells {
    std::function<Cell*()> make;
    // The index is the record's place: a cell that shows its place is filled
    // again only when its record changes or on refill().
    std::function<void(Cell& cell, const Record& record, qsizetype index)> fill;
    // Reads the record alone: for a long list it runs on a worker.
    std::function<HeightClass(const Record& record)> heightClass;
    std::function<void(const Record& record, qsizetype index)> activate;
    std::function<bool(const Record& record, qsizetype index)> chosen;
    std::function<Spoken(const Record& record, qsizetype index)> spoken;
  };

  VirtualGridOf(Shape shape, typename KeyedRecords<Record>::KeyOf keyOf, Cells cells,
                QWidget* parent = nullptr)
      : VirtualGrid(shape, untyped(this, cells), parent), records_(std::move(keyOf)) {
    keepClasses(std::move(cells.heightClass));
  }
  VirtualGridOf(Shape shape, typename KeyedRecords<Record>::KeyAt keyAt, Cells cells,
                QWidget* parent = nullptr)
      : VirtualGrid(shape, untyped(this, cells), parent), records_(std::move(keyAt)) {
    keepClasses(std::move(cells.heightClass));
  }

  // The records go with the page, freed on the core link's workers.
  ~VirtualGridOf() override { releaseOffMain(std::move(records_)); }

  // Shows the list: only what changed is filled again.
  void setList(QList<Record> records) { setRecords(records_.replace(std::move(records))); }
  // The same in two steps, for a list long enough that keying and comparing
  // it would hold the main thread: a copy of keyed() prepares it on a worker
  // (KeyedRecords::prepare), and setPrepared() shows it.
  const KeyedRecords<Record>& keyed() const { return records_; }
  void setPrepared(typename KeyedRecords<Record>::Prepared prepared) {
    setRecords(records_.adopt(std::move(prepared)));
  }
  const QList<Record>& list() const { return records_.records(); }
  const Record& at(qsizetype index) const { return records_.at(index); }

  // The widget of a record, null while it is out of sight.
  Cell* cellAt(qsizetype index) const { return static_cast<Cell*>(VirtualGrid::cellAt(index)); }
  Cell* cellOf(const ListKey& key) const { return cellAt(indexOf(key)); }
  // The cell widgets in use, in record order.
  QList<Cell*> shownCells() const {
    QList<Cell*> cells;
    for (const qsizetype index : shownIndexes()) cells.append(cellAt(index));
    return cells;
  }

 private:
  // The records keep the classes with the keys, one exact class for all
  // when the page gives none.
  void keepClasses(std::function<HeightClass(const Record&)> heightClass) {
    if (!heightClass) heightClass = [](const Record&) { return HeightClass{}; };
    records_.setClassOf(std::move(heightClass));
  }

  // Static: it runs before the grid is built, and only keeps the pointer.
  static VirtualGrid::Cells untyped(VirtualGridOf* self, Cells typed) {
    VirtualGrid::Cells cells;
    cells.make = std::move(typed.make);
    cells.fill = [self, fill = std::move(typed.fill)](QWidget* cell, qsizetype index) {
      fill(*static_cast<Cell*>(cell), self->at(index), index);
    };
    if (typed.heightClass) {
      cells.heightClass = [self, heightClass = std::move(typed.heightClass)](qsizetype index) {
        return heightClass(self->at(index));
      };
    }
    if (typed.activate) {
      cells.activate = [self, activate = std::move(typed.activate)](qsizetype index) {
        activate(self->at(index), index);
      };
    }
    if (typed.chosen) {
      cells.chosen = [self, chosen = std::move(typed.chosen)](qsizetype index) {
        return chosen(self->at(index), index);
      };
    }
    if (typed.spoken) {
      cells.spoken = [self, spoken = std::move(typed.spoken)](qsizetype index) {
        return spoken(self->at(index), index);
      };
    }
    return cells;
  }

  KeyedRecords<Record> records_;
};
