#pragma once

#include <QColor>
#include <QPalette>

// The colours of the list's texts, bars and check boxes, worked out from the
// palette so that they hold in light and dark ones alike: every text keeps
// at least kTextContrast against what lies behind it (the contrast ratio of
// relative luminances, from 1 to 21), a bar's fill and a check box's frame
// at least kShapeContrast.
namespace CellColours {
inline constexpr double kTextContrast = 4.5;
inline constexpr double kShapeContrast = 3.0;

double contrast(const QColor &a, const QColor &b);
// `a` moved toward `b` by `share` (0: a, 1: b).
QColor mix(const QColor &a, const QColor &b, double share);
// `wanted`, moved toward black or white (whichever lies farther from
// `background`) just as far as it takes to reach `least` against it.
QColor readableOn(const QColor &background, const QColor &wanted, double least = kTextContrast);

// The selection's colour, made deeper where the selection's text would not
// read on it.
QColor selection(const QPalette &palette);

// A cell's text and what lies behind it.
struct Text {
    QColor color;
    QColor background;
};
// A row's cells: dimmed rows in a colour between text and background that
// stays readable, selected ones in the selection's text colour.
Text cellText(const QPalette &palette, bool selected, bool dimmed);

enum class Bar { Running, Complete, StoppedShort };
// A progress bar: a groove in the base colour (also on a selected row, so
// that the fill never merges with the selection) with a frame, its fill,
// and the number's colour on either part.
struct BarColours {
    QColor groove, frame, fill, textOnFill, textOnGroove;
};
BarColours bar(const QPalette &palette, Bar kind, bool selected, bool dimmed);

// The frame drawn around a check box, visible on the row's background.
QColor checkBoxFrame(const QPalette &palette, bool selected);
}
