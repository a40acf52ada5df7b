#pragma once

#include <chrono>

// The download list as assistive technology (a screen reader, over the
// desktop's accessibility bus) sees it: a table of one row of cells per
// download under a row of column headers.
//
// Qt's own interface for item views makes a new object every time a cell is
// asked for, offers every cell a "Toggle" of its selection, and tells
// nothing when a cell changes. Here each cell of a row is one object for as
// long as the row lives (wherever it moves), only the check box cell is
// checkable and toggles (the row's download, as a click on the box does)
// and is labelled by its URL rather than named (see CheckCellLabel),
// no cell offers a value (the desktop bridge gives every value "Increase"
// and "Decrease" actions, which a cell the user cannot set would offer for
// nothing; its text says the bytes), the open URL editor sits inside the
// list, and changed cells are told:
// `Fortschritt` and the rate at most every kValueInterval, since the receive
// loop rewrites them all the time; the others (`Status`, the check box) at
// once, or, when others were told less than kSpacing before, together at
// the end of that spacing: a short download goes through four status texts
// and both check states within milliseconds, more than anyone can hear,
// and each event costs a screen reader a round of questions.
namespace ListAccessibility {
inline constexpr std::chrono::milliseconds kValueInterval{250};
inline constexpr std::chrono::milliseconds kSpacing{50};

// The name of the check box cell's action, as screen readers look for it.
inline constexpr const char *ToggleAction = "toggle";

// Makes every ListView answer with the interface above; installed once,
// by the first list view.
void install();

}
