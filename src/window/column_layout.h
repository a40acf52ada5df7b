#pragma once

#include "base/columns.h"

#include <QString>
#include <Qt>
#include <array>

// How the window sets up the list's columns: key, header text, width as the
// list stores it, and the alignment of the header and of every cell.
struct ColumnLayout {
    const char *key;
    QString header;
    int widthHimetric;
    Qt::Alignment alignment;
};

inline const std::array<ColumnLayout, kColumnCount> &columnLayouts()
{
    static const std::array<ColumnLayout, kColumnCount> layouts{{
        {"URL", QStringLiteral("URL"), 7056, Qt::AlignLeft},
        {"Name", QStringLiteral("Name"), 5292, Qt::AlignLeft},
        {"Size", QStringLiteral("Größe"), 2469, Qt::AlignRight},
        {"Status", QStringLiteral("Status"), 4410, Qt::AlignLeft},
        {"Progress", QStringLiteral("Fortschritt"), 1764, Qt::AlignRight},
        {"Priority", QStringLiteral("Priorität"), 1411, Qt::AlignRight},
        {"CPS", QStringLiteral("CPS"), 1411, Qt::AlignRight},
    }};
    return layouts;
}
