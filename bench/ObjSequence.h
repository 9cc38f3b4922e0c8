#pragma once
// A numbered sequence of OBJ files for the caching and bake benchmarks: each file a wavy
// grid with texture vertices and normals, every file the same topology (so neighbours blend),
// written once into a folder below the temporary folder and kept for later runs.
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// The file of frame i (from 0): shot0001.obj, shot0002.obj, ...
inline std::filesystem::path ShotPath(const std::filesystem::path& folder, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "shot%04d.obj", i + 1);
    return folder / name;
}

inline void WriteShot(const std::filesystem::path& path, int grid, float phase) {
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    std::string buffer;
    char line[128];
    const auto put = [&](int n) {
        buffer.append(line, size_t(n));
        if (buffer.size() > (1 << 20)) std::fwrite(buffer.data(), 1, buffer.size(), out), buffer.clear();
    };
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x)
            put(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x * 0.01, 0.1 * std::sin(x * 0.05 + phase), y * 0.01));
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x)
            put(std::snprintf(line, sizeof line, "vt %.6f %.6f\n", x / double(grid - 1), y / double(grid - 1)));
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) put(std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", 0.0, 1.0, 0.0));
    for (int y = 0; y + 1 < grid; ++y)
        for (int x = 0; x + 1 < grid; ++x) {
            const int a = y * grid + x + 1, b = a + 1, c = a + grid, d = c + 1;
            put(std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d));
            put(std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c));
        }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
}

// count files of 2 (grid - 1)^2 triangles in folder name below the temporary folder.
inline std::filesystem::path ObjSequence(const std::string& name, int count, int grid) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    const std::filesystem::path stamp = folder / "complete";
    const std::string expected = std::to_string(count) + " " + std::to_string(grid);
    std::string found;
    if (std::ifstream in(stamp); in) std::getline(in, found);
    if (found == expected) return folder;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    tbb::parallel_for(0, count, [&](int i) { WriteShot(ShotPath(folder, i), grid, i * 0.2f); });
    std::ofstream(stamp) << expected << "\n";
    return folder;
}
