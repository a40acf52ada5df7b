/*
 * A horizontal header that sets its own section defaults and hands selection changes to
 * `QHeaderView` only while section highlighting is on.
 */
#include "platform/listview/list_header.h"

ListHeader::ListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // What the tree view gives its own header.
    setSectionsMovable(true);
    setStretchLastSection(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ListHeader::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (highlightSections())
        QHeaderView::selectionChanged(selected, deselected);
}
