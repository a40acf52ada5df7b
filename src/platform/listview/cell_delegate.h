#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <optional>

// Draws the cells of the download list: a progress bar behind the number in
// the `Fortschritt` cell of a row whose size is known, the `CPS` cell as a
// rate in words (in a shorter form where the long one does not fit), and,
// for a cell whose text does not fit, the whole text as its tool tip; the
// `Fortschritt` cell's tool tip tells how far the download is. Colours come
// from CellColours: dimmed rows stay readable, the running download's Status
// is bold and undimmed, and a bar keeps its fill in sight on a selected row.
// Only painting changes: every cell's text stays what the model holds.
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
    // The `Fortschritt` cell's tool tip from its row's `Size`, `Progress` and
    // `CPS` texts: what was received of what, the share, the rate and, while
    // the row runs, the time left, and what a continued download had before
    // its rest began (`continuedFrom`, 0 for none). nullopt for a row that
    // has received nothing of a body of unknown size.
    static std::optional<QString> progressToolTip(const QString &size, const QString &progress, const QString &cps,
                                                  bool running, qint64 continuedFrom = 0);
    // The cell's text as it is painted in `option`'s rectangle.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Whether the cell shows its whole text, without "…", hidden lines or a
    // shortened form.
    bool textFits(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The text as a tool tip shows it: as typed (as rich text that shows
    // markup as such), long lines broken and a text of more lines than fit
    // on a screen shortened in its middle, saying how long it is.
    // Lines are at most `widest` pixels wide in `metrics`, the tool tip's font.
    static QString toolTipText(const QString &text, const QFontMetrics &metrics, int widest);

    // A tool tip line holds at most this many characters ...
    static constexpr int kToolTipLineLength = 100;
    // ... and a tool tip at most this many lines.
    static constexpr int kToolTipMostLines = 20;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // The cell's tool tip; nullopt when its text shows whole.
    std::optional<QString> toolTipFor(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Shows it for the cell at `at` and returns the text the tip shows.
    QString showToolTip(const QPoint &at, const QString &text, const QRect &cell) const;
    void renewToolTip(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void redrawBars(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void paintCheckBoxFrame(QPainter *painter, const QStyleOptionViewItem &cell, const QPalette &palette) const;
    void paintProgress(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       double share) const;

    QAbstractItemView *view_;
    // The tool tip this delegate shows, for the cell it tells of.
    struct ShownTip {
        QPersistentModelIndex index;
        QStyleOptionViewItem option;
        QPoint at;
        QString text;  // as the tip shows it
    };
    std::optional<ShownTip> shownTip_;
};
