#pragma once

// The cells of a download row, one per column. Column 0 is the row's own
// text (the URL); columns 1 to 6 are its sub-items.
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
