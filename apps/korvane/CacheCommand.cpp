#include "CacheCommand.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "FileProblem.h"
#include "GlobalOptions.h"
#include "ImportProblems.h"
#include "PlaybackOptions.h"
#include "Interrupt.h"
#include "TableOutput.h"
#include "host/Interface.h"
#include "api/ParamIds.h"
#include "platform/Path.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"

namespace {

struct CacheArgs {
    std::string name;
    std::string out;
    std::string files;  // A..B: sequence positions; empty for all
    bool keepGoing = false;
    PlaybackOptions playback;  // --free-mem alone: the cache plays every file as linked
};

// Why a caching that no import failed left files uncached: the name is one file, or the
// free-memory rule held imports back.
std::string UncachedReason(KorvaneLink& link) {
    if (link.State().FileCount() < 2)
        return "it is a single file, and only a sequence of several files is cached (bake and preview read it "
               "as it is)";
    const platform::MemoryStatus memory = platform::GetMemoryStatus();
    const int keepGiB = link.Params().GetInt(kParamFreeMem);
    return "caching keeps " + std::to_string(keepGiB) + " GiB of memory free, and " +
           std::to_string(memory.availablePhysical >> 20) + " MiB is free under " +
           platform::MemoryLimitName(memory.availableFrom) + " (--free-mem sets the rule)";
}

// Imports the files at positions A..B into the object's cache alone: with the playback as linked
// (original range, rate 1, whole files) position i plays at frame i, and each import is cached;
// files that fail to import are named through problems.
int CachePositions(KorvaneLink& link, const std::string& files, ImportProblems& problems) {
    const auto range = ParseFrameRange(files);
    const int count = link.State().FileCount();
    if (!range || range->step != 1 || range->first < 0)
        return Fail(kExitUsage, "--files wants A..B with 0 <= A <= B, got '" + files + "'");
    if (range->last >= count)
        return Fail(kExitUsage, "--files " + files + " goes past the last position, " + std::to_string(count - 1));
    // Linking imported and cached the file at frame 0; the object keeps it as its current mesh, so
    // asking for frame 0 again imports nothing.
    if (range->first > 0) link.Fn().ClearCache();
    for (int i = range->first; i <= range->last && !ProgramInterrupter().WasInterrupted(); ++i) {
        const TimeValue t = i * GetTicksPerFrame();
        if (link.State().PositionAt(t).index != i)
            return Fail(kExitFailure, "position " + std::to_string(i) + " does not play at frame " + std::to_string(i));
        GetCOREInterface()->SetTime(t, false);
        link.MeshAt(t);
        problems.Check(i);
    }
    const std::vector<int32_t> cached = link.State().CachedIndices();
    if (!cached.empty() && cached.front() < range->first)
        return Fail(kExitFailure, "position " + std::to_string(cached.front()) +
                                      " was cached, outside --files " + files);
    return kExitOk;
}

// The files the run was to cache.
int WantedCount(const CacheArgs& args, KorvaneLink& link) {
    if (args.files.empty()) return link.State().FileCount();
    return ParseFrameRange(args.files)->Count();
}

// What tells one file from another at a path: a save replaces the file by another one.
struct FileStamp {
    dev_t device;
    ino_t inode;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino};
}

// A save keeps this much space free beyond the cache's size and refuses otherwise.
constexpr unsigned long long kSaveSpareBytes = 200ull << 20;

// About the bytes the cached meshes take in a cache file.
unsigned long long CachedBytes(IKorvaneState& state) {
    unsigned long long bytes = 0;
    for (int32_t index : state.CachedIndices())
        if (const Mesh* mesh = state.CachedMesh(index))
            bytes += 12ull * mesh->getNumVerts() + 20ull * mesh->getNumFaces();
    return bytes;
}

int RunCache(const CacheArgs& args, const GlobalOptions& globals) {
    // The folder is made as bake makes its own, and a file that cannot be written is said before
    // the caching, not after it.
    if (const std::string problem = OutputNameProblem(args.out); !problem.empty())
        return Fail(kExitFailure, args.out + ": cannot write the cache file: " + problem);
    const std::string out = std::filesystem::absolute(args.out).string();
    if (const std::string problem = PrepareOutput(out); !problem.empty())
        return Fail(kExitFailure, args.out + ": cannot write the cache file: " + problem);
    InstallInterruptHandler();  // from the start: an early Ctrl-C cancels the caching at once
    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, args.playback, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();
    ImportProblems problems(link->State());
    if (args.files.empty()) {
        link->Fn().CacheMeshes();
        for (int i = 0; i < link->State().FileCount(); ++i) problems.Check(i);
    } else if (const int code = CachePositions(*link, args.files, problems); code != kExitOk) {
        return code;
    }
    if (ProgramInterrupter().WasInterrupted()) return Fail(InterruptExitCode(), "cancelled while caching; no cache file written");
    if (problems.FailedFiles() > 0 && !args.keepGoing)
        return Fail(kExitFailure, problems.FailedText() +
                                      "; no cache file written (--keep-going writes the others)");
    const int cached = link->Fn().GetCacheSize();
    if (cached == 0)
        return Fail(kExitFailure,
                    args.name + ": nothing could be cached: " + UncachedReason(*link));
    const int wanted = WantedCount(args, *link);
    const bool partial = cached + problems.FailedFiles() < wanted;
    const std::optional<FileStamp> before = StampOf(out);
    const bool saved = link->Fn().SaveCache(platform::Utf8ToWide(out));
    if (ProgramInterrupter().WasInterrupted()) {
        // The save may have ended just before it saw the interrupt: say what is on disk.
        const std::optional<FileStamp> after = StampOf(out);
        if (after && after != before)
            return Fail(InterruptExitCode(), "cancelled after the save had ended: " + args.out + " was written whole");
        return Fail(InterruptExitCode(), "cancelled: " + args.out + " was not written" +
                                             (before ? "; the previous file is kept" : ""));
    }
    if (!saved || !platform::DoesFileExist(platform::Utf8ToWide(out))) {
        const std::string problem = WriteProblem(out, CachedBytes(link->State()), kSaveSpareBytes);
        return Fail(kExitFailure, args.out + ": the cache file could not be written: " +
                                      (problem.empty() ? "run with --verbose 2 for the plug-in's reason" : problem));
    }
    std::printf("cached %d of %d files into %s (%s)\n", cached, link->State().FileCount(), args.out.c_str(),
                FormatFloat(std::filesystem::file_size(out) / 1048576.0, 1).append(" MiB").c_str());
    if (problems.FailedFiles() > 0)
        return Fail(kExitFailure, problems.FailedText() + " (left out of " + args.out + ")");
    if (partial)
        return Fail(kExitPartialCache, args.name + ": cached only " + std::to_string(cached) +
                                           " of " + std::to_string(wanted) +
                                           " files: " + UncachedReason(*link) + "; " + args.out +
                                           " holds those " + std::to_string(cached));
    return kExitOk;
}

}  // namespace

void AddCacheCommands(CLI::App& app, const GlobalOptions& globals) {
    auto cacheArgs = std::make_shared<CacheArgs>();
    CLI::App* cache = app.add_subcommand("cache", "Cache a whole sequence on worker threads and save it as a .kvc file");
    cache->add_option("NAME", cacheArgs->name, "A mesh file, one file of a numbered sequence, or an .ofl list")->required();
    cache->add_option("-o,--out", cacheArgs->out, "The .kvc file to write")->required();
    cache->add_option("--files", cacheArgs->files,
                      "Sequence positions A..B only (0-based), for a part that kvc merge joins with others");
    AddKeepGoingOption(*cache, cacheArgs->keepGoing);
    AddFreeMemOption(*cache, cacheArgs->playback.freeMemGB);
    cache->footer(
        "Exit codes: 0 every file cached; 1 failed (a file that failed to import, a save that "
        "failed); 2 bad usage; 3 the free-memory rule stopped caching part-way: the .kvc holds "
        "the files cached, and a line says how many of how many and what memory was free; 130 "
        "(143) cancelled.");
    cache->callback([cacheArgs, &globals] { throw CLI::RuntimeError(RunCache(*cacheArgs, globals)); });

}
