#pragma once

#include <QString>
#include <Qt>
#include <array>

// The layout of a download row: seven text cells, one per column. Column 0
// is the row's own text (the URL); columns 1 to 6 are its sub-items.
enum Column : int {
    ColURL = 0,
    ColName = 1,
    ColSize = 2,
    ColStatus = 3,
    ColProgress = 4,
    ColPriority = 5,
    ColCPS = 6,
};
inline constexpr int kColumnCount = 7;

struct ColumnLayout {
    const char *key;
    QString header;
    int widthHimetric;  // as the list stores it
    Qt::Alignment alignment;
    bool numeric;       // sorts by value rather than as text
};

inline const std::array<ColumnLayout, kColumnCount> &columnLayouts()
{
    static const std::array<ColumnLayout, kColumnCount> layouts{{
        {"URL", QStringLiteral("URL"), 7056, Qt::AlignLeft, false},
        {"Name", QStringLiteral("Name"), 5292, Qt::AlignLeft, false},
        {"Size", QStringLiteral("Größe"), 2469, Qt::AlignRight, true},
        {"Status", QStringLiteral("Status"), 4410, Qt::AlignLeft, false},
        {"Progress", QStringLiteral("Fortschritt"), 1764, Qt::AlignRight, true},
        {"Priority", QStringLiteral("Priorität"), 1411, Qt::AlignRight, true},
        {"CPS", QStringLiteral("CPS"), 1411, Qt::AlignRight, true},
    }};
    return layouts;
}

// Texts a new row starts with (the URL and name come from the caller).
namespace InitialText {
inline const QString Size = QStringLiteral("<unbekannt>");
inline const QString Status = QStringLiteral("Wartet");
inline const QString Progress = QStringLiteral("0");
inline const QString Priority = QStringLiteral("0");
}
