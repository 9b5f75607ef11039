#include "network/ConnListModel.h"

#include <QHash>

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
  for (int i = 0; i < next.size(); ++i) {
    const auto it = before.constFind(next[i].id);
    if (it == before.constEnd()) {
      added.append(i);
      continue;
    }
    if (*it < lastKept) patch.reordered = true;
    lastKept = *it;
    if (!(shown[*it] == next[i])) changed.append(i);
  }
  patch.insertions = ranges(added);
  patch.changed = ranges(changed);
  patch.next = std::move(next);
  return patch;
}

void ConnListModel::apply(const Patch& patch) {
  if (patch.changesNothing()) return;
  ++version_;
  if (patch.reset) {
    beginResetModel();
    items_ = patch.next;
    endResetModel();
    return;
  }
  for (const Range& range : patch.removals) {
    beginRemoveRows(QModelIndex(), range.first, range.second);
    items_.remove(range.first, range.second - range.first + 1);
    endRemoveRows();
  }
  if (patch.reordered) {
    // The kept rows take the order they have in the next list; selections and
    // other held rows move with their connection.
    QHash<QString, int> order;
    int position = 0;
    for (const ConnItem& item : patch.next) order.insert(item.id, position++);
    emit layoutAboutToBeChanged();
    const QModelIndexList held = persistentIndexList();
    QList<QString> heldIds;
    for (const QModelIndex& index : held) heldIds.append(items_.at(index.row()).id);
    std::stable_sort(items_.begin(), items_.end(), [&order](const ConnItem& a, const ConnItem& b) {
      return order.value(a.id) < order.value(b.id);
    });
    QHash<QString, int> row;
    for (int i = 0; i < items_.size(); ++i) row.insert(items_[i].id, i);
    QModelIndexList moved;
    for (const QString& id : heldIds) moved.append(index(row.value(id)));
    changePersistentIndexList(held, moved);
    emit layoutChanged();
  }
  for (const Range& range : patch.insertions) {
    beginInsertRows(QModelIndex(), range.first, range.second);
    items_.insert(range.first, range.second - range.first + 1, ConnItem{});
    for (int i = range.first; i <= range.second; ++i) items_[i] = patch.next[i];
    endInsertRows();
  }
  // Every row now holds its connection; the changed ones take their new values.
  items_ = patch.next;
  for (const Range& range : patch.changed) emit dataChanged(index(range.first), index(range.second));
}

int ConnListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant ConnListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= items_.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return items_[index.row()].host.value_or(QString());
  return {};
}
