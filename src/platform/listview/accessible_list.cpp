#include "platform/listview/accessible_list.h"

#include "base/columns.h"
#include "platform/listview/accessible_leaf.h"
#include "platform/listview/check_cell_label.h"
#include "platform/listview/list_view.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {
using ListAccessibility::kSpacing;
using ListAccessibility::kValueInterval;

// Children of the list: the column headers first, then the cells row by row,
// the numbering the tree view uses in its focus and selection events.
int childIndexOf(int row, int column)
{
    // The headers take the first kColumnCount indexes, which is why rows count from one here. With
    // five columns, row 1, column 3 would be (1 + 1) * 5 + 3 = 13. AccessibleList::child() undoes
    // this formula, so the two must change together.
    return (row + 1) * kColumnCount + column;
}

// Cells whose text the receive loop rewrites many times a second.
bool changesOften(int column)
{
    // Cells in these columns are collected by cellsChanged() and told when throttle_ fires; other
    // columns take the quicker path through spacing_.
    return column == ColProgress || column == ColCPS;
}

QString actionDescription(const QString &name)
{
    if (name == QLatin1String(ListAccessibility::ToggleAction))
        return QStringLiteral("Startet den Download der Zeile oder bricht ihn ab");
    return {};
}

// What the list's cells and column headers share: objects of their own in
// the list, without children or a widget, whose text nobody sets.
class ListPart : public AccessibleLeaf {
public:
    // As object() is null, Qt cannot find or release such a part through a QObject. AccessibleList
    // therefore registers each part it makes and deletes it by its id.
    explicit ListPart(ListView *view) : view_(view) {}

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_); }

protected:
    // Turns null when the view is destroyed, so a part that outlives it can still be asked whether
    // it is valid.
    QPointer<ListView> view_;
};

class ListCell : public ListPart, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    ListCell(ListView *view, RowId row, int column) : ListPart(view), row_(row), column_(column)
    {
        remember();
    }

    RowId rowId() const { return row_; }
    int column() const { return column_; }

    // The cell's row in display order; -1 once the row or the list is gone.
    int position() const
    {
        // The rows are consulted only while they are the view's model; otherwise the cell counts
        // as gone. Since isValid() and the queries that read the row go through here, they all
        // agree on that.
        if (!view_ || view_->model() != &view_->rows())
            return -1;
        return view_->rows().rowOf(row_);
    }

    // Tells the changes since the last telling (or since the cell was made).
    void tellChanges()
    {
        const QString shown = inWords();
        if (shown != toldText_) {
            toldText_ = shown;
            if (column_ != ColURL) {
                QAccessibleEvent event(this, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            } else if (label_) {
                label_->tellNameChanged();
            }
        }
        if (column_ == ColURL && isValid()) {
            const bool checked = view_->rows().checked(position());
            if (checked != toldChecked_) {
                toldChecked_ = checked;
                QAccessible::State changed;
                changed.checked = true;
                QAccessibleStateChangeEvent event(this, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
    }

    // QAccessibleInterface
    bool isValid() const override { return position() >= 0; }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    // The cell in words, as the list shows it (a rate with its unit). The
    // check box cell has no name of its own: its text labels it (see
    // CheckCellLabel).
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && column_ != ColURL ? inWords() : QString();
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        if (column_ != ColURL || !(match & QAccessible::Label) || !isValid())
            return {};
        return {{label().label(), QAccessible::Label}};
    }

    QRect rect() const override
    {
        const int row = position();
        if (row < 0)
            return {};
        // visualRect() answers in viewport coordinates, so the viewport's own origin is added, not
        // the view's, which would be off by the header and frame. A null rectangle means the cell
        // is not laid out and is passed on as empty.
        const QRect r = view_->visualRect(view_->rows().index(row, column_));
        if (r.isNull())
            return {};
        return r.translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int row = position();
        if (row < 0)
            return state;
        const QModelIndex index = view_->rows().index(row, column_);
        const QRect shown(view_->mapToGlobal(QPoint(0, 0)), view_->size());
        if (!shown.intersects(rect()))
            state.invisible = true;
        state.selectable = true;
        state.focusable = true;
        state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        state.selected = view_->selectionModel()->isSelected(index);
        // The current cell stands for the list while the list has the
        // keyboard focus, and only then: not while the editor or a button has it.
        state.focused = view_->hasFocus() && view_->selectionModel()->currentIndex() == index;
        if (column_ == ColURL) {
            state.checkable = true;
            state.checked = view_->rows().checked(row);
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TableCellInterface:
            return static_cast<QAccessibleTableCellInterface *>(this);
        case QAccessible::ActionInterface:
            return column_ == ColURL ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
        default:
            return nullptr;
        }
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        const int row = position();
        return row >= 0 && view_->selectionModel()->isSelected(view_->rows().index(row, column_));
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *list = parent();
        if (!list)
            return {};
        // A column's number is also its header's child index, because the headers come first in
        // the list's numbering.
        QAccessibleInterface *header = list->child(column_);
        return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return position(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // QAccessibleActionInterface: the check box cell toggles the box.
    QStringList actionNames() const override { return {QLatin1String(ListAccessibility::ToggleAction)}; }
    QString localizedActionName(const QString &name) const override
    {
        return name == QLatin1String(ListAccessibility::ToggleAction) ? QStringLiteral("Umschalten") : QString();
    }
    QString localizedActionDescription(const QString &name) const override { return actionDescription(name); }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return name == QLatin1String(ListAccessibility::ToggleAction) ? QStringList{QStringLiteral("Space")}
                                                                      : QStringList{};
    }
    void doAction(const QString &name) override
    {
        const int row = position();
        if (row < 0 || column_ != ColURL || name != QLatin1String(ListAccessibility::ToggleAction))
            return;
        // The way a click on the box goes, so the list tells of the user's tick.
        const bool checked = view_->rows().checked(row);
        view_->rows().setData(view_->rows().index(row, ColURL), checked ? Qt::Unchecked : Qt::Checked,
                              Qt::CheckStateRole);
    }

private:
    QString inWords() const
    {
        const int row = position();
        if (row < 0)
            return {};
        return view_->rows().data(view_->rows().index(row, column_), Qt::AccessibleTextRole).toString();
    }

    // Made when first asked for: most cells are never asked about.
    CheckCellLabel &label() const
    {
        if (!label_)
            label_ = std::make_unique<CheckCellLabel>(const_cast<ListCell *>(this), [this] { return inWords(); });
        return *label_;
    }

    void remember()
    {
        toldText_ = inWords();
        const int row = position();
        toldChecked_ = row >= 0 && view_->rows().checked(row);
    }

    RowId row_;
    int column_;
    // What was last told of the cell.
    QString toldText_;
    bool toldChecked_ = false;
    mutable std::unique_ptr<CheckCellLabel> label_;
};

// A column header, fixed to its column number, which serves as its child index as well. It depends
// on no row and stays valid while the view shows its own rows.
class ListHeaderCell : public ListPart {
public:
    ListHeaderCell(ListView *view, int column) : ListPart(view), column_(column) {}

    bool isValid() const override { return view_ && view_->model() == &view_->rows(); }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return view_->rows().headerData(column_, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QHeaderView *header = view_->header();
        // The section's position is taken relative to the header's viewport, so horizontal
        // scrolling is already accounted for.
        return QRect(header->mapToGlobal(QPoint(header->sectionViewportPosition(column_), 0)),
                     QSize(header->sectionSize(column_), header->height()));
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !view_->header()->isVisible();
        return state;
    }

    int column() const { return column_; }

private:
    int column_;
};

// Qt tells only of the list when it gets the focus back (from the URL
// editor, a button), not of its current cell, so a screen reader knows of
// no cell whose check box it could report. Told once the list's own focus
// report is out.
// Nor does Qt tell anything when the focused list loses its last row: the
// screen reader stays on a cell that is gone and says nothing. The list
// itself is told as the focus then, once the rows have gone.
class FocusTeller : public QObject {
public:
    explicit FocusTeller(ListView *view) : QObject(view), view_(view)
    {
        view->installEventFilter(this);
        connect(&view->rows(), &QAbstractItemModel::rowsRemoved, this, [this] {
            if (!emptiedDue_)
                QMetaObject::invokeMethod(this, &FocusTeller::tellEmptied, Qt::QueuedConnection);
            emptiedDue_ = true;
        });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, &FocusTeller::tellCurrent, Qt::QueuedConnection);
        // The event is only watched: returning true would swallow it and keep the view from
        // handling its own focus.
        return false;
    }

private:
    void tellCurrent()
    {
        // This runs later from the event loop, by which time the focus may have moved on; telling
        // a cell then would pull a screen reader back to the list.
        if (!QAccessible::isActive() || !view_->hasFocus())
            return;
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid())
            return;
        QAccessibleEvent event(view_, QAccessible::Focus);
        event.setChild(childIndexOf(current.row(), current.column()));
        QAccessible::updateAccessibility(&event);
    }

    void tellEmptied()
    {
        emptiedDue_ = false;
        if (!QAccessible::isActive() || !view_->hasFocus() || view_->currentIndex().isValid())
            return;
        QAccessibleEvent event(view_, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }

    ListView *view_;
    bool emptiedDue_ = false;  // a removal's tellEmptied is on its way
};

class AccessibleList : public QAccessibleObject, public QAccessibleTableInterface {
public:
    explicit AccessibleList(ListView *view) : QAccessibleObject(view), view_(view)
    {
        // This class is no QObject, so the timers stand in for it: connections made on them end
        // when they are destroyed with it, and no callback can reach a dead `this`. The row
        // removal signal uses throttle_ as its context for the same reason.
        throttle_.setSingleShot(true);
        throttle_.setInterval(kValueInterval);
        QObject::connect(&throttle_, &QTimer::timeout, [this] { tell(pending_); });
        spacing_.setSingleShot(true);
        spacing_.setInterval(kSpacing);
        QObject::connect(&spacing_, &QTimer::timeout, [this] {
            // A spacing in which something was told is followed by another.
            if (tell(spaced_))
                spacing_.start();
        });
        // Before the rows go, while their identities can still be read.
        QObject::connect(&view->rows(), &QAbstractItemModel::rowsAboutToBeRemoved, &throttle_,
                         [this](const QModelIndex &, int first, int last) { forgetRows(first, last); });
        new FocusTeller(view);  // a child of the view
    }

    ~AccessibleList() override
    {
        // Qt's registry holds the parts, so they are released through their ids. A header id of 0
        // means that this header was never asked for.
        for (const auto &[key, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        for (const QAccessible::Id id : headers_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return view_ && view_->model() == &view_->rows(); }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !view_->isVisible();
        if (!isValid())
            return state;
        // Focused itself only while it has no current cell to stand for it
        // (the empty list): one object at a time has the focus.
        state.focusable = view_->focusPolicy() != Qt::NoFocus;
        state.focused = view_->hasFocus() && !view_->currentIndex().isValid();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Description)
            return view_->accessibleDescription();
        return t == QAccessible::Name ? view_->accessibleName() : QString();
    }
    QRect rect() const override
    {
        if (!isValid() || !view_->isVisible())
            return {};
        return QRect(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    }
    QAccessibleInterface *parent() const override
    {
        return view_ ? QAccessible::queryAccessibleInterface(view_->parentWidget()) : nullptr;
    }

    int childCount() const override
    {
        if (!isValid())
            return 0;
        // The index one past the last cell equals the number of headers and cells together. With
        // five columns and 3 rows that is (3 + 1) * 5 = 20; an open editor takes index 20 and
        // makes the count 21.
        return childIndexOf(rowCount(), 0) + (openEditor() ? 1 : 0);
    }

    QAccessibleInterface *child(int index) const override
    {
        if (!isValid() || index < 0)
            return nullptr;
        if (index < kColumnCount)
            return header(index);
        // The inverse of childIndexOf(): with five columns, index 13 gives row 13 / 5 - 1 = 1 and
        // column 13 % 5 = 3. Header indexes have been dealt with above, so the row cannot be
        // negative.
        const int row = index / kColumnCount - 1, column = index % kColumnCount;
        if (row < rowCount())
            return cell(row, column);
        // The URL editor lies in the list's viewport, which holds nothing else
        // and stands for it here: an edited URL is part of the list.
        if (index == childIndexOf(rowCount(), 0) && openEditor())
            return QAccessible::queryAccessibleInterface(view_->viewport());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!isValid() || !child)
            return -1;
        // Must give the number under which child() returns the same object. A cell whose row is
        // gone yields -1, and the viewport counts as a child only while an editor is open in it.
        if (const auto *cell = dynamic_cast<const ListCell *>(child)) {
            const int row = cell->position();
            return row < 0 ? -1 : childIndexOf(row, cell->column());
        }
        if (const auto *header = dynamic_cast<const ListHeaderCell *>(child))
            return header->column();
        if (child->object() == view_->viewport() && openEditor())
            return childIndexOf(rowCount(), 0);
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        // indexAt() expects viewport coordinates. A point with no row under it gives an invalid
        // index and so no child.
        const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cell(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        if (!isValid())
            return nullptr;
        // While a URL is being edited the keyboard focus lies in the editor, so it comes before
        // the current cell. The line edit itself is returned here, whereas child() offers the
        // viewport that holds it.
        if (QLineEdit *editor = openEditor(); editor && editor->hasFocus())
            return QAccessible::queryAccessibleInterface(editor);
        const QModelIndex current = view_->currentIndex();
        return current.isValid() ? cell(current.row(), current.column()) : nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (!isValid() || row < 0 || row >= rowCount() || column < 0 || column >= kColumnCount)
            return nullptr;
        return cell(row, column);
    }
    QString columnDescription(int column) const override
    {
        return isValid() ? view_->rows().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return kColumnCount; }
    int rowCount() const override { return isValid() ? view_->rows().rowCount() : 0; }

    // Selection is counted in whole rows: two selected rows of five columns make 10 cells. That is
    // also why the column selection queries answer with nothing.
    int selectedCellCount() const override { return selectedRowCount() * kColumnCount; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (const int row : selectedRows())
            for (int column = 0; column < kColumnCount; ++column)
                cells << cell(row, column);
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (!isValid())
            return rows;
        for (const QModelIndex &index : view_->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return isValid() && view_->selectionModel()->isRowSelected(row, {});
    }
    bool selectRow(int row) override { return selectRow(row, QItemSelectionModel::Select); }
    bool unselectRow(int row) override { return selectRow(row, QItemSelectionModel::Deselect); }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Called by Qt for every change of the view's rows while assistive
    // technology listens.
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Other kinds of change need no work here: removed rows are handled before they go, moved
        // rows keep their identity and thus their cells, and new rows get cells when someone asks.
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::DataChanged)
            cellsChanged(event->firstRow(), event->lastRow(), event->firstColumn(), event->lastColumn());
    }

private:
    // Unique because a column is always below kColumnCount: with five columns, row identity 7 and
    // column 2 give 37, and identity 8 starts at 40.
    static quint64 keyOf(RowId row, int column) { return row * kColumnCount + quint64(column); }

    QLineEdit *openEditor() const
    {
        // Looked up afresh on each call, so no pointer to a short-lived editor is kept. A hidden
        // line edit does not count as open.
        for (QObject *child : view_->viewport()->children())
            if (auto *editor = qobject_cast<QLineEdit *>(child); editor && editor->isVisible())
                return editor;
        return nullptr;
    }

    ListCell *cell(int row, int column) const
    {
        // The row must be in range, which the callers check. The object is registered when made,
        // so that later calls get the same one back by id; a second object for one cell would have
        // its own memory of what was told.
        const RowId id = view_->rows().idAt(row);
        const auto found = cells_.find(keyOf(id, column));
        if (found != cells_.end())
            return static_cast<ListCell *>(QAccessible::accessibleInterface(found->second));
        auto *made = new ListCell(view_, id, column);
        cells_.emplace(keyOf(id, column), QAccessible::registerAccessibleInterface(made));
        return made;
    }

    QAccessibleInterface *header(int column) const
    {
        // An id of 0 marks a header not made yet. The column must lie between 0 and kColumnCount -
        // 1, as it indexes the array directly.
        QAccessible::Id &id = headers_[size_t(column)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new ListHeaderCell(view_, column));
        return QAccessible::accessibleInterface(id);
    }

    bool selectRow(int row, QItemSelectionModel::SelectionFlag how)
    {
        if (!isValid() || row < 0 || row >= rowCount())
            return false;
        // Rows widens the index in column 0 to the entire row. Without a clearing flag the other
        // rows keep their selection, so calls for several rows add up.
        view_->selectionModel()->select(view_->rows().index(row, 0), how | QItemSelectionModel::Rows);
        return true;
    }

    // The cells of rows about to be removed go with them: looked up by the
    // rows' identities, so that removing a row costs the same however many
    // cells a screen reader has asked about.
    void forgetRows(int first, int last)
    {
        if (cells_.empty())
            return;
        for (int row = first; row <= last; ++row) {
            const RowId id = view_->rows().idAt(row);
            for (int column = 0; column < kColumnCount; ++column) {
                const auto found = cells_.find(keyOf(id, column));
                if (found == cells_.end())
                    continue;
                QAccessible::deleteAccessibleInterface(found->second);
                // The waiting sets must forget the key as well. The map entry goes last, because
                // its key is still read through `found` in these two lines.
                pending_.erase(found->first);
                spaced_.erase(found->first);
                cells_.erase(found);
            }
        }
    }

    // Only cells that someone has asked about can be told about: the others
    // have no object yet, and making them all would cost more than the list.
    void cellsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn)
    {
        if (!isValid() || cells_.empty() || firstRow < 0)
            return;
        // The cells of one change are told together; they start the spacing.
        const bool spaced = spacing_.isActive();
        // Runs on every way out, including the early return below. Starting the timer only at the
        // end lets all cells of one change take the same path, and a spacing already running is
        // not prolonged.
        const auto startSpacing = qScopeGuard([this, spaced] {
            if (!spaced)
                spacing_.start();
        });
        // Sorts a changed cell into one of three paths: the slow beat, the end of the running
        // spacing, or at once. Both sets hold a key just once, so a cell that changes twenty times
        // while waiting is told once, with its latest content.
        const auto changed = [this, spaced](quint64 key, ListCell &cell) {
            if (changesOften(cell.column())) {
                pending_.insert(key);
                // A running timer is left alone: restarting it at each change would postpone the
                // telling for as long as data keeps arriving.
                if (!throttle_.isActive())
                    throttle_.start();
            } else if (spaced) {
                spaced_.insert(key);
            } else {
                cell.tellChanges();
            }
        };
        const qint64 span = qint64(lastRow - firstRow + 1) * (lastColumn - firstColumn + 1);
        // Takes the shorter way: a change of 1000 rows by five columns spans 5000 cells, and if 40
        // have objects, walking those 40 beats 5000 lookups. The product is formed in 64 bits, so
        // large ranges do not overflow it.
        if (span > qint64(cells_.size())) {
            for (const auto &[key, id] : cells_) {
                auto *cell = static_cast<ListCell *>(QAccessible::accessibleInterface(id));
                // A missing object or a row that is gone gives -1, which fails the range test
                // below, since firstRow is not negative here.
                const int row = cell ? cell->position() : -1;
                if (row >= firstRow && row <= lastRow && cell->column() >= firstColumn
                    && cell->column() <= lastColumn)
                    changed(key, *cell);
            }
            return;
        }
        for (int row = firstRow; row <= lastRow && row < rowCount(); ++row) {
            const RowId id = view_->rows().idAt(row);
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const auto found = cells_.find(keyOf(id, column));
                if (found != cells_.end())
                    if (auto *cell = static_cast<ListCell *>(QAccessible::accessibleInterface(found->second)))
                        changed(found->first, *cell);
            }
        }
    }

    // Tells the changes of the cells in `keys` and forgets them; whether
    // any were told.
    bool tell(std::unordered_set<quint64> &keys)
    {
        // The set is emptied before anything is told, so changes arriving during the events wait
        // for the next telling and do not disturb this loop.
        std::unordered_set<quint64> due;
        due.swap(keys);
        for (const quint64 key : due) {
            const auto found = cells_.find(key);
            if (found == cells_.end())
                continue;
            auto *cell = static_cast<ListCell *>(QAccessible::accessibleInterface(found->second));
            // A cell without its row is skipped, as it would otherwise be told as having lost its
            // name.
            if (cell && cell->isValid())
                cell->tellChanges();
        }
        // True when keys were waiting, even if no cell turned out to differ. The spacing timer
        // uses this to go on; after an empty spacing it stops, and the next change is told at
        // once.
        return !due.empty();
    }

    QPointer<ListView> view_;
    // One object per cell asked about, by row identity and column.
    mutable std::unordered_map<quint64, QAccessible::Id> cells_;
    // Mutable like the cell map, because Qt's const queries create the parts as they go.
    mutable std::array<QAccessible::Id, kColumnCount> headers_{};
    // Often-changing cells waiting for the next telling.
    std::unordered_set<quint64> pending_;
    QTimer throttle_;
    // Other cells that changed within the spacing, told at its end.
    std::unordered_set<quint64> spaced_;
    QTimer spacing_;
};

// A null result leaves the object to Qt's other factories. The cast backs up the name test, since
// a class name alone does not prove the type.
QAccessibleInterface *listFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ListView"))
        if (auto *view = qobject_cast<ListView *>(object))
            return new AccessibleList(view);
    return nullptr;
}
}

void ListAccessibility::install()
{
    // A function-local static is initialised once, so repeated calls do not install the factory
    // again. Install it before the list is first queried, as Qt keeps the interface it has once
    // made for an object.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

