#include "platform/listview/list_view.h"

#include "platform/listview/accessible_list.h"
#include "platform/listview/current_row_follower.h"
#include "platform/listview/list_header.h"
#include "platform/listview/list_scroll_bar.h"
#include "platform/listview/uncovered_scroll.h"
#include "platform/listview/url_edit_delegate.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

ListView::ListView(QWidget *parent) : QTreeView(parent)
{
    ListAccessibility::install();
    setHeader(new ListHeader(this));
    setVerticalScrollBar(new ListScrollBar(Qt::Vertical, this));
    new CurrentRowFollower(*this, &model_);  // a child of the view, before the view takes the model
    setModel(&model_);
    setItemDelegate(new UrlEditDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // cell changes must not re-measure every row
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(0, Qt::AscendingOrder);

    connect(&model_, &RowModel::userChecked, this, &ListView::ItemCheck);
    connect(&model_, &RowModel::positionsChanged, this, &ListView::PositionsChanged);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int section) { Q_EMIT ColumnClick(section + 1); });
    // A current row chosen by the user replaces one the program set.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!applyingCurrent_)
            pendingCurrent_.reset();
    });
}

RowId ListView::Item(int position) const
{
    if (position < 1 || position > Count())
        throw Failure(QStringLiteral("Es gibt keine Zeile an Position %1").arg(position));
    return model_.idAt(position - 1);
}

void ListView::Remove(int position)
{
    Item(position);
    model_.removeAt(position - 1);
}

void ListView::RemoveRun(int position, int count)
{
    if (count <= 0)
        return;
    Item(position);
    Item(position + count - 1);
    model_.removeRun(position - 1, count);
}

int ListView::rowOf(RowId row) const
{
    const int r = model_.rowOf(row);
    if (r < 0)
        throw Failure(QStringLiteral("Die Zeile ist nicht mehr in der Liste"));
    return r;
}

QString ListView::SubItem(RowId row, int k) const
{
    if (k < 1 || k >= kColumnCount)
        throw Failure(QStringLiteral("Es gibt keine Spalte %1").arg(k));
    return model_.cell(rowOf(row), k);
}

void ListView::SetSubItem(RowId row, int k, const QString &text)
{
    if (k < 1 || k >= kColumnCount)
        throw Failure(QStringLiteral("Es gibt keine Spalte %1").arg(k));
    model_.setCell(rowOf(row), k, text);
}

bool ListView::Selected(RowId row) const
{
    return selectionModel()->isRowSelected(rowOf(row), {});
}

void ListView::SetSelected(RowId row, bool selected)
{
    const QModelIndex index = model_.index(rowOf(row), 0);
    selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                        | QItemSelectionModel::Rows);
}

std::optional<RowId> ListView::SelectedItem() const
{
    if (editedRow_)
        return editedRow_;
    if (pendingCurrent_ && model_.rowOf(*pendingCurrent_) >= 0)
        return pendingCurrent_;
    const QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return model_.idAt(current.row());
}

void ListView::SetSelectedItem(RowId row)
{
    rowOf(row);  // fails for a row that is gone
    if (!pendingCurrent_)
        QTimer::singleShot(0, this, &ListView::applyCurrent);
    pendingCurrent_ = row;
}

void ListView::applyCurrent()
{
    if (!pendingCurrent_)
        return;
    const int row = model_.rowOf(*pendingCurrent_);
    pendingCurrent_.reset();
    if (row < 0)
        return;
    applyingCurrent_ = true;
    selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::NoUpdate);
    applyingCurrent_ = false;
}

void ListView::SetSortKey(int key)
{
    model_.setSortColumn(key);
    if (key >= 0 && key < kColumnCount)
        header()->setSortIndicator(key, Qt::AscendingOrder);
}

void ListView::SetColumnHeader(int column, const QString &text, Qt::Alignment alignment)
{
    if (column < 0 || column >= kColumnCount)
        throw Failure(QStringLiteral("Es gibt keine Spalte %1").arg(column));
    model_.setColumnHeader(column, text, alignment);
}

void ListView::StartLabelEdit()
{
    applyCurrent();
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid())
        edit(model_.index(current.row(), ColURL));
}

void ListView::commitLabelEdit(const QModelIndex &index, const QString &text)
{
    if (!index.isValid())
        return;
    const RowId row = model_.idAt(index.row());
    // Clicking another row moves the current row before the editor commits;
    // the end-of-edit handler must still see the row that was edited.
    editedRow_ = row;
    bool cancel = false;
    Q_EMIT AfterLabelEdit(cancel, text);
    editedRow_.reset();
    const int r = model_.rowOf(row);
    if (!cancel && r >= 0)
        model_.setCell(r, ColURL, text);
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    applyCurrent();  // keys move on from the row the program made current
    // Keys typed into the open editor go to the editor, never to the handler.
    if (state() != QAbstractItemView::EditingState) {
        ListKey key = ListKey::Other;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            key = ListKey::Enter;
        else if (event->key() == Qt::Key_Delete)
            key = ListKey::Delete;
        Q_EMIT KeyDown(key, event->modifiers());
        if (toggleSelection(event) || toggleCheckFromAnyCell(event))
            return;
        if (event->matches(QKeySequence::Paste)) {
            Paste();
            return;
        }
        // The menu key comes as a context menu event of its own.
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
            requestRowMenu(currentIndex(), {});
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

// Ctrl+Space selects or deselects the current row, as in every list of the
// desktop, the one way to gather rows from the keyboard; Space ticks.
bool ListView::toggleSelection(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    return true;
}

bool ListView::toggleCheckFromAnyCell(QKeyEvent *event)
{
    // The whole row is shown current, but the check box lives in the URL
    // cell and only the current cell's delegate sees Space. Hand the key to
    // the URL cell, which toggles the box the way a click does.
    if (event->key() != Qt::Key_Space && event->key() != Qt::Key_Select)
        return false;
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.column() == ColURL)
        return false;
    return edit(model_.index(current.row(), ColURL), AnyKeyPressed, event);
}

void ListView::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void ListView::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void ListView::dropEvent(QDropEvent *event)
{
    // Take the data now and handle the drop once the drag has finished, so
    // that a message box never holds up the program the data came from.
    DropData data = event->mimeData() ? DropData(*event->mimeData()) : DropData();
    event->acceptProposedAction();
    QMetaObject::invokeMethod(this, [this, data] { Q_EMIT OLEDragDrop(data); }, Qt::QueuedConnection);
}

void ListView::Paste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // An empty clipboard pastes nothing, as where "Einfügen" is greyed out.
    if (!mime || mime->formats().isEmpty())
        return;
    Q_EMIT OLEDragDrop(DropData(*mime));
}

void ListView::contextMenuEvent(QContextMenuEvent *event)
{
    applyCurrent();
    if (event->reason() == QContextMenuEvent::Mouse)
        requestRowMenu(indexAt(viewport()->mapFromGlobal(event->globalPos())), event->globalPos());
    else
        requestRowMenu(currentIndex(), {});
    event->accept();
}

// A menu asked for from the keyboard opens below the current row's start,
// or at the list's top left when there is none.
void ListView::requestRowMenu(const QModelIndex &index, const QPoint &globalPos)
{
    if (!index.isValid()) {
        Q_EMIT ListMenuRequested(globalPos.isNull() ? viewport()->mapToGlobal(QPoint(0, 0)) : globalPos);
        return;
    }
    QPoint at = globalPos;
    if (at.isNull()) {
        scrollTo(index);
        const QRect row = visualRect(index);
        at = viewport()->mapToGlobal(QPoint(row.left() + row.height(), row.bottom()));
    }
    Q_EMIT RowMenuRequested(model_.idAt(index.row()), at);
}

// The window's buttons lie on the list's bottom edge, and Qt repaints a
// scrolled viewport whole where anything covers part of it: each step of
// a current row moving down would draw every row. A scroll of a few rows
// moves the pixels of the uncovered rows instead and draws the rest. The
// view's own work for other scrolls (sideways, far, with an editor open,
// whose widget scrolls with the rows) stays Qt's.
void ListView::scrollContentsBy(int dx, int dy)
{
    const int rowPixels = model_.rowCount() > 0 ? rowHeight(model_.index(0, 0)) : 0;
    const bool editorOpen = !viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
    if (dx != 0 || dy == 0 || verticalScrollMode() != ScrollPerItem || !uniformRowHeights() || rowPixels <= 0
        || editorOpen || std::abs(dy) * rowPixels >= viewport()->height()) {
        QTreeView::scrollContentsBy(dx, dy);
        return;
    }
    QTreeView::scrollContentsBy(0, 0);  // what the view does at every scroll
    const int pixels = dy * rowPixels;  // dy counts rows, all of one height
    scrollDirtyRegion(0, pixels);
    scrollUncovered(*viewport(), pixels);
}

// After each scroll the view asks the X server where the mouse is and
// redraws the row it left and the row now under it, for the style to show
// which row the mouse is over. The cells here never show that (their text
// keeps its contrast), and the rows fetch nothing more at the end, so a
// scroll leaves both alone.
void ListView::verticalScrollbarValueChanged(int value)
{
    Q_UNUSED(value);
}

RowId ListView::Add(const QString &text)
{
    return model_.append(text);
}
