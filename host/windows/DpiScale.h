#pragma once

// The window's logical origin and size (at 96 DPI) on a monitor of another DPI: each value
// multiplied by DPI / 96 and truncated toward zero (10, 10, 1280, 720 at 144 DPI: 15, 15, 1920, 1080;
// at 120 DPI: 12, 12, 1600, 900).
namespace DpiScale {

inline constexpr unsigned kBaseDpi = 96;

inline double factor(unsigned dpi) {
    return static_cast<double>(dpi) / kBaseDpi;
}

inline int scaled(int logical, double factor) {
    return static_cast<int>(logical * factor);
}

} // namespace DpiScale
