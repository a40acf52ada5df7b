#pragma once

#include "platform/drop_data.h"
#include "platform/row_model.h"

#include <QTreeView>
#include <optional>

// Keys of the list that its handler tells apart.
enum class ListKey { Enter, Delete, Other };

// The download list `List`: a report view with a check box per row, an
// in-place editor for the first cell that only the program opens, a drop
// target for other programs' data, and row access by 1-based position.
// Rows are reached through RowId, which survives moves; every access to a
// row that is no longer there fails with a Failure.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);

    // ListItems
    RowId Add(const QString &text);
    int Count() const { return model_.rowCount(); }
    RowId Item(int position) const;
    void Remove(int position);
    bool Exists(RowId row) const { return model_.rowOf(row) >= 0; }

    // One row
    int Index(RowId row) const { return rowOf(row) + 1; }
    QString Text(RowId row) const { return model_.cell(rowOf(row), ColURL); }
    void SetText(RowId row, const QString &text) { model_.setCell(rowOf(row), ColURL, text); }
    QString SubItem(RowId row, int k) const;
    void SetSubItem(RowId row, int k, const QString &text);
    bool Selected(RowId row) const;
    void SetSelected(RowId row, bool selected);
    bool Checked(RowId row) const { return model_.checked(rowOf(row)); }
    void SetChecked(RowId row, bool checked) { model_.setChecked(rowOf(row), checked); }
    bool Ghosted(RowId row) const { return model_.ghosted(rowOf(row)); }
    void SetGhosted(RowId row, bool ghosted) { model_.setGhosted(rowOf(row), ghosted); }

    // The current row, on which in-place editing acts.
    std::optional<RowId> SelectedItem() const;
    void SetSelectedItem(RowId row);

    int SortKey() const { return model_.sortColumn(); }
    void SetSortKey(int key);
    bool Sorted() const { return model_.sorted(); }
    void SetSorted(bool sorted) { model_.setSorted(sorted); }
    void SetCompare(RowModel::Compare compare) { model_.setCompare(std::move(compare)); }

    void StartLabelEdit();
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    RowModel &rows() { return model_; }

Q_SIGNALS:
    void ItemCheck(RowId row);
    // An in-place edit ends; the text is stored afterwards unless cancel is set.
    void AfterLabelEdit(bool &cancel, const QString &newString);
    void ColumnClick(int headerIndex);
    void KeyDown(ListKey key, Qt::KeyboardModifiers shift);
    void OLEDragDrop(const DropData &data);
    // Rows were added, removed or reordered: row positions may have changed.
    void PositionsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class UrlEditDelegate;
    int rowOf(RowId row) const;
    void commitLabelEdit(const QModelIndex &index, const QString &text);

    RowModel model_;
    std::optional<RowId> editedRow_;  // the current row while an edit is committed
};
