#pragma once
// An RGB colour of three floats in [0, 1].
#include <cstdint>

#include "host/Point3.h"

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
    explicit constexpr Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
    constexpr bool operator==(const Color&) const = default;
    // From 0x00BBGGRR, the packing of the host's colour references.
    static Color FromRGB(uint32_t rgb);
};

inline Color Color::FromRGB(uint32_t rgb) {
    return {(rgb & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, ((rgb >> 16) & 0xFF) / 255.0f};
}
