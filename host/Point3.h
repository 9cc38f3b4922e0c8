/*
 * Provides component-wise arithmetic, length, and dot and cross products for a float triple.
 * UVVert and VertColor are aliases, not separate types, so overloads cannot tell them from Point3.
 */
#pragma once
// Three single-precision floats: positions, normals, map vertices and colours share the layout.
#include <cmath>

struct Point3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    constexpr Point3 operator+(const Point3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Point3 operator-(const Point3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Point3 operator-() const { return {-x, -y, -z}; }
    constexpr Point3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Point3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Point3& operator+=(const Point3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Point3& operator-=(const Point3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Point3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Compares exactly, without a tolerance: results that differ only by rounding are unequal.
    constexpr bool operator==(const Point3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A zero vector is returned unchanged, which
    // avoids dividing by zero, so callers cannot count on unit length.
    Point3 Normalize() const {
        const float len = Length();
        return len > 0.0f ? *this / len : *this;
    }
};

inline constexpr Point3 operator*(float s, const Point3& p) { return p * s; }
inline constexpr float DotProd(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapping the arguments negates it.
inline constexpr Point3 CrossProd(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using UVVert = Point3;
using VertColor = Point3;

// Adding a member or a virtual method would break this size.
static_assert(sizeof(Point3) == 12, "file formats store Point3 as 3 x float32");
