#pragma once

// What the resize rule reads and writes, in twips, single precision.
struct ResizeLayout {
    float listWidth;
    float listHeight;
    float addTop;
    float addHeight;
    float delTop;
    float delHeight;
};

// The list takes the full inner width; when the inner height exceeds the
// button height, the buttons sit on the bottom edge and the list reaches
// down to 15 twips above it (under the button row, as the layout has always
// been). A smaller window keeps the previous heights and tops.
ResizeLayout applyResizeRule(ResizeLayout layout, float scaleWidth, float scaleHeight);
