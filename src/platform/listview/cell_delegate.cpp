#include "platform/listview/cell_delegate.h"

#include "base/cell_numbers.h"
#include "base/columns.h"
#include "base/german_format.h"
#include "platform/listview/cell_colours.h"
#include "platform/listview/cell_words.h"
#include "platform/listview/row_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr int kBarMargin = 1;     // pixels between the bar and the cell's edges
constexpr int kBarPadding = 2;    // pixels between the bar's edge and the number on it

bool isRunning(const QModelIndex &index)
{
    return index.siblingAtColumn(ColURL).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

bool isDimmed(const QModelIndex &index)
{
    return index.data(RowModel::GhostedRole).toBool();
}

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

// The `CPS` cell's rate in the longest form that fits the cell, the
// shortest where none does: a narrow column shows "2,0 M/s" where
// "2,0 MB/s" would be cut, and the tool tip holds the long form.
void fitRate(QStyleOptionViewItem &option, const QModelIndex &index)
{
    const std::optional<qint64> rate = plainDecimal(index.data().toString());
    if (!rate || !option.rect.isValid())
        return;
    const QStringList forms = GermanFormat::rateForms(*rate);
    const int room = textRect(option).width();
    option.text = forms.constLast();
    for (const QString &form : forms) {
        if (option.fontMetrics.horizontalAdvance(form) <= room) {
            option.text = form;
            return;
        }
    }
}

// Gives all groups of `palette` `colour` for `role`, and leaves the palette
// shared where they have it already: most cells keep the view's colours,
// and a copy of the palette (with a brush made to compare) for each cell
// of a paint cost more than the fill of its background.
void setColour(QPalette &palette, QPalette::ColorRole role, const QColor &colour)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush &brush = palette.brush(group, role);
        if (brush.style() != Qt::SolidPattern || brush.color() != colour || !brush.transform().isIdentity()) {
            palette.setColor(role, colour);
            return;
        }
    }
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar::LineSeparator);
}

// Breaks a line longer than a tool tip line (in characters, or in pixels
// of `metrics`) after its last blank within the limit, or at the limit when
// it has none (a URL), never inside a surrogate pair.
void appendWrapped(QString &out, QStringView line, const QFontMetrics &metrics, int widest)
{
    constexpr int limit = CellDelegate::kToolTipLineLength;
    for (;;) {
        qsizetype cut = 0;
        qsizetype afterBlank = 0;
        int width = 0;
        while (cut < line.size()) {
            const qsizetype step = line.at(cut).isHighSurrogate() && cut + 1 < line.size() ? 2 : 1;
            if (cut + step > limit)
                break;
            width += step == 1 ? metrics.horizontalAdvance(line.at(cut))
                               : metrics.horizontalAdvance(line.sliced(cut, 2).toString());
            if (width > widest && cut > 0)
                break;
            if (line.at(cut) == QLatin1Char(' '))
                afterBlank = cut + 1;
            cut += step;
        }
        if (cut >= line.size()) {
            out += line;
            return;
        }
        if (afterBlank > 1)
            cut = afterBlank;
        out += line.first(cut);
        out += QLatin1Char('\n');
        line = line.sliced(cut);
    }
}
}

CellDelegate::CellDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view)
{
    connect(view->model(), &QAbstractItemModel::dataChanged, this, &CellDelegate::redrawBars);
    connect(view->model(), &QAbstractItemModel::dataChanged, this, &CellDelegate::renewToolTip);
}

// The bar also shows the row's size and whether it runs, and the Status of
// a running row stands out: when those change and the cells' texts do not,
// the view is told to draw these cells anew.
void CellDelegate::redrawBars(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft.column() > ColSize || bottomRight.column() >= ColProgress)
        return;
    const bool checkChanged = topLeft.column() == ColURL;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        view_->update(topLeft.siblingAtRow(row).siblingAtColumn(ColProgress));
        if (checkChanged && bottomRight.column() < ColStatus)
            view_->update(topLeft.siblingAtRow(row).siblingAtColumn(ColStatus));
    }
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
                                                     const QString &cps, bool running, qint64 continuedFrom)
{
    const std::optional<qint64> received = plainDecimal(progress);
    if (!received)
        return std::nullopt;
    const qint64 total = plainDecimal(size).value_or(0);
    if (*received == 0 && total == 0 && !running)
        return std::nullopt;
    const QString howFar = GermanFormat::transferProgress(*received, total, plainDecimal(cps), running);
    if (continuedFrom <= 0)
        return howFar;
    return howFar + QStringLiteral("\nFortgesetzt: %1 waren schon da").arg(GermanFormat::bytes(continuedFrom));
}

void CellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = cellInWords(index.column(), option->text);
    // Dimmed, but readable; the Status of the running download stands out
    // in bold and undimmed.
    // The style's tint for the row under the mouse would take the dimmed
    // text below the contrast it keeps against the base colour.
    option->state &= ~QStyle::State_MouseOver;
    const bool standsOut = index.column() == ColStatus && isRunning(index);
    const bool selected = option->state & QStyle::State_Selected;
    const CellColours::Text text =
        CellColours::cellText(option->palette, selected, isDimmed(index) && !standsOut);
    setColour(option->palette, selected ? QPalette::HighlightedText : QPalette::Text, text.color);
    if (selected)
        setColour(option->palette, QPalette::Highlight, text.background);
    if (standsOut)
        option->font.setBold(true);
    if (index.column() == ColCPS)
        fitRate(*option, index);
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
    if (index.column() != ColURL) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // What the base class draws, and the box's frame, from one option.
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    styleOf(cell)->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    paintCheckBoxFrame(painter, cell, option.palette);
}

// The style's frame of an unticked box can vanish in a dark palette: a
// frame of the program's own, in the colours of the view's `palette`,
// keeps every box visible.
void CellDelegate::paintCheckBoxFrame(QPainter *painter, const QStyleOptionViewItem &cell,
                                      const QPalette &palette) const
{
    if (!(cell.features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    const QRect box = styleOf(cell)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, cell.widget);
    painter->save();
    painter->setPen(CellColours::checkBoxFrame(palette, cell.state & QStyle::State_Selected));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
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

    // The running download's bar in the highlight colour, a complete one's
    // paler, one that ended short of its size grey; each in a groove of the
    // base colour, so that a selected row's bar keeps its fill in sight.
    const bool running = isRunning(index);
    const CellColours::Bar kind = running ? CellColours::Bar::Running
        : share < 1.0                     ? CellColours::Bar::StoppedShort
                                          : CellColours::Bar::Complete;
    const CellColours::BarColours colours =
        CellColours::bar(option.palette, kind, cell.state & QStyle::State_Selected, isDimmed(index));
    // A one-pixel frame drawn on a rectangle covers one pixel more on the
    // right and at the bottom.
    const QRect frame = cell.rect.adjusted(kBarMargin, kBarMargin, -kBarMargin - 1, -kBarMargin - 1);
    const QRect inside = frame.adjusted(1, 1, 0, 0);
    const QRect filled = QStyle::visualRect(
        cell.direction, inside,
        QRect(inside.left(), inside.top(), int(share * inside.width() + 0.5), inside.height()));
    painter->save();
    painter->setPen(colours.frame);
    painter->setBrush(colours.groove);
    painter->drawRect(frame);
    painter->fillRect(filled, colours.fill);

    // The number, placed as in any other cell, in the colour that reads on
    // the part of the bar behind it.
    const QRect where = textRect(cell);
    const QString shown = cell.fontMetrics.elidedText(text, cell.textElideMode, where.width());
    painter->setFont(cell.font);
    painter->setClipRect(filled);
    painter->setPen(colours.textOnFill);
    painter->drawText(where, int(cell.displayAlignment), shown);
    painter->setClipRegion(QRegion(cell.rect).subtracted(filled));
    painter->setPen(colours.textOnGroove);
    painter->drawText(where, int(cell.displayAlignment), shown);
    painter->restore();
}

QString CellDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    return cell.text;
}

bool CellDelegate::textFits(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // A shortened form is not the whole text.
    if (holdsLineBreak(cell.text) || cell.text != cellInWords(index.column(), index.data().toString()))
        return false;
    return cell.fontMetrics.horizontalAdvance(cell.text) <= textRect(cell).width();
}

QString CellDelegate::toolTipText(const QString &text, const QFontMetrics &metrics, int widest)
{
    QString wrapped;
    wrapped.reserve(text.size() + text.size() / kToolTipLineLength);
    const QString lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bool first = true;
    for (const QStringView line : QStringTokenizer(lines, QLatin1Char('\n'))) {
        if (!first)
            wrapped += QLatin1Char('\n');
        first = false;
        appendWrapped(wrapped, line, metrics, widest);
    }
    // A text too long for the screen keeps its beginning and its end.
    QStringList shown = wrapped.split(QLatin1Char('\n'));
    if (shown.size() > kToolTipMostLines) {
        constexpr int kHead = (kToolTipMostLines - 1) * 2 / 3;
        constexpr int kTail = kToolTipMostLines - 1 - kHead;
        const QString middle = QStringLiteral("… (gekürzt; der ganze Text hat %1 Zeichen) …")
                                   .arg(GermanFormat::count(text.size()));
        shown = shown.mid(0, kHead) + QStringList{middle} + shown.mid(shown.size() - kTail);
    }
    // Shown as typed, never as markup, whatever it looks like: escaped, with
    // its blanks and line breaks kept and no breaks of the tip's own.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(shown.join(QLatin1Char('\n')).toHtmlEscaped());
}

std::optional<QString> CellDelegate::toolTipFor(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == ColProgress) {
        if (std::optional<QString> tip =
                progressToolTip(index.siblingAtColumn(ColSize).data().toString(), index.data().toString(),
                                index.siblingAtColumn(ColCPS).data().toString(), isRunning(index),
                                index.data(RowModel::ContinuedFromRole).toLongLong()))
            return tip;
    }
    if (textFits(option, index))
        return std::nullopt;
    return cellInWords(index.column(), index.data(Qt::DisplayRole).toString());
}

bool CellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    shownTip_.reset();
    const std::optional<QString> tip = toolTipFor(option, index);
    if (!tip) {
        QToolTip::hideText();
        return true;
    }
    shownTip_ = ShownTip{index, option, event->globalPos(), showToolTip(event->globalPos(), *tip, option.rect)};
    return true;
}

// A tool tip that shows goes on with its cell (the Fortschritt cell's with
// its row): the figures it tells are the cell's, not those of the moment
// it opened. Nothing is done while none of ours shows.
void CellDelegate::renewToolTip(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!shownTip_)
        return;
    if (!QToolTip::isVisible() || QToolTip::text() != shownTip_->text || !shownTip_->index.isValid()) {
        shownTip_.reset();  // gone, or another one shows
        return;
    }
    const QModelIndex index = shownTip_->index;
    const bool rowChanged = index.row() >= topLeft.row() && index.row() <= bottomRight.row();
    const bool cellChanged = index.column() >= topLeft.column() && index.column() <= bottomRight.column();
    if (!rowChanged || (!cellChanged && index.column() != ColProgress))
        return;
    QStyleOptionViewItem option = shownTip_->option;
    option.rect = view_->visualRect(index);
    const std::optional<QString> tip = toolTipFor(option, index);
    if (!tip) {
        QToolTip::hideText();
        shownTip_.reset();
        return;
    }
    shownTip_->text = showToolTip(shownTip_->at, *tip, option.rect);
}

// Lines a quarter narrower than the screen, as the tool tip itself keeps
// its plain texts, with room for what the per-character sum leaves out.
QString CellDelegate::showToolTip(const QPoint &at, const QString &text, const QRect &cell) const
{
    const QScreen *screen = view_->screen();
    const int widest = screen ? screen->availableGeometry().width() * 3 / 4 * 9 / 10 : 600;
    const QString shown = toolTipText(text, QFontMetrics(QToolTip::font()), widest);
    QToolTip::showText(at, shown, view_->viewport(), cell);
    return shown;
}
