#include "platform/listview/cell_colours.h"

#include <cmath>
#include <unordered_map>

namespace CellColours {
namespace {
double channel(double value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

// The farthest `text` may go toward `background` and stay readable on it
// and on `tinted`, the same background under the style's tint for the
// current row.
QColor dim(const QColor &text, const QColor &background, const QColor &tinted)
{
    constexpr double kMostDimmed = 0.6;
    constexpr double kWanted = kTextContrast + 0.15;  // a margin for rounding to whole channels
    const auto readable = [&](const QColor &c) {
        return contrast(c, background) >= kWanted && contrast(c, tinted) >= kWanted;
    };
    if (!readable(text))
        return readableOn(tinted, readableOn(background, text, kWanted), kWanted);
    double lo = 0, hi = kMostDimmed;
    if (readable(mix(text, background, hi)))
        return mix(text, background, hi);
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (readable(mix(text, background, mid)) ? lo : hi) = mid;
    }
    return mix(text, background, lo);
}

Text workedOutText(const QPalette &palette, bool selected, bool dimmed);
BarColours workedOutBar(const QPalette &palette, Bar kind, bool selected, bool dimmed);

// The colours worked out for one palette and one kind of cell, kept: every
// painted cell asks, and the working out takes tens of microseconds.
template <typename Colours, typename Make>
Colours remembered(const QPalette &palette, unsigned kind, Make make)
{
    static std::unordered_map<quint64, Colours> known;
    const quint64 key = (palette.cacheKey() << 8) | kind;
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    if (known.size() > 256)
        known.clear();  // palettes that are gone
    return known.emplace(key, make()).first->second;
}
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mix(const QColor &a, const QColor &b, double share)
{
    const QColor x = a.toRgb(), y = b.toRgb();
    const auto at = [share](int p, int q) { return int(std::lround(p + (q - p) * share)); };
    return QColor(at(x.red(), y.red()), at(x.green(), y.green()), at(x.blue(), y.blue()));
}

QColor readableOn(const QColor &background, const QColor &wanted, double least)
{
    if (contrast(wanted, background) >= least)
        return wanted;
    const QColor black(0, 0, 0), white(255, 255, 255);
    const QColor target = contrast(black, background) >= contrast(white, background) ? black : white;
    double lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (contrast(mix(wanted, target, mid), background) >= least ? hi : lo) = mid;
    }
    return mix(wanted, target, hi);
}

QColor selection(const QPalette &palette)
{
    return readableOn(palette.color(QPalette::Active, QPalette::HighlightedText),
                      palette.color(QPalette::Active, QPalette::Highlight));
}

Text cellText(const QPalette &palette, bool selected, bool dimmed)
{
    return remembered<Text>(palette, unsigned(selected) | unsigned(dimmed) << 1,
                            [&] { return workedOutText(palette, selected, dimmed); });
}

BarColours bar(const QPalette &palette, Bar kind, bool selected, bool dimmed)
{
    return remembered<BarColours>(palette, unsigned(selected) | unsigned(dimmed) << 1 | unsigned(kind) << 2,
                                  [&] { return workedOutBar(palette, kind, selected, dimmed); });
}

namespace {
Text workedOutText(const QPalette &palette, bool selected, bool dimmed)
{
    if (selected)
        return {palette.color(QPalette::Active, QPalette::HighlightedText), selection(palette)};
    const QColor background = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    // Styles tint the current row with a fifth of the highlight or less.
    const QColor tinted = mix(background, palette.color(QPalette::Active, QPalette::Highlight), 0.2);
    return {dimmed ? dim(text, background, tinted) : readableOn(background, text), background};
}

BarColours workedOutBar(const QPalette &palette, Bar kind, bool selected, bool dimmed)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    BarColours colours;
    colours.groove = base;
    colours.frame = readableOn(base, mix(text, base, 0.55), kShapeContrast);
    colours.textOnGroove = cellText(palette, false, dimmed).color;
    switch (kind) {
    case Bar::Running:
        // The running download's bar is the strongest thing in the list.
        colours.textOnFill = palette.color(QPalette::Active, QPalette::HighlightedText);
        colours.fill = highlight;
        break;
    case Bar::Complete:
        colours.textOnFill = colours.textOnGroove;
        colours.fill = mix(highlight, base, 0.5);
        break;
    case Bar::StoppedShort:
        colours.textOnFill = colours.textOnGroove;
        colours.fill = mix(text, base, 0.7);
        break;
    }
    // On a selected row the fill must not be the selection's colour: it
    // goes most of the way to black on a light base, to white on a dark one,
    // away from the selection and from the groove alike.
    if (selected) {
        const QColor black(0, 0, 0), white(255, 255, 255);
        colours.fill = mix(colours.fill, contrast(black, base) > contrast(white, base) ? black : white, 0.6);
    }
    // The running bar keeps the selection's text colour on a fill made
    // deeper where needed; the others keep their fill and take a text
    // colour that reads on it.
    if (kind == Bar::Running && !selected)
        colours.fill = readableOn(colours.textOnFill, colours.fill);
    else
        colours.textOnFill = readableOn(colours.fill, colours.textOnFill);
    return colours;
}

}

QColor checkBoxFrame(const QPalette &palette, bool selected)
{
    const QColor background = selected ? selection(palette) : palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
    return readableOn(background, mix(text, background, 0.4), kShapeContrast);
}
}
