#pragma once
// The peak memory of one import in a process of its own (what the kernel counts for the child),
// against the bytes of the mesh it builds: the margin above the mesh is what the
// import held besides it. The benchmark program runs itself as the child ("--import-once FILE").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ChildProcess.h"
#include "host/Mesh.h"
#include "importapi/ISceneImportExt.h"

// The bytes of the mesh's arrays.
inline double MeshBytes(const Mesh& mesh) {
    double bytes = mesh.getNumVerts() * 12.0 + mesh.getNumFaces() * 20.0;
    for (int channel = -2; channel < 100; ++channel)
        if (mesh.mapSupport(channel)) bytes += mesh.getNumMapVerts(channel) * 12.0 + mesh.getNumMapFaces(channel) * 12.0;
    if (const MeshNormalSpec* normals = mesh.GetSpecifiedNormals())
        bytes += normals->GetNumNormals() * 12.0 + normals->GetNumFaces() * 16.0;
    return bytes;
}

// In the child (when argv asks for it): one import with Importer, the mesh's bytes on stdout, and
// true; false when argv asks for nothing of the kind.
template <class Importer>
bool ImportOnceIfAsked(int argc, char** argv, int& exitCode) {
    if (argc != 3 || std::strcmp(argv[1], "--import-once") != 0) return false;
    const std::string file = argv[2];
    const std::wstring path(file.begin(), file.end());
    Importer importer;
    Mesh mesh;
    MaterialSet materials;
    FileAxis axis;
    exitCode = importer.Import(mesh, path.c_str(), &axis, materials, L"") ? 0 : 1;
    if (exitCode == 0) std::printf("%.0f\n", MeshBytes(mesh));
    return true;
}

struct ImportPeak {
    bool measured = false;
    double peakBytes = 0, meshBytes = 0;
};

// Runs the child on file.
inline ImportPeak MeasureImportPeak(const std::string& file) {
    ImportPeak peak;
    const ChildRun run = RunOnProcessors({SelfPath(), "--import-once", file}, 0);
    if (run.status != 0) return peak;
    peak.peakBytes = run.peakBytes;
    peak.meshBytes = std::strtod(run.output.c_str(), nullptr);
    peak.measured = peak.meshBytes > 0;
    return peak;
}

// The figures and the target: at most limitMb above the mesh.
inline void PrintImportPeak(const char* what, const ImportPeak& peak, double limitMb) {
    if (!peak.measured) {
        std::printf("TARGET %s: the child's import failed\n", what);
        return;
    }
    std::printf("%s: peak %.0f MB, mesh %.0f MB\n", what, peak.peakBytes / 1e6, peak.meshBytes / 1e6);
    const double above = (peak.peakBytes - peak.meshBytes) / 1e6;
    std::printf("TARGET %-56s %8.2f MB  (at most %.1f MB)  %s\n", (std::string(what) + ", peak above the mesh").c_str(),
                above, limitMb, above <= limitMb ? "met" : "MISSED");
}
