// Polygons of OBJ and PLY files are split inside their outline: convex ones exactly as the fan
// around their first corner, concave ones (an exporter's n-gons after a boolean cut or a notch)
// without a triangle that leaves the polygon. One table of polygons, written as each file type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/importers/conformance/PluginImporters.h"
#include "tests/support/ExporterFixtures.h"
#include "tests/support/ImporterTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Polygon {
    const char* name;
    std::vector<Point3> corners;  // as the file holds them (Y up)
    double area;                  // on the polygon's plane; 0: not checked
    bool convex;                  // then the fan around corner 0, as before
};

std::vector<Polygon> Polygons() {
    return {
        {"convex pentagon", {{0, 0, 0}, {1, 0, 0}, {2, 0, -1}, {1, 0, -2}, {0, 0, -1}}, 2.5, true},
        {"non-planar convex quad", {{0, 0, 0}, {1, 0, 0}, {1, 0.2f, -1}, {0, 0, -1}}, 0, true},
        // The L of the notch case: the fan gives one flipped triangle and a third more area.
        {"L hexagon", {{2, 0, 0}, {2, 0, -1}, {1, 0, -1}, {1, 0, -2}, {0, 0, -2}, {0, 0, 0}}, 3, false},
        {"notched rectangle", {{0, 0, 0}, {4, 0, 0}, {4, 0, -2}, {2.5f, 0, -2}, {2, 0, -1}, {1.5f, 0, -2}, {0, 0, -2}},
         7.5, false},
        {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, -1}, {0, 0, -1}}, 2, false},
        {"non-planar L hexagon", {{2, 0, 0}, {2, 0.1f, -1}, {1, 0, -1}, {1, -0.15f, -2}, {0, 0, -2}, {0, 0, 0}}, 0,
         false},
    };
}

std::string Number(float f) {
    std::ostringstream out;
    out.precision(9);
    out << f;
    return out.str();
}

std::string ObjText(const Polygon& p) {
    std::string text = "# one polygon\n";
    for (const Point3& c : p.corners) text += "v " + Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + "\n";
    for (size_t i = 0; i < p.corners.size(); ++i) text += "vt " + std::to_string(i) + " 0\n";
    text += "vn 0 1 0\nf";
    for (size_t i = 1; i <= p.corners.size(); ++i) text.append(" ").append(std::to_string(i)).append("/").append(std::to_string(i)).append("/1");
    return text + "\n";
}

std::string PlyHeader(const char* format, const Polygon& p) {
    return std::string("ply\nformat ") + format + " 1.0\nelement vertex " + std::to_string(p.corners.size()) +
           "\nproperty float x\nproperty float y\nproperty float z\nproperty float u\nproperty float v\n"
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
}

std::string PlyAsciiText(const Polygon& p) {
    std::string text = PlyHeader("ascii", p);
    for (size_t i = 0; i < p.corners.size(); ++i) {
        const Point3& c = p.corners[i];
        text += Number(c.x) + " " + Number(c.y) + " " + Number(c.z) + " " + std::to_string(i) + " 0\n";
    }
    text += std::to_string(p.corners.size());
    for (size_t i = 0; i < p.corners.size(); ++i) text.append(" ").append(std::to_string(i));
    return text + "\n";
}

std::string PlyBinaryText(const Polygon& p) {
    std::string text = PlyHeader("binary_little_endian", p);
    const auto put = [&](const void* data, size_t size) { text.append(static_cast<const char*>(data), size); };
    for (size_t i = 0; i < p.corners.size(); ++i) {
        const float values[5] = {p.corners[i].x, p.corners[i].y, p.corners[i].z, float(i), 0.0f};
        put(values, sizeof values);
    }
    const uint8_t count = static_cast<uint8_t>(p.corners.size());
    put(&count, 1);
    for (int32_t i = 0; i < count; ++i) put(&i, 4);
    return text;
}

struct FileKind {
    const char* name;
    const char* extension;
    std::string (*text)(const Polygon&);
};

const FileKind kKinds[] = {{"obj", "obj", ObjText}, {"ascii ply", "ply", PlyAsciiText}, {"binary ply", "ply", PlyBinaryText}};

Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

class PolygonSplit : public ScratchFolderTest {};

TEST_F(PolygonSplit, EveryTriangleInsideItsPolygon) {
    for (const FileKind& kind : kKinds) {
        const std::string plugin = PluginFileFor(kind.extension);
        if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
        for (const Polygon& p : Polygons()) {
            SCOPED_TRACE(std::string(kind.name) + ": " + p.name);
            const fs::path path = folder / (std::string("polygon.") + kind.extension);
            std::ofstream(path, std::ios::binary) << kind.text(p);
            const PluginImport result = ImportWith(plugin, path, L"");  // the file's own Y up
            ASSERT_TRUE(result.ok) << result.error;
            const Mesh& m = result.mesh;
            const int n = static_cast<int>(p.corners.size());
            ASSERT_EQ(m.getNumFaces(), n - 2);
            // The polygon's normal (Newell) in the host's frame.
            Point3 normal;
            for (int i = 0; i < n; ++i) {
                const Point3& a = m.verts[i];
                const Point3& b = m.verts[(i + 1) % n];
                normal = normal + Point3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            }
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            double area = 0;
            for (int f = 0; f < m.getNumFaces(); ++f) {
                const DWORD* v = m.faces[f].v;
                const Point3 c = Cross(m.verts[v[1]] - m.verts[v[0]], m.verts[v[2]] - m.verts[v[0]]);
                const float along = (c.x * normal.x + c.y * normal.y + c.z * normal.z) / length;
                EXPECT_GT(along, 1e-6f) << "triangle " << f << " turned against the polygon or flat";
                area += along / 2;
                // Texture vertices and normals follow their corners.
                const TVFace& uv = m.mapFaces(1)[f];
                for (int k = 0; k < 3; ++k) EXPECT_EQ(m.mapVerts(1)[uv.t[k]].x, float(v[k])) << f << " " << k;
                if (p.convex) {
                    EXPECT_EQ(v[0], 0u);
                    EXPECT_EQ(v[1], DWORD(f + 1));
                    EXPECT_EQ(v[2], DWORD(f + 2));
                }
                if (const MeshNormalSpec* normalSpec = m.GetSpecifiedNormals()) {
                    EXPECT_EQ(normalSpec->GetFaceArray()[f].flags & MeshNormalFace::kSpecified, MeshNormalFace::kSpecified);
                }
            }
            if (p.area > 0) {
                EXPECT_NEAR(area, p.area, 1e-5 * p.area);
            }
        }
    }
}

// A sequence of notched plates as an exporter that keeps n-gons writes it: every frame's triangles
// lie inside its polygons (flat in the file's XZ plane, so facing the host's +Z), and every frame
// has the same triangles, so the frames still blend.
TEST_F(PolygonSplit, ANotchedPlateSequenceKeepsItsNotchAndItsFaces) {
    const std::string plugin = PluginFileFor("obj");
    if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
    const std::vector<ExporterFixture> frames = ExporterNotchedPlate(3);
    WriteExporterFiles(frames, folder);
    std::vector<std::vector<DWORD>> faces;
    for (const ExporterFixture& f : frames) {
        SCOPED_TRACE(f.file.name);
        const PluginImport result = ImportWith(plugin, folder / f.file.name, L"");
        ASSERT_TRUE(result.ok) << result.error;
        const Mesh& m = result.mesh;
        ASSERT_EQ(m.getNumFaces(), f.faces);
        double area = 0;
        faces.emplace_back();
        for (int t = 0; t < m.getNumFaces(); ++t) {
            const DWORD* v = m.faces[t].v;
            const float up = Cross(m.verts[v[1]] - m.verts[v[0]], m.verts[v[2]] - m.verts[v[0]]).z;
            EXPECT_GT(up, 1e-6f) << "triangle " << t << " leaves its polygon";
            area += up / 2;
            faces.back().insert(faces.back().end(), v, v + 3);
        }
        EXPECT_NEAR(area, 7.5 + 3, 1e-4);
    }
    for (size_t i = 1; i < faces.size(); ++i) EXPECT_EQ(faces[i], faces[0]) << "frame " << i + 1;
}

}  // namespace
