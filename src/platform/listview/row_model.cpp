/*
 * Keeps the list's rows in display order and tells the view what changed. Each row lives in byId_,
 * and rows_ points to the same rows in the order shown. A changed cell is stored at once but told
 * later: markDirty collects spans, and a timer has flushDirty emit them together. Insertions,
 * removals and moves are told right away; there moved() must lower validBelow_ before a row is
 * looked up by id, since rowOf trusts cached positions below that mark. While sorting is in
 * effect, a row's key has to be renewed before it is compared.
 */
#include "platform/listview/row_model.h"

#include "platform/listview/cell_words.h"

#include <QTimer>
#include <algorithm>

RowModel::RowModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &RowModel::flushDirty);
    sinceTold_.start();
}

int RowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant RowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = *rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.cells[size_t(index.column())];
    case Qt::AccessibleTextRole:
        return cellInWords(index.column(), row.cells[size_t(index.column())]);
    case Qt::CheckStateRole:
        // The other columns answer with nothing rather than Unchecked, which would make the view
        // draw a box there.
        if (index.column() == ColURL)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(headers_[size_t(index.column())].alignment | Qt::AlignVCenter);
    case GhostedRole:
        return row.ghosted;
    case ContinuedFromRole:
        return row.continuedFrom;
    default:
        return {};
    }
}

bool RowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the user's check-box clicks come through here; the URL editor
    // commits through the list view, which runs the end-of-edit handler first.
    if (!index.isValid() || index.column() != ColURL || role != Qt::CheckStateRole)
        return false;
    // A partial tick counts as none: anything but Qt::Checked stores false.
    const bool checked = value.toInt() == Qt::Checked;
    if (checked == rows_[size_t(index.row())]->checked)
        return true;  // no change: nothing to report
    const RowId id = idAt(index.row());
    setChecked(index.row(), checked);
    Q_EMIT userChecked(id);
    return true;
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    const Header &column = headers_[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return column.text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RowModel::flags(const QModelIndex &index) const
{
    // Only the empty space carries the drop flag. ListView's drag handlers accept without asking
    // the flags, so a drop over a row works too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Without ItemNeverHasChildren the tree view looks every row up among
    // its expanded ones (through a persistent index) each time it lays the
    // rows out, which it does for every row added or moved.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == ColURL)
        flags |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return flags;
}

RowId RowModel::append(const QString &text)
{
    const RowId id = nextId_++;
    Row &row = byId_.try_emplace(id).first->second;
    row.id = id;
    row.cells[ColURL] = text;
    int position = int(rows_.size());
    if (sortsByColumn()) {
        // The search compares row.sortKey, so the key has to be made first. Without sorting the
        // row simply goes to the end.
        renewKey(row);
        position = sortedInsertPosition(row, -1);
    }
    row.position = position;
    beginInsertRows({}, position, position);
    rows_.insert(rows_.begin() + position, &row);
    // Comes before endInsertRows, whose receivers may already call rowOf: the rows behind the new
    // one still hold positions one too low.
    moved(position);
    endInsertRows();
    Q_EMIT positionsChanged();
    return id;
}

// The whole run must lie within the list; nothing is checked here, and ListView checks both ends
// before it calls.
void RowModel::removeRun(int row, int count)
{
    if (count <= 0)
        return;
    beginRemoveRows({}, row, row + count - 1);
    const auto first = rows_.begin() + row, last = first + count;
    // The ids are copied while the pointers are still there. rows_ then drops its pointers before
    // byId_ destroys the rows they point to.
    std::vector<RowId> ids;
    ids.reserve(size_t(count));
    for (auto i = first; i != last; ++i)
        ids.push_back((*i)->id);
    rows_.erase(first, last);
    for (const RowId id : ids)
        byId_.erase(id);
    moved(row);
    endRemoveRows();
    Q_EMIT positionsChanged();
}

int RowModel::rowOf(RowId id) const
{
    // A remembered position is a guess until the id found there matches, so lastLookup_ needs no
    // update when rows come, go or move.
    const auto holds = [this, id](int row) { return row >= 0 && row < int(rows_.size()) && rows_[size_t(row)]->id == id; };
    if (holds(lastLookup_))
        return lastLookup_;
    const auto found = byId_.find(id);
    if (found == byId_.end())
        return -1;
    const Row &row = found->second;
    // Renews positions only when the cached one proves wrong. Of five rows, row 1 is removed:
    // validBelow_ drops to 1, and the last row, now at 3, still says 4. That fails the test, so
    // rows 1 to 3 are renumbered and validBelow_ becomes 4.
    if (row.position >= validBelow_ && !holds(row.position)) {
        for (int i = validBelow_; i < int(rows_.size()); ++i)
            rows_[size_t(i)]->position = i;
        validBelow_ = int(rows_.size());
    }
    lastLookup_ = row.position;
    return row.position;
}

// Rows from `first` on have changed position.
void RowModel::moved(int first)
{
    validBelow_ = std::min(validBelow_, first);
}

void RowModel::setCell(int row, int column, const QString &text)
{
    Row &changed = *rows_[size_t(row)];
    changed.cells[size_t(column)] = text;
    markDirty(row, column, column);
    // The key is made from the sort cell alone, so a change in another column cannot move the row.
    if (column == sortColumn_ && sortsByColumn()) {
        renewKey(changed);
        keepInOrder(row);
    }
}

void RowModel::setChecked(int row, bool checked)
{
    rows_[size_t(row)]->checked = checked;
    markDirty(row, ColURL, ColURL);
}

void RowModel::setGhosted(int row, bool ghosted)
{
    rows_[size_t(row)]->ghosted = ghosted;
    markDirty(row, 0, kColumnCount - 1);
}

void RowModel::setContinuedFrom(int row, qint64 bytes)
{
    if (rows_[size_t(row)]->continuedFrom == bytes)
        return;
    rows_[size_t(row)]->continuedFrom = bytes;
    markDirty(row, ColProgress, ColProgress);
}

void RowModel::setColumnHeader(int column, const QString &text, Qt::Alignment alignment)
{
    headers_[size_t(column)] = {text, alignment};
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // The cells take their alignment from the header, so the whole column has to be drawn again.
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, column), index(int(rows_.size()) - 1, column), {Qt::TextAlignmentRole});
}

void RowModel::setSortColumn(int column)
{
    sortColumn_ = column;
    resort();
}

void RowModel::setSorted(bool sorted)
{
    sorted_ = sorted;
    resort();
}

void RowModel::setKeyMaker(CellKeyMaker maker)
{
    keyMaker_ = maker;
    resort();
}

// Callers check sortsByColumn() first: keyMaker_ may be null and sortColumn_ may name no column.
void RowModel::renewKey(Row &row) const
{
    row.sortKey = keyMaker_(row.cells[size_t(sortColumn_)], sortColumn_);
}

bool RowModel::sortsBefore(const Row &a, const Row &b) const
{
    // A sort key that names no column (there are seven) leaves rows as they are.
    if (!sortsByColumn())
        return false;
    return compare(a.sortKey, b.sortKey) < 0;
}

// The position, among the rows other than `skip`, after the last row that does
// not sort after `row`: equal rows keep their order, a new row goes last.
int RowModel::sortedInsertPosition(const Row &row, int skip) const
{
    // A binary search over the rows without `skip` (-1 for a new row). With keys 10, 20, 20, 30
    // and a new 20, mid 2 is not after it, so lo becomes 3; mid 3 is, so hi becomes 3, the place
    // behind both equals.
    const int count = int(rows_.size()) - (skip >= 0 ? 1 : 0);
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // `mid` counts as if the skipped row were gone: with skip 2, mid 2 means row 3.
        const int actual = (skip >= 0 && mid >= skip) ? mid + 1 : mid;
        if (sortsBefore(row, *rows_[size_t(actual)]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Relies on the other rows being in order already, so comparing with the two neighbours is enough.
// A row equal to a neighbour is not out of order and stays put.
void RowModel::keepInOrder(int row)
{
    if (!sorted_)
        return;
    const int last = int(rows_.size()) - 1;
    const bool outOfOrder = (row > 0 && sortsBefore(*rows_[size_t(row)], *rows_[size_t(row - 1)]))
        || (row < last && sortsBefore(*rows_[size_t(row + 1)], *rows_[size_t(row)]));
    if (!outOfOrder)
        return;
    const int target = sortedInsertPosition(*rows_[size_t(row)], row);
    if (target == row)
        return;
    // Qt wants the row to insert before, counted while the moved row is still in its old place.
    // From row 2 to target 5 that is 6; from 5 to 2 it is 2.
    beginMoveRows({}, row, row, {}, target < row ? target : target + 1);
    const auto from = rows_.begin() + row, to = rows_.begin() + target;
    if (target < row)
        std::rotate(to, from, from + 1);
    else
        std::rotate(from, from + 1, to + 1);
    moved(std::min(row, target));
    endMoveRows();
    Q_EMIT positionsChanged();
}

// Switching sorting off leaves the rows in their present order. Keys are not kept up meanwhile, so
// they are all renewed here.
void RowModel::resort()
{
    if (!sorted_)
        return;
    if (sortsByColumn())
        for (Row *row : rows_)
            renewKey(*row);
    // Tested only after the keys are renewed, as the next append compares its key even with a
    // single row's.
    if (rows_.size() < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Persistent indexes hold row numbers, which the sort makes stale; the ids carry them over to
    // the new positions.
    std::vector<RowId> oldIds;
    oldIds.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        oldIds.push_back(idAt(index.row()));

    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row *a, const Row *b) { return sortsBefore(*a, *b); });
    // Has to precede the rowOf calls below, which would otherwise trust positions from before the
    // sort.
    moved(0);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf(oldIds[size_t(i)]), before[i].column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT positionsChanged();
}

// Arranges for a changed span to be told. A pending Later flush is brought forward to Soon by any
// other change, and then tells the waiting Progress cells as well.
void RowModel::markDirty(int row, int firstColumn, int lastColumn)
{
    const DirtySpan span{row, firstColumn, lastColumn};
    // The same cell again before the flush that tells it (the receive
    // loop's Progress, once a chunk): nothing more to arrange.
    if (flush_ != Flush::None && !dirty_.empty() && dirty_.back() == span)
        return;
    // Past kMostSpans everything is told as changed anyway; looking for
    // the span among thousands would make adding a batch of rows quadratic.
    if (dirty_.size() <= kMostSpans && std::find(dirty_.begin(), dirty_.end(), span) == dirty_.end())
        dirty_.push_back(span);
    if (flush_ == Flush::Soon)
        return;
    const bool again = firstColumn == ColProgress && lastColumn == ColProgress
        && std::find(told_.begin(), told_.end(), span) != told_.end();
    if (again && flush_ == Flush::Later)
        return;
    flush_ = again ? Flush::Later : Flush::Soon;
    // Told 5 ms ago, a Progress cell waits another 15; told 50 ms ago, the wait would be -30 and
    // is raised to 0.
    const qint64 wait = again ? kMostOftenTold.count() - sinceTold_.elapsed() : 0;
    flushTimer_.start(std::chrono::milliseconds(std::max<qint64>(0, wait)));
}

void RowModel::flushDirty()
{
    // State and spans are reset before anything is emitted, so a cell changed by a receiver
    // arranges a flush of its own.
    flush_ = Flush::None;
    std::vector<DirtySpan> spans;
    spans.swap(dirty_);
    sinceTold_.restart();
    const int rows = rowCount();
    // markDirty still stores a 33rd span, and that one tips the flush into a single change for the
    // whole table.
    if (spans.size() > kMostSpans) {
        told_.clear();
        if (rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, kColumnCount - 1));
        return;
    }
    // Rows may have moved since; the view then lays out anew anyway.
    for (const DirtySpan &span : spans)
        if (span.row < rows)
            Q_EMIT dataChanged(index(span.row, span.firstColumn), index(span.row, span.lastColumn));
    // Kept for markDirty, which delays a Progress cell only if it was among the spans told last.
    told_ = std::move(spans);
}
