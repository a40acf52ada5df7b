/*
 * Keeps the rows in one vector in display order and looks a row up by its id, so an id stays good
 * while rows move and a position does not. Text written to an existing row goes through setCell(),
 * which keeps a sorted list in order by moving just that row; a new key or setSorted(true) sorts
 * the whole list again. Callbacks run once the vector is up to date, so they can query the list.
 */
#include "support/fake_list.h"

#include "base/failure.h"
#include "list/row_order.h"

#include <algorithm>

namespace {
void checkColumn(int k)
{
    // Column 0 is refused as well: sub-items run from 1 to kColumnCount - 1.
    if (k < 1 || k >= kColumnCount)
        throw Failure(QStringLiteral("Es gibt keine Spalte %1").arg(k));
}
}

RowId FakeList::Add(const QString &text)
{
    const RowId id = nextId_++;
    Row row;
    row.id = id;
    row.cells[ColURL] = text;
    rows_.push_back(std::move(row));
    if (sorted_)
        place(rows_.size() - 1);
    positionsChanged();
    return id;
}

RowId FakeList::Item(int position) const
{
    if (position < 1 || position > Count())
        throw Failure(QStringLiteral("Es gibt keine Zeile an Position %1").arg(position));
    return rows_[size_t(position - 1)].id;
}

void FakeList::Remove(int position)
{
    // The id is read before the erase, since afterwards the position holds the next row or none; a
    // bad position throws here, with the list still untouched.
    const RowId row = Item(position);
    rows_.erase(rows_.begin() + (position - 1));
    if (current_ == row)
        current_.reset();
    positionsChanged();
}

int FakeList::Index(RowId row) const
{
    return int(&at(row) - rows_.data()) + 1;
}

QString FakeList::SubItem(RowId row, int k) const
{
    checkColumn(k);
    return at(row).cells[size_t(k)];
}

void FakeList::SetSubItem(RowId row, int k, const QString &text)
{
    checkColumn(k);
    setCell(row, k, text);
    if (onSetSubItem)
        onSetSubItem(row, k);
}

void FakeList::SetText(RowId row, const QString &text)
{
    setCell(row, ColURL, text);
}

void FakeList::SetSelectedItem(RowId row)
{
    at(row);
    current_ = row;
}

void FakeList::SetSortKey(int key)
{
    sortKey_ = key;
    setSorted(sorted_);
}

void FakeList::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted_)
        return;
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row &a, const Row &b) { return sortsBefore(a, b); });
    positionsChanged();
}

void FakeList::click(RowId row, bool checked)
{
    if (at(row).checked == checked)
        return;
    at(row).checked = checked;
    if (onItemCheck)
        onItemCheck(row);
}

const FakeList::Row *FakeList::find(RowId row) const
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [row](const Row &r) { return r.id == row; });
    return it == rows_.end() ? nullptr : &*it;
}

const FakeList::Row &FakeList::at(RowId row) const
{
    if (const Row *found = find(row))
        return *found;
    throw Failure(QStringLiteral("Die Zeile ist nicht mehr in der Liste"));
}

FakeList::Row &FakeList::at(RowId row)
{
    return const_cast<Row &>(std::as_const(*this).at(row));
}

void FakeList::setCell(RowId row, int column, const QString &text)
{
    Row &r = at(row);
    r.cells[size_t(column)] = text;
    if (!sorted_ || column != sortKey_)
        return;
    // The other rows are already in order, so comparing with the two neighbours is enough. With
    // keys 1, 3, 5, changing 3 to 4 moves nothing and reports nothing; changing it to 6 moves the
    // row to the end.
    const size_t index = size_t(&r - rows_.data());
    const bool inOrder = (index == 0 || !sortsBefore(r, rows_[index - 1]))
        && (index + 1 == rows_.size() || !sortsBefore(rows_[index + 1], r));
    if (inOrder)
        return;
    place(index);
    positionsChanged();
}

bool FakeList::sortsBefore(const Row &a, const Row &b) const
{
    if (sortKey_ < 0 || sortKey_ >= kColumnCount)
        return false;  // a key that names no column leaves the order as it is
    return compareCells(a.cells[size_t(sortKey_)], b.cells[size_t(sortKey_)], sortKey_) < 0;
}

void FakeList::place(size_t index)
{
    // The row is taken out first because upper_bound needs a sorted range, and the row at its old
    // index may break the order.
    Row row = std::move(rows_[index]);
    rows_.erase(rows_.begin() + qsizetype(index));
    const auto to = std::upper_bound(rows_.begin(), rows_.end(), row,
                                     [this](const Row &a, const Row &b) { return sortsBefore(a, b); });
    rows_.insert(to, std::move(row));
}

void FakeList::positionsChanged()
{
    if (onPositionsChanged)
        onPositionsChanged();
}
