#pragma once

#include <QObject>

class QAbstractItemView;

// Keeps the current row in sight when it moves: after rows are inserted,
// removed or reordered, the view scrolls to the current row if its position
// changed. Checked once per event-loop turn, however many rows moved, and
// the view's sideways scrolling is left as the user set it.
class CurrentRowFollower : public QObject {
    Q_OBJECT
public:
    explicit CurrentRowFollower(QAbstractItemView &view);

private:
    void positionsAboutToChange();
    void follow();

    QAbstractItemView &view_;
    int rowBefore_ = -1;  // the current row's position before the first change of this turn
    bool pending_ = false;
};
