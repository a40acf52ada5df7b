#include "platform/listview/uncovered_scroll.h"

#include <QRect>
#include <QRegion>
#include <QWidget>

QRect uncoveredBand(const QWidget &widget)
{
    QRect band = widget.rect();
    for (const QWidget *level = &widget; !level->isWindow() && level->parentWidget(); level = level->parentWidget()) {
        const QWidget *parent = level->parentWidget();
        bool above = false;  // children are kept in stacking order, the topmost last
        for (const QObject *child : parent->children()) {
            const auto *sibling = qobject_cast<const QWidget *>(child);
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            if (!above) {
                above = sibling == level;
                continue;
            }
            const QRect covered(widget.mapFrom(parent, sibling->pos()), sibling->size());
            if (!covered.intersects(band))
                continue;
            // A widget over the lower half cuts the band off above it, one
            // over the upper half below it.
            if (covered.center().y() >= band.center().y())
                band.setBottom(covered.top() - 1);
            else
                band.setTop(covered.bottom() + 1);
            if (band.isEmpty())
                return {};
        }
    }
    return band;
}

void scrollUncovered(QWidget &widget, int dy)
{
    const QRect band = uncoveredBand(widget);
    if (band.height() <= std::abs(dy)) {
        widget.update();
        return;
    }
    widget.scroll(0, dy, band);  // paints what comes into sight within the band
    widget.update(QRegion(widget.rect()).subtracted(band));
}
