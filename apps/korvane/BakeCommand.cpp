#include "BakeCommand.h"

#include <sys/stat.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "CompleteMeshFile.h"
#include "CountText.h"
#include "FileProblem.h"
#include "GlobalOptions.h"
#include "ImportProblems.h"
#include "Interrupt.h"
#include "MeshWriter.h"
#include "PlaybackOptions.h"
#include "TableOutput.h"
#include "host/Interface.h"
#include "platform/AtomicFile.h"
#include "platform/Path.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"

using korvane::SequencePosition;

namespace {

struct BakeArgs {
    std::string name;
    std::string frames;
    std::string out;
    bool cache = false;
    bool skipExisting = false;
    OutputFormat format = OutputFormat::Table;
    bool keepGoing = false;
    PlaybackOptions playback;
};

// Meshes handed to the writer threads, with a bound on how many wait at once. When the bound is
// reached the caller writes the file itself: with one processor the pool has no thread of its
// own, and waiting for room there would wait forever.
class ParallelWriter {
public:
    ParallelWriter(MeshFileType type, size_t maxPending) : type(type), maxPending(maxPending) {}
    // A write's failure after a run that failed before its Finish has nothing to add to that failure.
    ~ParallelWriter() {
        try {
            group.wait();
        } catch (...) {
        }
    }

    // Copies the mesh only when it is queued; the caller's mesh changes at the next frame. The
    // last frame is written here: nothing changes its mesh, and a copy would only hold up the end.
    void Write(const Mesh& mesh, std::string path, int frame, bool last) {
        if (!last && Reserve()) {
            // Copied before the task exists: a copy that runs out of memory throws here, with
            // nothing queued that a wait would wait for.
            std::shared_ptr<const Mesh> copy;
            try {
                copy = std::make_shared<const Mesh>(mesh);
            } catch (...) {
                std::lock_guard lock(mutex);
                --pending;
                throw;
            }
            group.run([this, copy = std::move(copy), path = std::move(path), frame] {
                WriteNow(*copy, path, frame, true);
            });
            return;
        }
        WriteNow(mesh, path, frame, false);
    }
    // Waits for every file; the first failure, or empty. stopped: frames an interrupt abandoned.
    std::string Finish(int& count, int& failures, std::vector<int>& stopped) {
        group.wait();
        count = written;
        failures = failed;
        stopped = abandoned;
        std::sort(stopped.begin(), stopped.end());
        return firstError;
    }
    bool Failed() {
        std::lock_guard lock(mutex);
        return !firstError.empty();
    }

private:
    bool Reserve() {
        std::lock_guard lock(mutex);
        if (pending == maxPending) return false;
        ++pending;
        return true;
    }
    void WriteNow(const Mesh& mesh, const std::string& path, int frame, bool queued) {
        std::string error;
        const MeshWriteResult result = WriteMeshFile(mesh, path, type, error, ProgramInterrupter());
        std::lock_guard lock(mutex);
        if (queued) --pending;
        if (result == MeshWriteResult::Written)
            ++written;
        else if (result == MeshWriteResult::Stopped)
            abandoned.push_back(frame);
        else if (++failed == 1) firstError = error;
    }

    MeshFileType type;
    size_t maxPending;
    tbb::task_group group;
    std::mutex mutex;
    size_t pending = 0;
    int written = 0;
    int failed = 0;
    std::vector<int> abandoned;
    std::string firstError;
};

// What an interrupted bake leaves: the frames it gave up while writing them, how many it wrote.
std::string CancelledText(const std::vector<int>& abandoned, int written) {
    // Frames 12 and 14 abandoned with none written give "cancelled: frames 12, 14 were not
    // written; no frames were written".
    std::string text = "cancelled: ";
    if (!abandoned.empty()) {
        text += abandoned.size() == 1 ? "frame " : "frames ";
        for (size_t i = 0; i < abandoned.size(); ++i)
            text += (i ? ", " : "") + std::to_string(abandoned[i]);
        text += abandoned.size() == 1 ? " was not written; " : " were not written; ";
    }
    if (written == 0) return text + "no frames were written";
    return text + CountText(written, "frame") +
           (written == 1 ? " written so far is kept" : " written so far are kept");
}

// Frames baked without a mesh, in one line: which ("9..11", "0, 4..6" for runs of step) and why.
std::string EmptyFramesText(const std::vector<int>& frames, int step, bool before, bool after, int files) {
    std::string runs;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + step) ++j;
        runs += (runs.empty() ? "" : ", ") + std::to_string(frames[i]) + (j > i ? ".." + std::to_string(frames[j]) : "");
        i = j + 1;
    }
    const std::string where = before && after ? "outside" : before ? "before" : "after";
    return (frames.size() == 1 ? "frame " : "frames ") + runs + (frames.size() == 1 ? " was" : " were") +
           " written empty: " + (before || after ? where + " the sequence's " + CountText(files, "file") +
                                                       ", where the out-of-range setting is blank"
                                                 : std::string("the object gave no mesh"));
}

// One line for a person, or one JSON object or CSV row for a scheduler's log.
void PrintSummary(const BakeArgs& args, int written, int skipped, int failed, IKorvaneState& state, int hits,
                  double seconds) {
    if (args.format == OutputFormat::Table) {
        std::printf("baked %s to %s (%d skipped as complete, %d failed): %s imported, %s, %.2f s\n",
                    CountText(written, "frame").c_str(), args.out.c_str(), skipped, failed,
                    CountText(state.SuccessfulImportCount(), "file").c_str(), CountText(hits, "cache hit").c_str(), seconds);
        return;
    }
    TableOutput summary({"written", "skipped", "failed", "imported", "cache_hits", "seconds"});
    summary.AddRow({std::to_string(written), std::to_string(skipped), std::to_string(failed),
                    std::to_string(state.SuccessfulImportCount()), std::to_string(hits), FormatFloat(seconds, 2)});
    if (args.format == OutputFormat::Csv) {
        summary.Print(OutputFormat::Csv);
    } else {
        const std::string array = summary.Json();  // one object in an array
        // Cutting from the first '{' to the last '}' drops the array's brackets; this works
        // because the table has exactly one row.
        std::printf("%s\n", array.substr(array.find('{'), array.rfind('}') - array.find('{') + 1).c_str());
    }
}

// The first frame that would be written over a file of the sequence being baked, the user's
// source; empty when none would.
std::string FrameOverSource(IKorvaneState& state, const std::string& out, const FrameRange& range) {
    std::set<std::pair<dev_t, ino_t>> sources;
    for (int32_t i = 0; i < state.FileCount(); ++i) {
        struct stat info {};
        if (const auto path = platform::ResolvePathForCreation(state.FilePath(i)); path && ::stat(path->c_str(), &info) == 0)
            sources.emplace(info.st_dev, info.st_ino);
    }
    for (int frame = range.first; frame <= range.last; frame += range.step) {
        const std::string path = FramePath(out, frame);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && sources.count({info.st_dev, info.st_ino})) return path;
    }
    return {};
}

int RunBake(const BakeArgs& args, const GlobalOptions& globals) {
    const auto range = ParseFrameRange(args.frames);
    if (!range) return Fail(kExitUsage, FrameRangeUsage(args.frames));
    MeshFileType type;
    if (!MeshFileTypeFor(args.out, type)) return Fail(kExitUsage, "--out must end in .obj or .ply: " + args.out);
    if (std::filesystem::path(args.out).filename().string().find('#') == std::string::npos && range->Count() > 1)
        return Fail(kExitUsage, "--out needs a run of '#' for the frame number when baking several frames");
    const std::filesystem::path folder = std::filesystem::path(args.out).parent_path();
    const std::string firstFrame = FramePath(args.out, range->first);
    if (const std::string problem = OutputNameProblem(firstFrame); !problem.empty())
        return Fail(kExitFailure, firstFrame + ": " + problem);
    if (const std::string problem = PrepareOutput(firstFrame);
        !problem.empty())
        return Fail(kExitFailure, (folder.empty() ? std::string(".") : folder.string()) +
                                      ": output folder is not writable: " + problem);
    // What killed runs left for this bake's frames goes, in one pass over the folder.
    std::vector<std::string> frameNames;
    for (int frame = range->first; frame <= range->last; frame += range->step)
        frameNames.push_back(std::filesystem::path(FramePath(args.out, frame)).filename().string());
    platform::RemoveStaleTemporariesIn(folder.empty() ? "." : folder.string(), frameNames);

    InstallInterruptHandler();  // from the start: an early Ctrl-C cancels at once
    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, args.playback, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();
    if (const std::string source = FrameOverSource(link->State(), args.out, *range); !source.empty())
        return Fail(kExitUsage, "--out " + args.out + " would write over " + source +
                                    ", a file of the sequence being baked; nothing was written");

    const auto started = std::chrono::steady_clock::now();
    if (args.cache) {
        link->Fn().CacheMeshes();
        if (ProgramInterrupter().WasInterrupted()) return Fail(InterruptExitCode(), "cancelled while caching; nothing was written");
    }

    IKorvaneState& state = link->State();
    ParallelWriter writer(type, static_cast<size_t>(2 * platform::ProcessorCount()));
    Interface* core = GetCOREInterface();
    ImportProblems problems(state);
    int hits = 0;
    int skipped = 0;
    int unwritten = 0;  // frames of files that failed to import
    std::vector<int> emptyFrames;  // written without a mesh: a silent empty file would be a trap
    bool emptyBefore = false, emptyAfter = false;
    bool cancelled = false;
    for (int frame = range->first; frame <= range->last; frame += range->step) {
        if (ProgramInterrupter().WasInterrupted() || writer.Failed()) {
            cancelled = ProgramInterrupter().WasInterrupted();
            break;
        }
        std::string path = FramePath(args.out, frame);
        if (args.skipExisting && IsCompleteMeshFile(path, type)) {
            ++skipped;
            continue;
        }
        const TimeValue t = frame * GetTicksPerFrame();
        core->SetTime(t, false);
        const int importsBefore = state.ImportCount();
        const Mesh& mesh = link->MeshAt(t);
        if (ProgramInterrupter().WasInterrupted()) {  // the interrupt stopped the frame's import: the mesh is not its own
            cancelled = true;
            break;
        }
        if (problems.Check(state.PositionAt(t))) {
            ++unwritten;
            if (args.keepGoing) continue;
            break;
        }
        if (state.ImportCount() == importsBefore && mesh.getNumVerts() > 0) ++hits;
        if (mesh.getNumVerts() == 0) {
            const SequencePosition position = state.PositionAt(t);
            emptyFrames.push_back(frame);
            emptyBefore |= position.beforeRange;
            emptyAfter |= position.afterRange;
        }
        writer.Write(mesh, std::move(path), frame, frame + range->step > range->last);
    }
    int written = 0, failed = 0;
    std::vector<int> abandoned;
    const std::string writeError = writer.Finish(written, failed, abandoned);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSummary(args, written, skipped, failed + unwritten, state, hits, seconds);
    if (!emptyFrames.empty())
        std::fprintf(stderr, "korvane: %s\n",
                     EmptyFramesText(emptyFrames, range->step, emptyBefore, emptyAfter, state.FileCount()).c_str());
    if (!writeError.empty()) return Fail(kExitFailure, writeError);
    // An interrupt while the last frames were written still ends the run as interrupted.
    if (cancelled || ProgramInterrupter().WasInterrupted())
        return Fail(InterruptExitCode(), CancelledText(abandoned, written));
    if (unwritten > 0 && !args.keepGoing)
        return Fail(kExitFailure, "stopped at a file that failed to import; " +
                                      std::to_string(written) + " frame" +
                                      (written == 1 ? "" : "s") +
                                      " written before it kept (--keep-going bakes the rest)");
    if (unwritten > 0)
        return Fail(kExitFailure, problems.FailedText() + ": " + std::to_string(unwritten) +
                                      " frame" + (unwritten == 1 ? "" : "s") + " not written");
    return kExitOk;
}

}  // namespace

std::string FramePath(const std::string& pattern, int frame) {
    // Only the file name numbers the frame: a folder may carry a '#' of its own ("take#3/").
    const size_t slash = pattern.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t first = pattern.rfind('#');
    if (first == std::string::npos || first < nameStart) return pattern;
    size_t start = first;
    while (start > nameStart && pattern[start - 1] == '#') --start;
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
    cmd->add_flag("--skip-existing", args->skipExisting,
                  "Keep frames a bake already wrote completely and write the rest (resumes a chunk)");
    AddFormatOption(*cmd, args->format);
    AddKeepGoingOption(*cmd, args->keepGoing);
    args->playback.AddTo(*cmd);
    // The callback runs after this function has returned, so it shares ownership of args, which
    // the options above fill during parsing. globals is held by reference and must still exist
    // then.
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunBake(*args, globals)); });
}
