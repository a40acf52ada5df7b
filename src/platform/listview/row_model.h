#pragma once

#include "base/columns.h"
#include "base/row_id.h"
#include "base/row_ordering.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <unordered_map>
#include <vector>

// The rows of the download list in display order. Cell texts are stored here
// and read back unchanged; the view is told about changed cells once per
// event-loop turn at most, because the receive loop rewrites a cell every
// kilobyte.
// While sorting is on, the rows are kept ordered by the sort column: a new
// row is placed after its equals, and a row whose sort cell changes moves.
// Each row keeps the key of its sort cell, made by the key maker the list
// is given when the row or that cell is new or the sort column changes, so
// that placing a row compares keys, not texts. Without a key maker the rows
// stay in the order they came in.
class RowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Whether the row is dimmed (a bool); the view picks the colours.
    static constexpr int GhostedRole = Qt::UserRole + 1;
    // What a continued download had before its rest began (a qint64, 0 when
    // it was not continued); the Progress cell's tool tip tells it.
    static constexpr int ContinuedFromRole = Qt::UserRole + 2;

    explicit RowModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The view lays out every row again whenever a row is inserted or moves;
    // these answer it without a detour (the rows of this list never have
    // children, which Qt::ItemNeverHasChildren in flags() also tells).
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || row < 0 || row >= int(rows_.size()) || column < 0 || column >= kColumnCount)
            return {};
        return createIndex(row, column);
    }
    bool hasChildren(const QModelIndex &parent = {}) const override { return !parent.isValid() && !rows_.empty(); }
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    RowId append(const QString &text);
    void removeAt(int row) { removeRun(row, 1); }
    // Removes `count` adjacent rows from `row` on, told to the view at once.
    void removeRun(int row, int count);
    int rowOf(RowId id) const;  // -1 when the row is gone
    RowId idAt(int row) const
    {
        lastLookup_ = row;  // a row reached by position is often asked about next
        return rows_[size_t(row)]->id;
    }

    const QString &cell(int row, int column) const { return rows_[size_t(row)]->cells[size_t(column)]; }
    void setCell(int row, int column, const QString &text);
    bool checked(int row) const { return rows_[size_t(row)]->checked; }
    void setChecked(int row, bool checked);
    bool ghosted(int row) const { return rows_[size_t(row)]->ghosted; }
    void setGhosted(int row, bool ghosted);
    void setContinuedFrom(int row, qint64 bytes);

    // The header text of a column, and the alignment of its header and cells.
    void setColumnHeader(int column, const QString &text, Qt::Alignment alignment);

    int sortColumn() const { return sortColumn_; }
    void setSortColumn(int column);
    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);
    void setKeyMaker(CellKeyMaker maker);

Q_SIGNALS:
    // The user changed a row's check box (not emitted for setChecked).
    void userChecked(RowId id);
    // Rows were inserted, removed or moved, so positions have changed.
    void positionsChanged();

private:
    struct Row {
        RowId id;
        std::array<QString, kColumnCount> cells;
        bool checked = false;
        bool ghosted = false;
        qint64 continuedFrom = 0;
        // The key of the sort cell while sorting is on.
        CellOrderKey sortKey;
        // Where the row is shown; see validBelow_.
        mutable int position = 0;
    };

    bool sortsByColumn() const
    {
        return sorted_ && keyMaker_ && sortColumn_ >= 0 && sortColumn_ < kColumnCount;
    }
    void renewKey(Row &row) const;
    bool sortsBefore(const Row &a, const Row &b) const;
    int sortedInsertPosition(const Row &row, int skip) const;
    void keepInOrder(int row);
    void resort();
    void moved(int first);
    void markDirty(int row, int firstColumn, int lastColumn);
    void flushDirty();

    struct Header {
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    // The rows, found by id; a node each, so a row stays where it is in
    // memory while others come and go.
    std::unordered_map<RowId, Row> byId_;
    // The same rows in display order. Plain pointers, so that inserting,
    // removing and moving a row shifts this array in one move of memory.
    std::vector<Row *> rows_;
    std::array<Header, kColumnCount> headers_;
    // Each row's cached position is correct below validBelow_ and renewed
    // from there when a row beyond it is asked about, so that adding or
    // removing a row costs nothing here. The last answer is checked first:
    // the receive loop asks about the same row every kilobyte, the removal
    // walk about the row it has just reached by position.
    mutable int validBelow_ = 0;
    mutable int lastLookup_ = -1;
    RowId nextId_ = 1;
    int sortColumn_ = 0;
    bool sorted_ = false;
    CellKeyMaker keyMaker_ = nullptr;
    // Changed cells, told to the view together: a cell at a time, since a
    // change of a whole row repaints and re-measures all of it.
    static constexpr size_t kMostSpans = 32;  // beyond this, one change for everything
    struct DirtySpan {
        int row, firstColumn, lastColumn;
        bool operator==(const DirtySpan &) const = default;
    };
    std::vector<DirtySpan> dirty_;
    // A Progress cell told of at the last telling (that of a running
    // download, rewritten every kilobyte) is told again after kMostOftenTold
    // at the earliest: painting it at every turn of the event loop took more
    // of the window's thread than the download itself, and an eye follows no
    // more than this. Any other change is told at the next turn, also one of
    // a cell told at the last telling: a short download's "Fertig" comes
    // within kMostOftenTold of its "Empfangen".
    static constexpr std::chrono::milliseconds kMostOftenTold{20};
    enum class Flush { None, Soon, Later };
    Flush flush_ = Flush::None;
    std::vector<DirtySpan> told_;
    QElapsedTimer sinceTold_;
    QTimer flushTimer_;
};
