#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemModel;
class QAbstractItemView;
class QModelIndex;

// Keeps the current row in sight when it moves: after rows are inserted,
// removed or reordered, the view scrolls to the current row if its position
// changed and it was in sight before; a row the user has scrolled away from
// stays where it went. Checked once per event-loop turn, however many rows
// moved, and the view's sideways scrolling is left as the user set it.
class CurrentRowFollower : public QObject {
    Q_OBJECT
public:
    // Made before the view is given `model`: whether the current row is in
    // sight must be asked before the view hears of a change, as the view
    // forgets its layout when rows are about to go.
    CurrentRowFollower(QAbstractItemView &view, QAbstractItemModel *model);

private:
    bool inSight(const QModelIndex &index) const;
    void positionsAboutToChange();
    void follow();

    QAbstractItemView &view_;
    // The current row before the first change of this turn: which row, where,
    // and whether any of it was in sight.
    QPersistentModelIndex currentBefore_;
    int rowBefore_ = -1;
    bool wasInSight_ = false;
    bool pending_ = false;
};
