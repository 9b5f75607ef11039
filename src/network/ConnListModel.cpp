#include "network/ConnListModel.h"

#include "core/OffMain.h"

#include <QHash>
#include <QScopedValueRollback>

namespace {

// Consecutive numbers as ranges.
QList<ConnListModel::Range> ranges(const QList<int>& rows) {
  QList<ConnListModel::Range> out;
  for (int row : rows) {
    if (!out.isEmpty() && out.last().second + 1 == row) {
      out.last().second = row;
    } else {
      out.append({row, row});
    }
  }
  return out;
}

// Row of each identity; false when one repeats.
bool indexById(const QList<ConnItem>& items, QHash<QString, int>& index) {
  index.reserve(items.size());
  for (int i = 0; i < items.size(); ++i) {
    if (index.contains(items[i].id)) return false;
    index.insert(items[i].id, i);
  }
  return true;
}

}  // namespace

ConnListModel::ConnListModel(QObject* parent) : QAbstractListModel(parent) {}

ConnListModel::~ConnListModel() {
  rows_.clear();
  // Thousands of connections are freed off the main thread, as the page's copy is.
  releaseOffMain(std::move(items_));
}

ConnListModel::Patch ConnListModel::Patch::between(const QList<ConnItem>& shown, QList<ConnItem> next) {
  Patch patch;
  QHash<QString, int> before;
  QHash<QString, int> after;
  if (!indexById(shown, before) || !indexById(next, after)) {
    patch.reset = true;
    patch.next = std::move(next);
    return patch;
  }
  QList<int> gone;
  for (int i = 0; i < shown.size(); ++i) {
    if (!after.contains(shown[i].id)) gone.append(i);
  }
  patch.removals = ranges(gone);
  std::reverse(patch.removals.begin(), patch.removals.end());

  QList<int> added;
  QList<int> changed;
  int lastKept = -1;
  // Read through const: next usually shares its records with the page's
  // list, and a write access would copy every one of them.
  for (int i = 0; i < next.size(); ++i) {
    const ConnItem& item = next.at(i);
    const auto it = before.constFind(item.id);
    if (it == before.constEnd()) {
      added.append(i);
      continue;
    }
    if (*it < lastKept) patch.reordered = true;
    lastKept = *it;
    if (!(shown[*it] == item)) changed.append(i);
  }
  patch.insertions = ranges(added);
  patch.changed = ranges(changed);
  patch.next = std::move(next);
  return patch;
}

void ConnListModel::pointAt(const QList<ConnItem>& items) {
  // Read through a const list: a shared list must not be copied to be pointed at.
  rows_.resize(items.size());
  for (qsizetype i = 0; i < items.size(); ++i) rows_[i] = &items.at(i);
}

void ConnListModel::apply(const Patch& patch) {
  if (patch.changesNothing()) return;
  const QScopedValueRollback<bool> busy(applying_, true);
  ++version_;
  // The rows shown until now stay alive while the steps refer to them, and
  // are freed off the main thread afterwards.
  QList<ConnItem> previous = std::move(items_);
  items_ = patch.next;
  if (patch.reset) {
    beginResetModel();
    pointAt(items_);
    endResetModel();
    releaseOffMain(std::move(previous));
    return;
  }
  for (const Range& range : patch.removals) {
    beginRemoveRows(QModelIndex(), range.first, range.second);
    rows_.remove(range.first, range.second - range.first + 1);
    endRemoveRows();
  }
  if (patch.reordered) {
    // The kept rows take the order they have in the next list; selections and
    // other held rows move with their connection.
    QHash<QString, int> order;
    order.reserve(items_.size());
    for (int i = 0; i < items_.size(); ++i) order.insert(items_.at(i).id, i);
    emit layoutAboutToBeChanged();
    const QModelIndexList held = persistentIndexList();
    QList<QString> heldIds;
    for (const QModelIndex& index : held) heldIds.append(rows_.at(index.row())->id);
    std::stable_sort(rows_.begin(), rows_.end(), [&order](const ConnItem* a, const ConnItem* b) {
      return order.value(a->id) < order.value(b->id);
    });
    QHash<QString, int> row;
    for (int i = 0; i < rows_.size(); ++i) row.insert(rows_[i]->id, i);
    QModelIndexList moved;
    for (const QString& id : heldIds) moved.append(index(row.value(id)));
    changePersistentIndexList(held, moved);
    emit layoutChanged();
  }
  for (const Range& range : patch.insertions) {
    beginInsertRows(QModelIndex(), range.first, range.second);
    rows_.insert(range.first, range.second - range.first + 1, nullptr);
    for (int i = range.first; i <= range.second; ++i) rows_[i] = &items_.at(i);
    endInsertRows();
  }
  // Every row now stands where the next list has it.
  pointAt(items_);
  for (const Range& range : patch.changed) emit dataChanged(index(range.first), index(range.second));
  releaseOffMain(std::move(previous));
}

int ConnListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ConnListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return rows_[index.row()]->host.value_or(QString());
  return {};
}
