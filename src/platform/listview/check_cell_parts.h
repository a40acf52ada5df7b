#pragma once

#include <QAccessible>
#include <array>

// The two parts that assistive technology sees in a table cell that holds
// a check box and a text, as the desktop's own lists show such a cell: a
// check box without a name of its own and a text. Screen readers then say
// the text once and the box's state beside it; a checkable cell with a name
// of its own is spoken as its name as a check box, and then its name again.
//
// The parts take everything from the cell: its name, its checked state, its
// place and its toggle action, which the box part offers too.
class CheckCellParts {
public:
    static constexpr int kBox = 0;
    static constexpr int kText = 1;
    static constexpr int kCount = 2;

    // `cell` outlives the parts: it owns them.
    explicit CheckCellParts(QAccessibleInterface *cell);
    ~CheckCellParts();
    CheckCellParts(const CheckCellParts &) = delete;
    CheckCellParts &operator=(const CheckCellParts &) = delete;

    QAccessibleInterface *part(int index) const;
    // The part's index, or -1 for an object that is no part.
    int indexOf(const QAccessibleInterface *object) const;
    // Tells that the box was ticked or unticked, as the cell was: a screen
    // reader keeps a state it has read until it is told of a change.
    void tellChecked() const;

private:
    std::array<QAccessible::Id, kCount> ids_{};
};
