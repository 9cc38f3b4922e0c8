#include "BakeCommand.h"

#include <tbb/task_group.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "GlobalOptions.h"
#include "Interrupt.h"
#include "MeshWriter.h"
#include "PlaybackOptions.h"
#include "host/Interface.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"

namespace {

struct BakeArgs {
    std::string name;
    std::string frames;
    std::string out;
    bool cache = false;
    PlaybackOptions playback;
};

// Meshes handed to the writer threads, with a bound on how many wait at once. When the bound is
// reached the caller writes the file itself: with one processor the pool has no thread of its
// own, and waiting for room there would wait forever.
class ParallelWriter {
public:
    ParallelWriter(MeshFileType type, size_t maxPending) : type(type), maxPending(maxPending) {}
    ~ParallelWriter() { group.wait(); }

    // Copies the mesh only when it is queued; the caller's mesh changes at the next frame.
    void Write(const Mesh& mesh, std::string path) {
        {
            std::lock_guard lock(mutex);
            if (pending < maxPending) {
                ++pending;
                group.run([this, mesh, path = std::move(path)] {
                    Record(WriteNow(mesh, path), true);
                });
                return;
            }
        }
        Record(WriteNow(mesh, path), false);
    }
    // Waits for every file; the first failure, or empty.
    std::string Finish(int& count) {
        group.wait();
        count = written;
        return firstError;
    }
    bool Failed() {
        std::lock_guard lock(mutex);
        return !firstError.empty();
    }

private:
    std::string WriteNow(const Mesh& mesh, const std::string& path) {
        std::string error;
        return WriteMeshFile(mesh, path, type, error) ? std::string() : error;
    }
    void Record(const std::string& error, bool queued) {
        std::lock_guard lock(mutex);
        if (queued) --pending;
        if (error.empty()) ++written;
        else if (firstError.empty()) firstError = error;
    }

    MeshFileType type;
    size_t maxPending;
    tbb::task_group group;
    std::mutex mutex;
    size_t pending = 0;
    int written = 0;
    std::string firstError;
};

int RunBake(const BakeArgs& args, const GlobalOptions& globals) {
    const auto range = ParseFrameRange(args.frames);
    if (!range) return Fail(kExitUsage, "--frames wants A..B or A..B:STEP with A <= B, got '" + args.frames + "'");
    MeshFileType type;
    if (!MeshFileTypeFor(args.out, type)) return Fail(kExitUsage, "--out must end in .obj or .ply: " + args.out);
    if (args.out.find('#') == std::string::npos && range->Count() > 1)
        return Fail(kExitUsage, "--out needs a run of '#' for the frame number when baking several frames");
    const std::filesystem::path folder = std::filesystem::path(args.out).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec || access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        return Fail(kExitFailure, (folder.empty() ? std::string(".") : folder.string()) + ": output folder is not writable");

    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, args.playback, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();

    InstallInterruptHandler();
    const auto started = std::chrono::steady_clock::now();
    if (args.cache) {
        link->Fn().CacheMeshes();
        if (Interrupted()) return Fail(kExitFailure, "cancelled while caching; nothing was written");
    }

    IKorvaneState& state = link->State();
    ParallelWriter writer(type, static_cast<size_t>(2 * platform::ProcessorCount()));
    Interface* core = GetCOREInterface();
    int hits = 0;
    int frames = 0;
    bool cancelled = false;
    for (int frame = range->first; frame <= range->last; frame += range->step) {
        if (Interrupted() || writer.Failed()) {
            cancelled = Interrupted();
            break;
        }
        const TimeValue t = frame * GetTicksPerFrame();
        core->SetTime(t, false);
        const int importsBefore = state.ImportCount();
        const Mesh& mesh = link->MeshAt(t);
        if (state.ImportCount() == importsBefore && mesh.getNumVerts() > 0) ++hits;
        writer.Write(mesh, FramePath(args.out, frame));
        ++frames;
    }
    int written = 0;
    const std::string writeError = writer.Finish(written);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!writeError.empty()) return Fail(kExitFailure, writeError);
    std::printf("baked %d frame%s to %s: %d file%s imported, %d cache hit%s, %.2f s\n", written,
                written == 1 ? "" : "s", args.out.c_str(), state.ImportCount(), state.ImportCount() == 1 ? "" : "s",
                hits, hits == 1 ? "" : "s", seconds);
    if (cancelled) return Fail(kExitFailure, "cancelled: the " + std::to_string(written) + " frames written so far are kept");
    return kExitOk;
}

}  // namespace

std::string FramePath(const std::string& pattern, int frame) {
    const size_t first = pattern.rfind('#');
    if (first == std::string::npos) return pattern;
    size_t start = first;
    while (start > 0 && pattern[start - 1] == '#') --start;
    const size_t width = first - start + 1;
    std::string digits = std::to_string(frame < 0 ? -frame : frame);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    if (frame < 0) digits.insert(0, 1, '-');
    return pattern.substr(0, start) + digits + pattern.substr(first + 1);
}

void AddBakeCommand(CLI::App& app, const GlobalOptions& globals) {
    auto args = std::make_shared<BakeArgs>();
    CLI::App* cmd = app.add_subcommand("bake", "Write the object's output mesh at each frame to OBJ or PLY files");
    cmd->add_option("NAME", args->name, "A mesh file, one file of a numbered sequence, or an .ofl list")->required();
    cmd->add_option("--frames", args->frames, "Scene frames A..B[:STEP]")->required();
    cmd->add_option("--out", args->out, "Output path; a run of '#' becomes the zero-padded frame (out/f####.ply)")
        ->required();
    cmd->add_flag("--cache", args->cache, "Cache the whole sequence on worker threads first");
    args->playback.AddTo(*cmd);
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunBake(*args, globals)); });
}
