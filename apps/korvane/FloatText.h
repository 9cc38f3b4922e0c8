#pragma once
// Floats as the shortest text that reads back to the same float (0.203125, 5, -8e-04).
#include <charconv>
#include <string>

inline void AppendFloat(std::string& out, float v) {
    if (v == 0.0f) v = 0.0f;  // no "-0"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

inline std::string FloatText(float v) {
    std::string text;
    AppendFloat(text, v);
    return text;
}
