#include "platform/listview/cell_delegate.h"

#include "base/cell_numbers.h"
#include "base/columns.h"
#include "base/german_format.h"
#include "platform/listview/cell_words.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr int kBarMargin = 1;     // pixels between the bar and the cell's edges
constexpr int kBarPadding = 2;    // pixels between the bar's edge and the number on it
constexpr int kBarSteps = 10000;  // the bar's resolution: a hundredth of a percent

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// Where the style draws a cell's text, less the margin it keeps inside.
QRect textRect(const QStyleOptionViewItem &option)
{
    QStyle *style = styleOf(option);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget).adjusted(margin, 0, -margin, 0);
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar::LineSeparator);
}

// Breaks a line longer than a tool tip line after its last blank within
// the limit, or at the limit when it has none (a URL), never inside a
// surrogate pair.
void appendWrapped(QString &out, QStringView line)
{
    constexpr int limit = CellDelegate::kToolTipLineLength;
    while (line.size() > limit) {
        qsizetype cut = line.first(limit).lastIndexOf(QLatin1Char(' ')) + 1;
        if (cut <= 1)
            cut = line.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
        out += line.first(cut);
        out += QLatin1Char('\n');
        line = line.sliced(cut);
    }
    out += line;
}
}

CellDelegate::CellDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view)
{
    connect(view->model(), &QAbstractItemModel::dataChanged, this, &CellDelegate::redrawBars);
}

// The bar also shows the row's size and whether it runs: when those change
// and the number does not, the view is told to draw the number's cell anew.
void CellDelegate::redrawBars(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft.column() > ColSize || bottomRight.column() >= ColProgress)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        view_->update(topLeft.siblingAtRow(row).siblingAtColumn(ColProgress));
}

std::optional<double> CellDelegate::progressShare(const QString &size, const QString &progress)
{
    const std::optional<qint64> total = plainDecimal(size);
    const std::optional<qint64> received = plainDecimal(progress);
    if (!total || *total <= 0 || !received)
        return std::nullopt;
    return std::min(1.0, double(*received) / double(*total));
}

std::optional<QString> CellDelegate::progressToolTip(const QString &size, const QString &progress,
                                                     const QString &cps, bool running)
{
    const std::optional<qint64> received = plainDecimal(progress);
    if (!received)
        return std::nullopt;
    const qint64 total = plainDecimal(size).value_or(0);
    if (*received == 0 && total == 0 && !running)
        return std::nullopt;
    return GermanFormat::transferProgress(*received, total, plainDecimal(cps), running);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = cellInWords(index.column(), option->text);
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows are tall enough for the number to sit inside a progress bar.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 2 * (kBarMargin + kBarPadding)));
    return size;
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == ColProgress) {
        const std::optional<double> share =
            progressShare(index.siblingAtColumn(ColSize).data().toString(), index.data().toString());
        if (share) {
            paintProgress(painter, option, index, *share);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void CellDelegate::paintProgress(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                 double share) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    QStyle *style = styleOf(cell);
    const QString text = cell.text;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);  // background, selection, focus

    // A running download and a complete one have a bar in the highlight
    // colour; one that ended short of its size, a grey one.
    const bool running = index.siblingAtColumn(ColURL).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const bool stoppedShort = !running && share < 1.0;
    QStyleOptionProgressBar bar;
    bar.rect = cell.rect.adjusted(kBarMargin, kBarMargin, -kBarMargin, -kBarMargin);
    bar.palette = cell.palette;
    bar.palette.setCurrentColorGroup(stoppedShort ? QPalette::Disabled : QPalette::Active);
    bar.fontMetrics = cell.fontMetrics;
    bar.direction = cell.direction;
    bar.state = QStyle::State_Horizontal | (stoppedShort ? QStyle::State_None : QStyle::State_Enabled);
    bar.minimum = 0;
    bar.maximum = kBarSteps;
    bar.progress = int(share * kBarSteps);
    bar.textVisible = false;
    style->drawControl(QStyle::CE_ProgressBarGroove, &bar, painter, cell.widget);
    style->drawControl(QStyle::CE_ProgressBarContents, &bar, painter, cell.widget);

    // The number, placed as in any other cell: light on the filled part of
    // the bar, in the cell's own colour on the rest.
    const QRect filled = QStyle::visualRect(
        cell.direction, bar.rect,
        QRect(bar.rect.left(), bar.rect.top(), int(share * bar.rect.width() + 0.5), bar.rect.height()));
    const QRect where = textRect(cell);
    const QString shown = cell.fontMetrics.elidedText(text, cell.textElideMode, where.width());
    painter->save();
    painter->setFont(cell.font);
    painter->setClipRect(filled);
    painter->setPen(bar.palette.color(QPalette::HighlightedText));
    painter->drawText(where, int(cell.displayAlignment), shown);
    painter->setClipRegion(QRegion(cell.rect).subtracted(filled));
    painter->setPen(cell.palette.color(QPalette::Text));
    painter->drawText(where, int(cell.displayAlignment), shown);
    painter->restore();
}

bool CellDelegate::textFits(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (holdsLineBreak(cell.text))
        return false;
    return cell.fontMetrics.horizontalAdvance(cell.text) <= textRect(cell).width();
}

QString CellDelegate::toolTipText(const QString &text)
{
    QString wrapped;
    wrapped.reserve(text.size() + text.size() / kToolTipLineLength);
    const QString lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bool first = true;
    for (const QStringView line : QStringTokenizer(lines, QLatin1Char('\n'))) {
        if (!first)
            wrapped += QLatin1Char('\n');
        first = false;
        appendWrapped(wrapped, line);
    }
    // A tool tip that looks like markup is shown as markup: escape it.
    return Qt::mightBeRichText(wrapped) ? Qt::convertFromPlainText(wrapped, Qt::WhiteSpacePre) : wrapped;
}

bool CellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (index.column() == ColProgress) {
        const bool running = index.siblingAtColumn(ColURL).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (const std::optional<QString> tip =
                progressToolTip(index.siblingAtColumn(ColSize).data().toString(), index.data().toString(),
                                index.siblingAtColumn(ColCPS).data().toString(), running)) {
            QToolTip::showText(event->globalPos(), toolTipText(*tip), view->viewport(), option.rect);
            return true;
        }
    }
    if (textFits(option, index)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(),
                       toolTipText(cellInWords(index.column(), index.data(Qt::DisplayRole).toString())),
                       view->viewport(), option.rect);
    return true;
}
