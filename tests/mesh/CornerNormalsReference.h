#pragma once
// Each corner's normal in a blend of meshes whose normal counts differ, worked out corner by
// corner in the plainest way, and the check that a blend's output resolves to it bit for bit at
// every corner (however the output shares its normals among corners).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "host/Mesh.h"

// The normal of corner k of face f of m; false when the corner has none.
inline bool CornerNormal(const Mesh& m, int f, int k, Point3& n) {
    const MeshNormalSpec* spec = m.GetSpecifiedNormals();
    if (!spec || f >= spec->GetNumFaces()) return false;
    const int id = spec->faces[f].n[k];
    if (id < 0 || id >= spec->GetNumNormals()) return false;
    n = spec->normals[id];
    return true;
}

// Unit length the way the blend takes it (one division), so results compare bit for bit.
inline bool ReferenceUnit(Point3& n) {
    const float lengthSq = DotProd(n, n);
    if (!(lengthSq > 1e-12f) || !std::isfinite(lengthSq)) return false;
    n *= 1.0f / std::sqrt(lengthSq);
    return true;
}

inline Point3 ReferenceAreaNormal(const Mesh& m, int f) {
    const DWORD* v = m.faces[f].v;
    const DWORD count = static_cast<DWORD>(m.getNumVerts());
    if (v[0] >= count || v[1] >= count || v[2] >= count) return {};
    return CrossProd(m.verts[v[1]] - m.verts[v[0]], m.verts[v[2]] - m.verts[v[0]]);
}

// A side without a usable normal at the corner gives its face's normal; neither side: none; a
// blend of zero length takes the blended face's normal, none when that face is degenerate.
inline bool ReferenceCornerNormal(const Mesh& a, const Mesh& b, const Mesh& blended, float t, int f,
                                  int k, Point3& n) {
    Point3 na, nb;
    const bool hasA = CornerNormal(a, f, k, na), hasB = CornerNormal(b, f, k, nb);
    if (!hasA && !hasB) return false;
    if (!hasA && !ReferenceUnit(na = ReferenceAreaNormal(a, f))) na = Point3();
    if (!hasB && !ReferenceUnit(nb = ReferenceAreaNormal(b, f))) nb = Point3();
    n = na * (1.0f - t) + nb * t;
    if (ReferenceUnit(n)) return true;
    return ReferenceUnit(n = ReferenceAreaNormal(blended, f));
}

inline void ExpectCornersAsBlended(const Mesh& a, const Mesh& b, float t, const Mesh& out,
                                   const std::string& name) {
    const MeshNormalSpec* spec = out.GetSpecifiedNormals();
    ASSERT_NE(spec, nullptr) << name;
    ASSERT_EQ(spec->GetNumFaces(), out.getNumFaces()) << name;
    int mismatches = 0;
    for (int f = 0; f < out.getNumFaces(); ++f) {
        bool anySpecified = false;
        for (int k = 0; k < 3; ++k) {
            Point3 expected, actual;
            const bool has = ReferenceCornerNormal(a, b, out, t, f, k, expected);
            anySpecified |= has;
            const bool got = CornerNormal(out, f, k, actual);
            if (got != has || (has && std::memcmp(&actual, &expected, sizeof(Point3)) != 0)) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << name << ", face " << f << " corner " << k << ": "
                                  << (got ? "" : "no ") << "normal (" << actual.x << ", "
                                  << actual.y << ", " << actual.z << "), expected "
                                  << (has ? "" : "none ") << "(" << expected.x << ", " << expected.y
                                  << ", " << expected.z << ")";
            } else if (!has && spec->faces[f].n[k] != -1) {
                ADD_FAILURE() << name << ", face " << f << " corner " << k << ": id "
                              << spec->faces[f].n[k] << " where no normal is";
            }
        }
        EXPECT_EQ(spec->faces[f].flags, anySpecified ? MeshNormalFace::kSpecified : 0u)
            << name << ", face " << f;
    }
    EXPECT_EQ(mismatches, 0) << name;
}
