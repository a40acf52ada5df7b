#pragma once

#include <QString>
#include <any>
#include <functional>

// How the list orders its rows by a column, in a form the list control can
// apply without knowing the rules: a key made once from a cell's text (and
// made again when that text changes), and the three-way comparison of two
// keys made for the same column, negative when the first sorts before.
struct RowOrdering {
    std::function<std::any(const QString &text, int column)> key;
    std::function<int(const std::any &a, const std::any &b)> compare;
};
