// A file that another writer truncates or rewrites while it is imported: every import ends with
// a mesh that is sound in itself or a failure with a reason, never with a signal (a mapping of the
// file would die of SIGBUS here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/importers/conformance/PluginImporters.h"
#include "tests/support/ImporterTestSupport.h"

namespace {

// The contents are kept as a function rather than a string, so the parameter table stays small and
// the megabytes are built only when a test runs.
struct ChangingFile {
    const char* name;
    const char* extension;
    std::string (*make)();
};

// About 10 MB each, so one read takes long enough to be overtaken by the writer.
std::string BigObj() {
    std::string text;
    // In OBJ, -1 means the vertex read last, so each face refers to the vertex on the line before
    // it. A text cut between lines therefore still holds only faces whose vertices are present.
    for (int i = 0; i < 200000; ++i)
        text += "v " + std::to_string(i) + ".5 0.25 0.125\nf -1 -1 -1\n";
    return text;
}

std::string BigBinaryStl() {
    const uint32_t facets = 200000;
    // Binary STL is an 80-byte header, a 4-byte facet count and 50 bytes per facet, here 84 + 50 *
    // 200000 = 10000084 bytes. The zero fill serves as header, normals and attribute bytes.
    std::string bytes(84 + 50 * size_t(facets), '\0');
    std::memcpy(bytes.data() + 80, &facets, 4);
    for (uint32_t t = 0; t < facets; ++t) {
        const float corners[9] = {float(t), 0, 0, float(t) + 1, 0, 0, float(t), 1, 0};
        // The 12 skips the facet's normal. Facet 1 starts at byte 134, so its corners start at
        // 146.
        std::memcpy(bytes.data() + 84 + 50 * size_t(t) + 12, corners, sizeof corners);
    }
    return bytes;
}

std::string BigBinaryPly() {
    const int n = 300000;
    std::string bytes =
        "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(n) +
        "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
        std::to_string(n) + "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < n; ++i) {
        const float xyz[3] = {float(i), 0.5f, 0.25f};
        bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
    }
    for (int i = 0; i < n; ++i) {
        // The modulo keeps the last two faces in range: face 299999 gets corners 299999, 0 and 1.
        const int32_t corners[3] = {i, (i + 1) % n, (i + 2) % n};
        // The list's length, one byte as the header's uchar declares, ahead of its three 4-byte
        // indices.
        bytes += '\3';
        bytes.append(reinterpret_cast<const char*>(corners), sizeof corners);
    }
    return bytes;
}

enum class Change { RewriteInPieces, TruncateToHalf };

void PrintTo(const ChangingFile& f, std::ostream* out) {
    *out << f.name;
}
void PrintTo(Change c, std::ostream* out) {
    *out << (c == Change::RewriteInPieces ? "rewritten" : "truncated");
}

// Changes path until stop: rewritten from empty in 64 KiB pieces as a copying tool does, or cut
// to half its size and written whole again.
void KeepChanging(const std::string& path, const std::string& bytes, Change change,
                  const std::atomic<bool>& stop) {
    // The flag is tested here and before each piece, so the thread ends soon after it is set, even
    // in the middle of a file.
    while (!stop) {
        // There is no O_CREAT, so the file must exist before the thread starts. O_TRUNC empties it
        // at once, while the other mode leaves its length for ftruncate to halve.
        const int fd =
            open(path.c_str(), O_WRONLY | (change == Change::RewriteInPieces ? O_TRUNC : 0));
        if (fd < 0) return;
        if (change == Change::TruncateToHalf &&
            ftruncate(fd, static_cast<off_t>(bytes.size() / 2)) != 0)
            break;
        // Pieces go to explicit offsets, and a short write just advances by what was written. For
        // 10000084 bytes that is 152 full pieces and a last one of 38612.
        for (size_t at = 0; at < bytes.size() && !stop;) {
            const ssize_t wrote =
                pwrite(fd, bytes.data() + at, std::min<size_t>(65536, bytes.size() - at),
                       static_cast<off_t>(at));
            if (wrote <= 0) break;
            at += static_cast<size_t>(wrote);
        }
        close(fd);
    }
}

class FileChanges : public ScratchFolderTest,
                    public testing::WithParamInterface<std::tuple<ChangingFile, Change>> {};

TEST_P(FileChanges, EndInASoundMeshOrAReasonNeverASignal) {
    const auto& [file, change] = GetParam();
    const std::string plugin = PluginFileFor(file.extension);
    if (!PluginBuilt(plugin)) GTEST_SKIP() << "plug-in not built: " << plugin;
    const std::string bytes = file.make();
    const auto path = Write(std::string("changing.") + file.extension, bytes);
    // Imported before the writer starts, so this is the undisturbed result; its face count is the
    // upper limit for the imports below.
    const PluginImport whole = ImportWith(plugin, path);
    ASSERT_TRUE(whole.ok) << whole.error;

    std::atomic<bool> stop{false};
    // std::thread copies its arguments, and an atomic cannot be copied, hence cref. The thread
    // then reads the local bytes and stop, which must outlive it.
    std::thread writer(KeepChanging, path.string(), std::cref(bytes), change, std::cref(stop));
    int complete = 0, partial = 0, changed = 0, failed = 0;
    std::string otherReason;
    for (int i = 0; i < 40; ++i) {
        const PluginImport result = ImportWith(plugin, path);
        if (!result.ok) {
            EXPECT_NE(result.error, "");
            // The exact wording only sorts the failure into a tally; any other non-empty reason
            // passes too.
            if (result.error == "changed while it was read") {
                ++changed;
            } else {
                ++failed;
                otherReason = result.error;
            }
            continue;
        }
        const Mesh& mesh = result.mesh;
        EXPECT_LE(mesh.getNumFaces(), whole.mesh.getNumFaces());
        const int verts = mesh.getNumVerts();
        // A partial mesh is acceptable, but its faces may refer only to vertices it really has.
        for (int f = 0; f < mesh.getNumFaces(); ++f)
            for (int k = 0; k < 3; ++k)
                ASSERT_LT(static_cast<int>(mesh.faces[f].v[k]), verts) << "face " << f;
        (mesh.getNumFaces() == whole.mesh.getNumFaces() ? complete : partial)++;
    }
    // The flag has to be set before the join, or the writer would loop on and join would not
    // return.
    stop = true;
    writer.join();
    // The tallies are printed and not checked, because they depend on how the two threads happen
    // to interleave.
    std::printf(
        "complete %d, partial %d, \"changed while it was read\" %d, other failures %d (%s)\n",
        complete, partial, changed, failed, otherReason.c_str());
}

// Three file types times two kinds of change give six tests, with names such as obj_rewritten and
// stl_truncated.
INSTANTIATE_TEST_SUITE_P(
    WhileImported, FileChanges,
    testing::Combine(testing::Values(ChangingFile{"obj", "obj", BigObj},
                                     ChangingFile{"ply", "ply", BigBinaryPly},
                                     ChangingFile{"stl", "stl", BigBinaryStl}),
                     testing::Values(Change::RewriteInPieces, Change::TruncateToHalf)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Change::RewriteInPieces ? "_rewritten" : "_truncated");
    });

}  // namespace
