#pragma once

#include "core/OffMain.h"
#include "ui/lists/ListKey.h"
#include "ui/lists/VirtualGrid.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>

// The records of a VirtualGrid, by key: the list shown now, and for a new
// list what the grid must redo. Records compare with ==. A key that comes
// more than once (a core that repeats a record) is told apart by its
// occurrence, so every record still gets a cell. A record's key is its id as
// it comes, a number or a text (see ListKey), made from the record and its
// place alone: an unchanged record keeps its key.
template <class Record>
class KeyedRecords {
 public:
  using KeyOf = std::function<ListKey(const Record&)>;
  // Records without an identity of their own are known by their place.
  using KeyAt = std::function<ListKey(const Record&, qsizetype index)>;

  explicit KeyedRecords(KeyOf keyOf)
      : keyOf_([keyOf = std::move(keyOf)](const Record& record, qsizetype) {
          return keyOf(record);
        }) {}
  explicit KeyedRecords(KeyAt keyAt) : keyOf_(std::move(keyAt)) {}

  // The height class of a record, read from the record alone: a new list's
  // classes are worked out with its keys (on a worker for a long one), so
  // that the grid does not walk the list again on the main thread. Without
  // it the grid asks its page.
  using ClassOf = std::function<VirtualGrid::HeightClass(const Record&)>;
  void setClassOf(ClassOf classOf) { classOf_ = std::move(classOf); }

  // A new list with its keys, their index and what changed against the list
  // shown when it was made. Made by prepare() on any thread from a copy of
  // this object; adopt() takes it on the grid's thread.
  struct Prepared {
    QList<Record> records;
    quint64 base = 0;   // the version of the list it was compared with
    bool same = false;  // the list shown, handed over again
    VirtualGrid::Records out;
  };

  // Takes the new list; the keys in order and those whose record is new or changed.
  VirtualGrid::Records replace(QList<Record> records) { return adopt(prepare(std::move(records))); }

  // The work of replace() that changes nothing here: for a long list, on a
  // worker, with a copy of this object that the worker also frees.
  Prepared prepare(QList<Record> records) const {
    Prepared made;
    made.base = version_;
    // The list shown, handed over again: nothing to compare.
    if (records.isSharedWith(records_)) {
      made.same = true;
      made.records = std::move(records);
      return made;
    }
    std::optional<VirtualGrid::Records> out = replaceInPlace(records);
    made.out = out ? std::move(*out) : replaceAll(records, keysOf(records));
    made.records = std::move(records);
    return made;
  }

  // Takes a prepared list. One made against a list that has gone since is
  // compared again here.
  VirtualGrid::Records adopt(Prepared prepared) {
    if (prepared.base != version_) {
      QList<Record> records = std::move(prepared.records);
      releaseOffMain(std::move(prepared));
      return replace(std::move(records));
    }
    if (prepared.same) return {keys_, index_, {}, true};
    ++version_;
    // What goes may be the last holder of thousands of records and keys.
    releaseOffMain(std::exchange(keys_, prepared.out.keys));
    releaseOffMain(std::exchange(index_, prepared.out.index));
    releaseOffMain(std::exchange(records_, std::move(prepared.records)));
    return std::move(prepared.out);
  }

  const QList<Record>& records() const { return records_; }
  qsizetype size() const { return records_.size(); }
  const Record& at(qsizetype index) const { return records_[index]; }
  // The index of the record with the key, if it is there.
  std::optional<qsizetype> indexOf(const ListKey& key) const {
    const auto found = index_.constFind(key);
    if (found == index_.cend()) return std::nullopt;
    return found.value();
  }

 private:
  // The usual reload: every record at its place, some of them changed. A key
  // is made from its record and its place, so only a changed record's key is
  // made again; the others keep theirs, and so does the index. A changed
  // record may come under a new key (a record known by what it says): that
  // key takes its place's, unless it is already in the list or the old one
  // was repeated, where the keys are made afresh. Empty when the length
  // differs or a key is taken.
  std::optional<VirtualGrid::Records> replaceInPlace(const QList<Record>& records) const {
    if (records.size() != records_.size()) return std::nullopt;
    VirtualGrid::Records out{keys_, index_, {}, true};
    for (qsizetype i = 0; i < records.size(); ++i) {
      // Read through const: the list is shared with the page's own copy.
      const Record& record = std::as_const(records)[i];
      if (records_[i] == record) continue;
      ListKey key = keyOf_(record, i);
      if (!(key == keys_[i]) && !rekey(out, i, std::move(key))) return std::nullopt;
      out.changed.insert(out.keys[i]);
    }
    return out;
  }

  // Puts a new key in place i of out; false when it cannot stand there alone.
  bool rekey(VirtualGrid::Records& out, qsizetype i, ListKey key) const {
    const ListKey was = out.keys[i];
    if (out.index.contains(key) || out.index.contains(was.repeat(1))) return false;
    out.index.remove(was);
    out.index.insert(key, i);
    out.keys[i] = std::move(key);
    return true;
  }

  QList<ListKey> keysOf(const QList<Record>& records) const {
    QList<ListKey> keys;
    keys.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
      keys.append(keyOf_(std::as_const(records)[i], i));
    return keys;
  }

  VirtualGrid::Records replaceAll(const QList<Record>& records, QList<ListKey> keys) const {
    VirtualGrid::Records out;
    QHash<ListKey, qsizetype> index;
    index.reserve(records.size());
    QHash<ListKey, int> repeats;
    for (qsizetype i = 0; i < records.size(); ++i) {
      ListKey& key = keys[i];
      // One lookup for a key that comes once; a repeat finds the place taken
      // and goes in under a key of its own.
      const qsizetype size = index.size();
      qsizetype& place = index[key];
      if (index.size() > size) {
        place = i;
      } else {
        key = key.repeat(++repeats[key]);
        index.insert(key, i);
      }
      // After an empty list every key is new, and the grid knows it without
      // a set of thousands of them.
      if (index_.isEmpty()) continue;
      const auto before = index_.constFind(key);
      if (before == index_.cend() || !(std::as_const(records_)[before.value()] == records[i]))
        out.changed.insert(key);
    }
    out.keys = std::move(keys);
    out.index = std::move(index);
    classesOf(records, out);
    return out;
  }

  void classesOf(const QList<Record>& records, VirtualGrid::Records& out) const {
    if (!classOf_) return;
    out.classes.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
      const VirtualGrid::HeightClass c = classOf_(std::as_const(records)[i]);
      out.classes.append(c);
      if ((i == 0 || !(c == out.classes[i - 1])) && !out.samples.contains(c.id))
        out.samples.insert(c.id, i);
    }
  }

  KeyAt keyOf_;
  ClassOf classOf_;
  QList<Record> records_;
  QList<ListKey> keys_;
  QHash<ListKey, qsizetype> index_;
  quint64 version_ = 0;  // raised by every list taken
};
