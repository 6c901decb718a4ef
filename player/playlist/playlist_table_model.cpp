/*
 * Serves the playlist entries to a view as four columns, and keeps a PathIndex (paths_) beside the
 * vector so containsPath can answer without a scan. Every method that adds, removes, replaces or
 * resets entries updates paths_ in the same step, inside the model's begin/end notifications.
 * countChanged follows each change of the row count. The playing path affects only the font role
 * of the row whose full path equals it.
 */
#include "playlist_table_model.h"

#include <QFont>
#include "platform/translate.h"

namespace vortaq::playlist {

QString ColumnHeading(int column) {
  switch (column) {
    case kColumnName: return Tr("ファイル名");
    case kColumnDetail: return Tr("詳細");
    case kColumnSize: return Tr("サイズ");
    case kColumnPath: return Tr("フルパス");
    default: return QString();
  }
}

int DefaultColumnWidth(int column) {
  // Widths by column index; any index outside the four columns gets 100.
  static constexpr int kWidths[kColumnCount] = {150, 200, 100, 120};
  return column >= 0 && column < kColumnCount ? kWidths[column] : 100;
}

PlaylistTableModel::PlaylistTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int PlaylistTableModel::rowCount(const QModelIndex& parent) const {
  // Flat table: a valid parent has no children, so a view never asks for nested rows.
  return parent.isValid() ? 0 : count();
}

int PlaylistTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlaylistTableModel::data(const QModelIndex& index, int role) const {
  // An index whose row lies past the current count, which can happen after a removal, yields no
  // data.
  if (!index.isValid() || index.row() >= count()) return {};
  const Entry& e = at(index.row());
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kColumnName: return e.name();
      case kColumnDetail: return e.detail();
      case kColumnSize: return e.size();
      case kColumnPath: return e.path();
      default: return {};
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() == kColumnSize)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  // The whole path is compared exactly. With playing_ empty, no row is bold, even one whose path
  // is empty.
  if (role == Qt::FontRole && !playing_.isEmpty() && e.path() == playing_) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

void PlaylistTableModel::setPlayingPath(const QString& path) {
  if (path == playing_) return;
  playing_ = path;
  // Only the font role is reported, for every cell. The window's dataChanged handler skips changes
  // with exactly this role list, so the playing mark does not start an autosave.
  if (!entries_.empty()) emit dataChanged(index(0, 0), index(count() - 1, columnCount() - 1), {Qt::FontRole});
}

QVariant PlaylistTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return ColumnHeading(section);
  if (role == Qt::TextAlignmentRole && section == kColumnSize)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  return {};
}

bool PlaylistTableModel::removeRows(int row, int count, const QModelIndex& parent) {
  // The whole range must lie inside the rows; for example, row 3 with count 2 on 4 rows fails
  // because 5 > 4.
  if (parent.isValid() || row < 0 || count <= 0 || row + count > this->count()) return false;
  beginRemoveRows({}, row, row + count - 1);
  const auto first = entries_.begin() + row;
  // The paths are taken out of the index before erase, which would invalidate these iterators.
  for (auto it = first; it != first + count; ++it) paths_.Remove(it->path());
  entries_.erase(first, first + count);
  endRemoveRows();
  emit countChanged(this->count());
  return true;
}

void PlaylistTableModel::append(Entry entry) {
  const int row = count();
  beginInsertRows({}, row, row);
  paths_.Add(entry.path());
  entries_.push_back(std::move(entry));
  endInsertRows();
  emit countChanged(count());
}

void PlaylistTableModel::append(Entries entries) {
  if (entries.empty()) return;
  const int row = count();
  // The new rows are announced as one range; for example, 3 entries appended to 5 rows are rows 5
  // to 7.
  beginInsertRows({}, row, row + static_cast<int>(entries.size()) - 1);
  entries_.reserve(entries_.size() + entries.size());
  for (Entry& e : entries) {
    paths_.Add(e.path());
    entries_.push_back(std::move(e));
  }
  endInsertRows();
  emit countChanged(count());
}

void PlaylistTableModel::setEntries(Entries entries) {
  beginResetModel();
  entries_ = std::move(entries);
  // The index is rebuilt from the new vector as a whole, not adjusted entry by entry.
  paths_.Rebuild(entries_);
  endResetModel();
  emit countChanged(count());
}

void PlaylistTableModel::replace(int row, Entry entry) {
  if (row < 0 || row >= count()) return;
  Entry& e = entries_[static_cast<size_t>(row)];
  // The old path leaves the index before the new one enters, so a re-check that keeps the same
  // path leaves it counted. The dataChanged below carries no role list, which the window treats as
  // an edit and saves.
  paths_.Remove(e.path());
  paths_.Add(entry.path());
  e = std::move(entry);
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

}  // namespace vortaq::playlist
