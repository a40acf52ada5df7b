#pragma once

#include <QtGlobal>

// A download row's identity: unlike its position, it stays the same while
// rows around it are added, removed or reordered, and is never reused.
using RowId = quint64;
