#pragma once

#include "ui/VirtualGrid.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The records of a VirtualGrid, by key: the list shown now, and for a new
// list what the grid must redo. Records compare with ==. A key that comes
// more than once (a core that repeats a record) is told apart by its
// occurrence, so every record still gets a cell.
template <class Record>
class KeyedRecords {
 public:
  using KeyOf = std::function<QString(const Record&)>;
  // Records without an identity of their own are known by their place.
  using KeyAt = std::function<QString(const Record&, qsizetype index)>;

  explicit KeyedRecords(KeyOf keyOf)
      : keyOf_([keyOf = std::move(keyOf)](const Record& record, qsizetype) {
          return keyOf(record);
        }) {}
  explicit KeyedRecords(KeyAt keyAt) : keyOf_(std::move(keyAt)) {}

  // Takes the new list; the keys in order and those whose record is new or changed.
  VirtualGrid::Records replace(QList<Record> records) {
    VirtualGrid::Records out;
    out.keys.reserve(records.size());
    QHash<QString, qsizetype> index;
    index.reserve(records.size());
    QHash<QString, int> repeats;
    for (qsizetype i = 0; i < records.size(); ++i) {
      QString key = keyOf_(records[i], i);
      if (index.contains(key)) {
        int& seen = repeats[key];
        seen = std::max(seen, 1);
        QString repeated;
        do {
          repeated = key + QLatin1Char('\x1f') + QString::number(++seen);
        } while (index.contains(repeated));
        key = std::move(repeated);
      }
      const auto before = index_.constFind(key);
      if (before == index_.cend() || !(records_[before.value()] == records[i]))
        out.changed.insert(key);
      index.insert(key, i);
      out.keys.append(std::move(key));
    }
    records_ = std::move(records);
    index_ = std::move(index);
    return out;
  }

  const QList<Record>& records() const { return records_; }
  qsizetype size() const { return records_.size(); }
  const Record& at(qsizetype index) const { return records_[index]; }
  // The index of the record with the key, if it is there.
  std::optional<qsizetype> indexOf(const QString& key) const {
    const auto found = index_.constFind(key);
    if (found == index_.cend()) return std::nullopt;
    return found.value();
  }

 private:
  KeyAt keyOf_;
  QList<Record> records_;
  QHash<QString, qsizetype> index_;
};
