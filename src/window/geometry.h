#pragma once

#include <cmath>

// The window's layout is given in twips: 1440 to the inch, 15 to a
// device-independent pixel (96 per inch). Qt scales those pixels to the
// screen, so the window keeps its proportions on high-dpi screens.
namespace Twips {
inline constexpr float kPerPixel = 15.0f;

inline int toPixels(float twips)
{
    return int(std::lround(twips / kPerPixel));
}
inline float fromPixels(int pixels)
{
    return float(pixels) * kPerPixel;
}

// Left, top, width and height at start.
struct Rect {
    float left, top, width, height;
};
inline constexpr Rect kLabel1{0, 0, 6495, 255};
inline constexpr Rect kList{0, 240, 12375, 3735};
inline constexpr Rect kAdd{0, 4080, 975, 255};
inline constexpr Rect kDel{1080, 4080, 975, 255};
inline constexpr float kInnerWidth = 12390;
inline constexpr float kInnerHeight = 4710;

// The list stores column widths in HIMETRIC (hundredths of a millimetre).
inline float fromHimetric(int himetric)
{
    return std::round(float(himetric) * 1440.0f / 2540.0f);
}
}
