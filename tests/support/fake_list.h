#pragma once

#include "base/columns.h"
#include "list/download_list.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The download list in memory, for tests of the list and transfer logic
// that need no widget. It fails where the list control fails (a row that is
// gone, a position or column that does not exist), and once setSorted(true)
// keeps its rows ordered as the control does: by compareCells on the sort
// key's column, a new row after its equals, a row whose sort cell changes
// moved to its place. What the control would report goes to the callbacks.
class FakeList : public DownloadList {
public:
    RowId Add(const QString &text) override;
    int Count() const override { return int(rows_.size()); }
    RowId Item(int position) const override;
    void Remove(int position) override;
    bool Exists(RowId row) const override { return find(row) != nullptr; }

    int Index(RowId row) const override;
    QString Text(RowId row) const override { return at(row).cells[ColURL]; }
    QString SubItem(RowId row, int k) const override;
    void SetSubItem(RowId row, int k, const QString &text) override;
    bool Selected(RowId row) const override { return at(row).selected; }
    void SetSelected(RowId row, bool selected) override { at(row).selected = selected; }
    bool Checked(RowId row) const override { return at(row).checked; }
    void SetChecked(RowId row, bool checked) override { at(row).checked = checked; }
    void SetGhosted(RowId row, bool ghosted) override { at(row).ghosted = ghosted; }
    void SetContinuedFrom(RowId row, qint64 bytes) override { at(row).continuedFrom = bytes; }

    // The current row; it goes with its row when that is removed.
    std::optional<RowId> SelectedItem() const override { return current_; }
    void SetSelectedItem(RowId row) override;

    int SortKey() const override { return sortKey_; }
    void SetSortKey(int key) override;

    void StartLabelEdit() override { ++labelEditsStarted; }
    void SetFocus() override { ++focusRequests; }

    // The test's side.
    bool Ghosted(RowId row) const { return at(row).ghosted; }
    void SetText(RowId row, const QString &text);  // as a finished edit stores it
    void setSorted(bool sorted);
    // A click on the row's check box: a change is reported to onItemCheck,
    // as the control reports only the user's changes.
    void click(RowId row, bool checked);

    std::function<void(RowId)> onItemCheck;
    // Rows were added, removed or moved.
    std::function<void()> onPositionsChanged;
    // A sub-item was written.
    std::function<void(RowId, int)> onSetSubItem;
    int labelEditsStarted = 0;
    int focusRequests = 0;

private:
    struct Row {
        RowId id = 0;
        std::array<QString, kColumnCount> cells;
        bool checked = false;
        bool ghosted = false;
        qint64 continuedFrom = 0;
        bool selected = false;
    };

    const Row *find(RowId row) const;
    const Row &at(RowId row) const;
    Row &at(RowId row);
    void setCell(RowId row, int column, const QString &text);
    bool sortsBefore(const Row &a, const Row &b) const;
    // Moves the row at `index` after the last row that does not sort after it.
    void place(size_t index);
    void positionsChanged();

    std::vector<Row> rows_;
    RowId nextId_ = 1;
    std::optional<RowId> current_;
    int sortKey_ = ColURL;
    bool sorted_ = false;
};
