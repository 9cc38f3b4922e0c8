#pragma once
// OBJ fixtures for the studio's picture tests: a sphere of radius 30 about the origin (another
// radius for a file rewritten), the same in every file of a sequence, so that frames differ only
// in what the window shows around it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

inline void WriteSphere(const std::filesystem::path& path, double radius = 30) {
    constexpr int kRings = 16, kSegments = 32;
    constexpr double kPi = 3.14159265358979323846;
    std::ofstream out(path);
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const double phi = kPi * r / kRings, theta = 2 * kPi * s / kSegments;
            out << "v " << radius * std::sin(phi) * std::cos(theta) << ' ' << radius * std::cos(phi)
                << ' ' << radius * std::sin(phi) * std::sin(theta) << '\n';
        }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const int a = r * kSegments + s + 1, b = r * kSegments + (s + 1) % kSegments + 1;
            out << "f " << a << ' ' << b << ' ' << b + kSegments << '\n';
            out << "f " << a << ' ' << b + kSegments << ' ' << a + kSegments << '\n';
        }
}

// ball0001.obj ... ball<count>.obj in folder; returns the first.
inline std::filesystem::path WriteSphereSequence(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ball%04d.obj", i);
        WriteSphere(folder / name);
    }
    return folder / "ball0001.obj";
}

// The default wire colour is blue: shaded faces are clearly bluer than the grey background.
inline bool ShadedPixel(int r, int, int b) {
    return b - r > 40;
}
