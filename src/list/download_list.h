#pragma once

#include "base/row_id.h"

#include <QString>
#include <optional>

// Keys of the list that its key handler tells apart.
enum class ListKey { Enter, Delete, Other };

// What the program needs of the download list control `List`. Rows are
// reached by their RowId, which survives moves, and by their 1-based
// position; every operation on a row that is no longer there, a position or
// a column that does not exist, fails with a Failure.
//
// The control's notifications (a check box changed by the user, the end of
// an in-place edit, a header click, a key, a drop, and a change of row
// positions) are connected to the handlers by the window that puts the
// program together.
class DownloadList {
public:
    virtual ~DownloadList() = default;

    // ListItems
    virtual RowId Add(const QString &text) = 0;  // appended, or placed by the sort order
    virtual int Count() const = 0;
    virtual RowId Item(int position) const = 0;
    virtual void Remove(int position) = 0;
    // Removes `count` adjacent rows from `position` on, as that many
    // Remove(position) would; a list may do it in one step.
    virtual void RemoveRun(int position, int count)
    {
        for (int i = 0; i < count; ++i)
            Remove(position);
    }
    virtual bool Exists(RowId row) const = 0;

    // One row; k counts sub-items from 1 (the `Name` cell) to 6.
    virtual int Index(RowId row) const = 0;
    virtual QString Text(RowId row) const = 0;
    virtual QString SubItem(RowId row, int k) const = 0;
    virtual void SetSubItem(RowId row, int k, const QString &text) = 0;
    virtual bool Selected(RowId row) const = 0;
    virtual void SetSelected(RowId row, bool selected) = 0;
    virtual bool Checked(RowId row) const = 0;
    virtual void SetChecked(RowId row, bool checked) = 0;
    virtual void SetGhosted(RowId row, bool ghosted) = 0;
    // What a continued download's file held before its rest began, for
    // what the list tells of the row's progress; 0 for a download that was
    // not continued.
    virtual void SetContinuedFrom(RowId row, qint64 bytes) = 0;

    // The current row, on which in-place editing acts.
    virtual std::optional<RowId> SelectedItem() const = 0;
    virtual void SetSelectedItem(RowId row) = 0;

    // 0 names the URL column, k sub-item k.
    virtual int SortKey() const = 0;
    virtual void SetSortKey(int key) = 0;

    virtual void StartLabelEdit() = 0;
    virtual void SetFocus() = 0;

protected:
    DownloadList() = default;
    DownloadList(const DownloadList &) = default;
    DownloadList &operator=(const DownloadList &) = default;
};
