#pragma once

#include <QStyledItemDelegate>
#include <optional>

// Draws the cells of the download list: a progress bar behind the number in
// the `Fortschritt` cell of a row whose size is known, and, for a cell whose
// text does not fit, the whole text as its tool tip. Only painting changes:
// every cell's text stays what the model holds.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Draws the cells of `view`, whose model must be set.
    explicit CellDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The share of `progress` in `size`, from 0 to 1 (more than the size is
    // full); nullopt when the size is no positive number ("<unbekannt>").
    static std::optional<double> progressShare(const QString &size, const QString &progress);
    // Whether the cell shows its whole text, without "…" or hidden lines.
    bool textFits(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The text as a tool tip shows it whole: markup shown as typed, and long
    // lines broken so that the tip fits on the screen.
    static QString toolTipText(const QString &text);

    // A tool tip line holds at most this many characters.
    static constexpr int kToolTipLineLength = 100;

private:
    void redrawBars(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void paintProgress(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       double share) const;

    QAbstractItemView *view_;
};
