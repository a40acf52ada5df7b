#include "platform/listview/current_row_follower.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QTimer>

CurrentRowFollower::CurrentRowFollower(QAbstractItemView &view) : QObject(&view), view_(view)
{
    QAbstractItemModel *model = view.model();
    const auto note = [this] { positionsAboutToChange(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, note);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, note);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, note);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, note);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, note);
}

void CurrentRowFollower::positionsAboutToChange()
{
    if (pending_)
        return;
    pending_ = true;
    rowBefore_ = view_.currentIndex().row();
    QTimer::singleShot(0, this, &CurrentRowFollower::follow);
}

void CurrentRowFollower::follow()
{
    pending_ = false;
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid() || current.row() == rowBefore_)
        return;
    QScrollBar *sideways = view_.horizontalScrollBar();
    const int left = sideways->value();
    view_.scrollTo(current);
    sideways->setValue(left);
}
