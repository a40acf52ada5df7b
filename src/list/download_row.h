#pragma once

#include "base/cell_texts.h"
#include "base/columns.h"

#include <QString>

// Texts a new download row starts with: the URL and name come from the
// caller, the size is CellText::UnknownSize.
namespace InitialText {
inline const QString Status = QStringLiteral("Wartet");
inline const QString Progress = QStringLiteral("0");
inline const QString Priority = QStringLiteral("0");
}
