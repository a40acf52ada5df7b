#pragma once

#include "list/download_list.h"
#include "list/drop_data.h"
#include "platform/listview/row_model.h"

#include <QTreeView>
#include <optional>

// The download list `List`: a report view with a check box per row, an
// in-place editor for the first cell that only the program opens, a drop
// target for other programs' data, and row access by 1-based position.
// Rows are reached through RowId, which survives moves; every access to a
// row that is no longer there fails with a Failure.
class ListView : public QTreeView, public DownloadList {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);

    // ListItems
    RowId Add(const QString &text) override;
    int Count() const override { return model_.rowCount(); }
    RowId Item(int position) const override;
    void Remove(int position) override;
    void RemoveRun(int position, int count) override;
    bool Exists(RowId row) const override { return model_.rowOf(row) >= 0; }

    // One row
    int Index(RowId row) const override { return rowOf(row) + 1; }
    QString Text(RowId row) const override { return model_.cell(rowOf(row), ColURL); }
    void SetText(RowId row, const QString &text) { model_.setCell(rowOf(row), ColURL, text); }
    QString SubItem(RowId row, int k) const override;
    void SetSubItem(RowId row, int k, const QString &text) override;
    bool Selected(RowId row) const override;
    void SetSelected(RowId row, bool selected) override;
    bool Checked(RowId row) const override { return model_.checked(rowOf(row)); }
    void SetChecked(RowId row, bool checked) override { model_.setChecked(rowOf(row), checked); }
    bool Ghosted(RowId row) const { return model_.ghosted(rowOf(row)); }
    void SetGhosted(RowId row, bool ghosted) override { model_.setGhosted(rowOf(row), ghosted); }
    void SetContinuedFrom(RowId row, qint64 bytes) override { model_.setContinuedFrom(rowOf(row), bytes); }

    // The current row, on which in-place editing acts.
    std::optional<RowId> SelectedItem() const override;
    void SetSelectedItem(RowId row) override;

    int SortKey() const override { return model_.sortColumn(); }
    void SetSortKey(int key) override;
    bool Sorted() const { return model_.sorted(); }
    void SetSorted(bool sorted) { model_.setSorted(sorted); }
    void SetKeyMaker(CellKeyMaker maker) { model_.setKeyMaker(maker); }

    void StartLabelEdit() override;
    // The header text of a column, and the alignment of its header and cells.
    void SetColumnHeader(int column, const QString &text, Qt::Alignment alignment);
    void SetFocus() override { setFocus(Qt::OtherFocusReason); }
    // Ctrl+V and the menu's "Einfügen": the clipboard's data, handed on as
    // a drop (OLEDragDrop), so that a paste adds what dropping it would.
    void Paste();

    RowModel &rows() { return model_; }

Q_SIGNALS:
    void ItemCheck(RowId row);
    // An in-place edit ends; the text is stored afterwards unless cancel is set.
    void AfterLabelEdit(bool &cancel, const QString &newString);
    void ColumnClick(int headerIndex);
    void KeyDown(ListKey key, Qt::KeyboardModifiers shift);
    void OLEDragDrop(const DropData &data);
    // The user asks for a row's context menu (right click, the menu key or
    // Shift+F10), to be shown at `globalPos`.
    void RowMenuRequested(RowId row, const QPoint &globalPos);
    // The same on the list's empty space, or on a list without a current row.
    void ListMenuRequested(const QPoint &globalPos);
    // Rows were added, removed or reordered: row positions may have changed.
    void PositionsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    friend class UrlEditDelegate;
    int rowOf(RowId row) const;
    bool toggleCheckFromAnyCell(QKeyEvent *event);
    bool toggleSelection(QKeyEvent *event);
    void requestRowMenu(const QModelIndex &index, const QPoint &globalPos);
    void applyCurrent();
    void commitLabelEdit(const QModelIndex &index, const QString &text);

    RowModel model_;
    std::optional<RowId> editedRow_;  // the current row while an edit is committed
    // A current row set by the program, handed to the view once the event
    // loop turns (or before anything needs it): each change of the view's
    // current row lays the view out anew and tells the accessibility bridge,
    // which then keeps that cell for good, so rows added in a batch must not
    // change it one by one.
    std::optional<RowId> pendingCurrent_;
    bool applyingCurrent_ = false;
};
