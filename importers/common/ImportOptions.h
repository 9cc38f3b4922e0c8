#pragma once
// The option text of an importer: "key=value" pairs separated by ";". Keys are compared ignoring
// ASCII case. The keys every importer knows are parsed into fields; any other key is kept as it
// is, so format-specific switches pass through one parser. A known key with a value it does not
// understand keeps the importer's default.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Point3.h"

namespace importers {

enum class UpAxis { Y, Z };

struct ImportOptions {
    UpAxis up = UpAxis::Y;
    float scale = 1.0f;
    bool normals = true;
    bool uvs = true;
    bool materials = true;
    // The other keys, lower-cased, in the order of their first appearance; a later value wins.
    std::vector<std::pair<std::wstring, std::wstring>> extra;

    static ImportOptions Parse(std::wstring_view text, const ImportOptions& defaults);
    // The canonical text: the known keys that differ from defaults in a fixed order
    // (up, scale, normals, uvs, materials), then the other keys; empty when all are defaults.
    std::wstring ToText(const ImportOptions& defaults) const;

    // The value of another key; empty when it is not given.
    std::wstring_view Value(std::wstring_view key) const;
    // A format-specific on/off switch; fallback when the key is missing or not a switch.
    bool Flag(std::wstring_view key, bool fallback) const;

    // A Y-up file is turned a positive quarter turn about X into the host's Z-up:
    // (x, y, z) -> (x, -z, y), so file +Y becomes host +Z and file +Z (front) becomes host -Y.
    int32_t QuarterTurns() const { return up == UpAxis::Y ? 1 : 0; }
    Point3 ToHostPosition(const Point3& p) const { return ToHostNormal(p) * scale; }
    Point3 ToHostNormal(const Point3& n) const {
        return up == UpAxis::Y ? Point3(n.x, -n.z, n.y) : n;
    }
};

// "on", "true", "yes", "1" -> true; "off", "false", "no", "0" -> false (ignoring case).
bool ParseSwitch(std::wstring_view text, bool& out);

}  // namespace importers
