#pragma once
// Roughness from a Phong exponent, for importers whose files give shininess (Ns) only.
#include <algorithm>
#include <cmath>

namespace importers {

// Ns 0 ... 1000 gives 1 - sqrt(Ns / 1000), clamped to 0 ... 1.
inline float RoughnessFromNs(float ns) {
    const float clamped = std::clamp(ns, 0.0f, 1000.0f);
    return std::clamp(1.0f - std::sqrt(clamped / 1000.0f), 0.0f, 1.0f);
}

}  // namespace importers
