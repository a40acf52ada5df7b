#pragma once

class QRect;
class QWidget;

// Scrolling a widget's pixels where other widgets lie on part of it: Qt
// then repaints the whole widget at each step (the window's buttons reach
// over the list's bottom edge), where moving the pixels of the part that
// nothing covers leaves only what comes into sight to paint.

// The widest band across `widget`, in its own coordinates, that no visible
// widget stacked above it (a later sibling of it or of an ancestor within
// its window) covers.
QRect uncoveredBand(const QWidget &widget);

// Moves the pixels of `widget`'s uncovered band `dy` pixels down (up when
// negative) and marks for painting what that leaves: the part that comes
// into sight and everything outside the band. The widget's children stay
// where they are.
void scrollUncovered(QWidget &widget, int dy);
