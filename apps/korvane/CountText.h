#pragma once
// "1 frame", "2 frames": a count with its noun in the number it takes.
#include <string>

inline std::string CountText(long long n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
inline std::string CountText(long long n, const std::string& one) { return CountText(n, one, one + "s"); }
