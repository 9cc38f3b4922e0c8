#pragma once
// The yardsticks the import benchmarks measure against: read() of the whole file into a new
// buffer (the physical limit), and Assimp reading the same file.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <filesystem>
#include <memory>
#include <string>

inline void ReadWholeFile(benchmark::State& state, const std::string& path) {
    const size_t size = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[size]);
        const int fd = open(path.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = read(fd, buffer.get() + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        if (done != size) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.get());
    }
}

inline void AssimpReadFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (!scene) state.SkipWithError("Assimp failed");
        benchmark::DoNotOptimize(scene);
    }
}
