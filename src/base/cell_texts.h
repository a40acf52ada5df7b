#pragma once

#include <QString>

// Cell texts that more than one part of the program writes or reads.
namespace CellText {
// The `Size` of a row whose length is not known: before its first download,
// and for a response that announces none.
inline const QString UnknownSize = QStringLiteral("<unbekannt>");
}
