// Writes the example sequence: wave0001.obj ... wave0048.obj, a pulsing sphere with UVs and
// normals of one topology (so neighbouring frames blend), wave.mtl with a textured material,
// wave.png, and wave.ofl, an object file list that reuses frames turned and scaled.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PngWriter.h"

namespace {

constexpr int kFrames = 48;
// Each frame has 49 x 97 = 4753 grid points and 48 x 96 = 4608 quads, the same in every frame.
constexpr int kRings = 48, kSegments = 96;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 30.0;  // scene units: a size the default viewport icon (20) suits

struct V3 {
    double x, y, z;
};

// A point on the unit-sized shape: u goes once around the Y axis, v from the top pole (0) to the
// bottom one (1). The radius stays within 0.82 and 1.18. sin(2 * phi) is 0 at the poles, so there
// the radius is 1 for every u and the whole row meets in one point.
V3 Position(double u, double v, double phase) {
    const double theta = u * 2 * kPi, phi = v * kPi;
    const double r = 1.0 + 0.18 * std::sin(3 * theta + phase) * std::sin(2 * phi) * std::sin(phase * 0.5 + 1.0);
    // Y up, as most OBJ files are.
    return {r * std::sin(phi) * std::cos(theta), r * std::cos(phi), -r * std::sin(phi) * std::sin(theta)};
}

// Writes one frame, its phase running from 0 in steps of 1/48 turn: frame 12 has phase pi / 2. The
// v, vt and vn lists use the same row-by-row order, which lets a face corner use one number for
// all three.
bool WriteFrame(const std::filesystem::path& path, int frame) {
    const double phase = 2 * kPi * frame / kFrames;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "# Korvane example, frame %d of %d\nmtllib wave.mtl\no wave\n", frame + 1, kFrames);
    // One more row and column than there are quads: column 96 repeats the positions of column 0
    // but carries u = 1, so the texture does not run backwards across the seam.
    std::vector<V3> p((kRings + 1) * (kSegments + 1));
    for (int i = 0; i <= kRings; ++i)
        for (int j = 0; j <= kSegments; ++j) p[i * (kSegments + 1) + j] = Position(double(j) / kSegments, double(i) / kRings, phase);
    for (const V3& q : p) std::fprintf(f, "v %.4f %.4f %.4f\n", q.x * kRadius, q.y * kRadius, q.z * kRadius);
    // The second coordinate is flipped, giving the top row 1 and the bottom row 0.
    for (int i = 0; i <= kRings; ++i)
        for (int j = 0; j <= kSegments; ++j) std::fprintf(f, "vt %.5f %.5f\n", double(j) / kSegments, 1.0 - double(i) / kRings);
    // Normals from the surface's partial derivatives.
    const double e = 1e-4;
    for (int i = 0; i <= kRings; ++i)
        for (int j = 0; j <= kSegments; ++j) {
            // At a pole all u give the same point, so du would be zero and there would be no
            // normal. Keeping v at least e away leaves a tiny ring to measure, and v - e and v + e
            // stay within 0 to 1.
            const double u = double(j) / kSegments, v = std::clamp(double(i) / kRings, e, 1 - e);
            const V3 a = Position(u + e, v, phase), b = Position(u - e, v, phase);
            const V3 c = Position(u, v + e, phase), d = Position(u, v - e, phase);
            const V3 du{a.x - b.x, a.y - b.y, a.z - b.z}, dv{c.x - d.x, c.y - d.y, c.z - d.z};
            V3 n{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
            const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // du x dv points inwards: at u = 0, v = 0.5 on a plain sphere it runs along -X, while
            // the point lies on +X. Hence the minus signs. A zero length falls back to straight up
            // or down.
            n = len > 0 ? V3{-n.x / len, -n.y / len, -n.z / len} : V3{0, i == 0 ? 1.0 : -1.0, 0};
            std::fprintf(f, "vn %.5f %.5f %.5f\n", n.x, n.y, n.z);
        }
    std::fprintf(f, "usemtl wave\ns 1\n");
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // OBJ counts from 1, so the first quad has a = 1, b = 2, c = 98, d = 99. The order a,
            // c, d, b runs counter-clockwise seen from outside, in agreement with the normals.
            const int a = i * (kSegments + 1) + j + 1, b = a + 1, c = a + kSegments + 1, d = c + 1;
            std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d, b, b, b);
        }
    // fclose writes out what is still buffered, so a disk that fills up at the end shows here.
    return std::fclose(f) == 0;
}

bool WriteTexture(const std::filesystem::path& path) {
    const int size = 256;
    std::vector<uint8_t> rgb(size * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Squares of 32 pixels make 8 x 8 checks. Pixel (40, 10) has 1 + 0, an odd sum, and
            // takes the second colour.
            const bool check = ((x / 32) + (y / 32)) % 2 == 0;
            uint8_t* px = &rgb[(y * size + x) * 3];
            px[0] = check ? 236 : 40, px[1] = check ? 178 : 96, px[2] = check ? 62 : 150;
        }
    return WritePng(path.string(), size, size, rgb);
}

// Returns the exit code, so main can report and leave in one statement.
int CannotWrite(const std::filesystem::path& path) {
    std::fprintf(stderr, "make-example: cannot write %s\n", path.c_str());
    return 1;
}

constexpr const char* kUsage =
    "usage: make-example FOLDER\n"
    "Writes the example sequence into FOLDER (made when missing): wave0001.obj ... wave0048.obj,\n"
    "wave.mtl, wave.png and wave.ofl. A folder whose name starts with '-' is given as ./-name.\n";

}  // namespace

int main(int argc, char** argv) {
    // Stays empty for a wrong argument count, which keeps argv[1] from being read when it is not
    // there.
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "--help" || argument == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || argument.empty() || argument[0] == '-') {
        if (argc == 2) std::fprintf(stderr, "make-example: unknown option %s\n", argv[1]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path folder = argument;
    std::error_code ec;
    // With ec this reports failure without throwing, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make-example: %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "wave%04d.obj", frame + 1);
        if (!WriteFrame(folder / name, frame)) return CannotWrite(folder / name);
    }
    FILE* mtl = std::fopen((folder / "wave.mtl").c_str(), "w");
    if (!mtl) return CannotWrite(folder / "wave.mtl");
    // The names must match those in the frames: mtllib wave.mtl and usemtl wave. The -s option
    // repeats the texture 4 times around and 2 times down.
    std::fprintf(mtl, "newmtl wave\nKd 0.9 0.7 0.3\nKs 0.4 0.4 0.4\nNs 200\nmap_Kd -s 4 2 1 wave.png\n");
    std::fclose(mtl);
    if (!WriteTexture(folder / "wave.png")) return CannotWrite(folder / "wave.png");
    FILE* list = std::fopen((folder / "wave.ofl").c_str(), "w");
    if (!list) return CannotWrite(folder / "wave.ofl");
    std::fprintf(list, "# frames reused: upright, then turned and scaled\n");
    // Takes frames 1, 5, ... 45; the next loop takes 48, 44, ... 4. That is 12 lines each, with no
    // frame listed twice.
    for (int frame = 1; frame <= kFrames; frame += 4) std::fprintf(list, "wave%04d.obj\n", frame);
    for (int frame = kFrames; frame >= 1; frame -= 4) std::fprintf(list, "wave%04d.obj|+|1.5\n", frame);
    std::fclose(list);
    std::printf("example sequence: %s (%d frames)\n", folder.c_str(), kFrames);
    return 0;
}
