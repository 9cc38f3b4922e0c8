#pragma once
// A point in window pixels.
struct IPoint2 {
    int x = 0, y = 0;

    constexpr IPoint2() = default;
    constexpr IPoint2(int x_, int y_) : x(x_), y(y_) {}
    constexpr bool operator==(const IPoint2&) const = default;
};
