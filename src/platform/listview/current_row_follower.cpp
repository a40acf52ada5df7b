/*
 * Scrolls the view after its current row has moved, so that a row that was in sight stays so. The
 * model's signals ahead of a change record the current row, its position and whether it shows; a
 * zero timer compares these once the event loop turns. pending_ lets just the first signal of a
 * turn record, so a batch is measured from its start.
 */
#include "platform/listview/current_row_follower.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QTimer>

CurrentRowFollower::CurrentRowFollower(QAbstractItemView &view, QAbstractItemModel *model)
    : QObject(&view), view_(view)
{
    const auto note = [this] { positionsAboutToChange(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, note);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, note);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, note);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, note);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, note);
}

// One pixel row inside the viewport's height is enough; the sideways position is not looked at.
bool CurrentRowFollower::inSight(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    const QRect row = view_.visualRect(index);
    return row.isValid() && row.bottom() >= 0 && row.top() < view_.viewport()->height();
}

void CurrentRowFollower::positionsAboutToChange()
{
    if (pending_)
        return;
    pending_ = true;
    const QModelIndex current = view_.currentIndex();
    currentBefore_ = current;
    rowBefore_ = current.row();
    wasInSight_ = inSight(current);
    QTimer::singleShot(0, this, &CurrentRowFollower::follow);
}

void CurrentRowFollower::follow()
{
    pending_ = false;
    const QModelIndex current = view_.currentIndex();
    // A row the user scrolled away from stays out of sight; a row that
    // became current meanwhile was shown by the view when it did.
    if (!current.isValid() || current.row() == rowBefore_ || !wasInSight_ || current != currentBefore_)
        return;
    // scrollTo may also move the view sideways to show the cell, hence the restored value.
    QScrollBar *sideways = view_.horizontalScrollBar();
    const int left = sideways->value();
    view_.scrollTo(current);
    sideways->setValue(left);
}
