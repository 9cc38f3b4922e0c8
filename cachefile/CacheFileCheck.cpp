/*
 * Checks a mesh and its materials in memory, with two degrees of severity. RecordProblem stops at
 * the first index outside its array or unusable texture name and returns it as text.
 * AddNotFiniteWarnings instead goes on through the values, counts the bad ones by kind and appends
 * lines to the caller's list. Both walk the map channels from the negative hidden ones up and take
 * channel 0 without asking whether it is supported.
 */
#include "cachefile/CacheFileCheck.h"

#include <cmath>
#include <cstdint>

namespace korvane {

namespace {

// Corner 12 of face 4 in a mesh of ten vertices gives "face 4 names vertex 12 of 10".
std::string Names(const char* what, size_t item, const char* target, int64_t id, int64_t count) {
    return std::string(what) + " " + std::to_string(item) + " names " + target + " " +
           std::to_string(id) + " of " + std::to_string(count);
}

// The first corner of three-index faces that names past limit items.
template <class FaceType>
std::string FirstPast(const FaceType* faces, size_t count, uint32_t limit, const std::string& what,
                      const char* target, DWORD (FaceType::*corners)[3]) {
    // Ids count from 0, so an id equal to limit is already past the end. They are unsigned: a
    // stored -1 reads as 4294967295 and fails the same test.
    for (size_t f = 0; f < count; ++f)
        for (const DWORD id : faces[f].*corners)
            if (id >= limit) return Names(what.c_str(), f, target, id, limit);
    return {};
}

// Counts coordinates, not points: a point with two bad coordinates adds 2.
int64_t NotFinite(const Point3* points, int count) {
    int64_t bad = 0;
    for (int i = 0; i < count; ++i)
        bad +=
            !std::isfinite(points[i].x) + !std::isfinite(points[i].y) + !std::isfinite(points[i].z);
    return bad;
}

}  // namespace

std::string NameProblem(std::wstring_view name) {
    const size_t at = name.find(L'\0');
    if (at == std::wstring_view::npos) return {};
    // Positions count from 1: a NUL after two characters is reported at position 3.
    return "character 0 at position " + std::to_string(at + 1);
}

std::string RecordProblem(const Mesh& mesh, const MaterialSet& materials) {
    const int faces = mesh.getNumFaces();
    if (std::string problem = FirstPast(mesh.faces.data(), size_t(faces),
                                        uint32_t(mesh.getNumVerts()), "face", "vertex", &Face::v);
        !problem.empty())
        return problem;
    if (const MeshNormalSpec* normals = mesh.GetSpecifiedNormals()) {
        // A differing number of normal faces is refused even when every id in them is in range.
        if (normals->GetNumFaces() != faces)
            return std::to_string(normals->GetNumFaces()) + " normal faces for " +
                   std::to_string(faces) + " faces";
        // A corner without a specified normal holds -1.
        const MeshNormalFace* normalFaces = normals->GetFaceArray();
        // With 8 normals, ids -1 to 7 pass, while -2 and 8 are refused.
        for (int f = 0; f < normals->GetNumFaces(); ++f)
            for (const int id : normalFaces[f].n)
                if (id < -1 || id >= normals->GetNumNormals())
                    return Names("normal face", size_t(f), "normal", id, normals->GetNumNormals());
    }
    for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c) {
        if (c != 0 && !mesh.mapSupport(c)) continue;
        if (std::string problem = FirstPast(
                mesh.mapFaces(c), size_t(mesh.getNumMapFaces(c)), uint32_t(mesh.getNumMapVerts(c)),
                "channel " + std::to_string(c) + " map face", "map vertex", &TVFace::t);
            !problem.empty())
            return problem;
    }
    for (size_t m = 0; m < materials.materials.size(); ++m)
        for (const auto& [kind, texture] : materials.materials[m].textures)
            if (std::string problem = NameProblem(texture.file); !problem.empty())
                return "the texture file of material " + std::to_string(m) + " holds " + problem;
    return {};
}

void AddNotFiniteWarnings(const Mesh& mesh, const MaterialSet& materials, const std::string& prefix,
                          std::vector<std::string>& warnings) {
    // A count of 0 adds no line, and 1 gets the singular wording.
    auto warn = [&](int64_t bad, const std::string& what) {
        if (bad == 1) warnings.push_back(prefix + "1 " + what + " value is not a finite number");
        if (bad > 1)
            warnings.push_back(prefix + std::to_string(bad) + " " + what +
                               " values are not finite numbers");
    };
    warn(NotFinite(mesh.verts.data(), mesh.getNumVerts()), "vertex");
    if (const MeshNormalSpec* normals = mesh.GetSpecifiedNormals())
        warn(NotFinite(normals->GetNormalArray(), normals->GetNumNormals()), "normal");
    // Summed over the channels, so a mesh with several bad channels still gets one line.
    int64_t mapBad = 0;
    for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
        if (c == 0 || mesh.mapSupport(c))
            mapBad += NotFinite(mesh.mapVerts(c), mesh.getNumMapVerts(c));
    warn(mapBad, "map vertex");
    int64_t colorBad = 0, valueBad = 0;
    for (const MaterialRecord& m : materials.materials) {
        for (const Color& c : {m.colorA, m.colorB, m.colorC})
            colorBad += !std::isfinite(c.r) + !std::isfinite(c.g) + !std::isfinite(c.b);
        for (const float v : {m.valueA, m.valueB, m.valueC, m.valueD})
            valueBad += !std::isfinite(v);
        // Texture numbers join the material count: one bad amount and one bad valueA give "2
        // material values are not finite numbers".
        for (const auto& [kind, t] : m.textures)
            for (const float v : {t.amount, t.uOffset, t.vOffset, t.uTiling, t.vTiling})
                valueBad += !std::isfinite(v);
    }
    warn(colorBad, "colour");
    warn(valueBad, "material");
}

}  // namespace korvane
