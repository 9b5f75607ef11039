#pragma once

#include "core/NetworkModels.h"

#include <QAbstractListModel>
#include <QList>
#include <QPair>

// The live connections the list shows, in the order the core sent them. A
// refresh changes the rows in place: rows of connections that ended go,
// rows of new ones come in where the core puts them, and rows whose counters
// moved are redrawn, so the selection and the part of the list in view stay.
// The comparison of two lists (Patch::between) needs no widget and runs off
// the main thread; applying it is cheap.
class ConnListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using Range = QPair<int, int>;  // first, last (inclusive)

  struct Patch {
    // Rows whose connection is gone, as ranges of the shown rows, last first.
    QList<Range> removals;
    // The kept rows come in another order.
    bool reordered = false;
    // Rows of new connections, as ranges of the next rows, first first.
    QList<Range> insertions;
    // Kept rows whose values changed, as ranges of the next rows.
    QList<Range> changed;
    // The core named one connection twice: identities cannot say which row is
    // which, so the list starts over.
    bool reset = false;
    QList<ConnItem> next;

    bool changesNothing() const {
      return removals.isEmpty() && !reordered && insertions.isEmpty() && changed.isEmpty() && !reset;
    }
    static Patch between(const QList<ConnItem>& shown, QList<ConnItem> next);
  };

  explicit ConnListModel(QObject* parent = nullptr);
  ~ConnListModel() override;

  const QList<ConnItem>& items() const { return items_; }
  const ConnItem& item(int row) const { return *rows_.at(row); }
  // Grows at every change, so a patch made against older rows is not applied.
  quint64 version() const { return version_; }
  void apply(const Patch& patch);
  // While a patch is applied: what moves then (the current row of a view,
  // off a connection that ended) moves because of the refresh, not the user.
  bool applying() const { return applying_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  void pointAt(const QList<ConnItem>& items);

  QList<ConnItem> items_;
  // The rows as the model's users see them. While a patch is applied row by
  // row they point into the old and the next list; moving pointers keeps each
  // step small where moving whole records through ten thousand rows would not.
  QList<const ConnItem*> rows_;
  quint64 version_ = 0;
  bool applying_ = false;
};
