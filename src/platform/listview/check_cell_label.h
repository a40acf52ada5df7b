#pragma once

#include <QAccessible>
#include <functional>

// The text of the check box cell (the row's URL) as assistive technology
// sees it: the cell's label, an object outside the tree of the list's
// objects, while the cell itself has no name.
//
// A screen reader speaks a checkable cell as its label (or else its name),
// "check box" and the state, and then, apart, the text the cell or its
// children show. So a cell named by its URL is heard with the URL twice,
// and a box beside a text part of the cell (as the desktop's own lists
// show it) with the URL and the state apart. Labelled by a text that is
// neither its name nor its child, the cell is heard as the URL with its
// state, once.
//
// The label takes its name and place from the cell.
class CheckCellLabel {
public:
    // `cell` outlives the label: it owns it. `text` is what the cell shows.
    CheckCellLabel(QAccessibleInterface *cell, std::function<QString()> text);
    ~CheckCellLabel();
    CheckCellLabel(const CheckCellLabel &) = delete;
    CheckCellLabel &operator=(const CheckCellLabel &) = delete;

    QAccessibleInterface *label() const;
    // Tells that the cell's text changed: a screen reader keeps a name it
    // has read until it is told of a change.
    void tellNameChanged() const;

private:
    QAccessible::Id id_ = 0;
};
