#include "CacheCommand.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <mutex>

#include "CountText.h"
#include "FileProblem.h"
#include "GlobalOptions.h"
#include "ImportProblems.h"
#include "KvcMerge.h"
#include "PlaybackOptions.h"
#include "Interrupt.h"
#include "KvcCheck.h"
#include "TableOutput.h"
#include "host/Interface.h"
#include "host/Services.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

struct CacheArgs {
    std::string name;
    std::string out;
    std::string files;  // A..B: sequence positions; empty for all
    bool keepGoing = false;
};

struct MergeArgs {
    std::vector<std::string> parts;
    std::string out;
};

struct KvcArgs {
    std::string file;
    OutputFormat format = OutputFormat::Table;
};

// Keeps the plug-in's log lines while a cache file is read, and passes them on.
class LogCapture : public IListenerStream {
public:
    void Write(const std::wstring& text) override {
        std::lock_guard lock(mutex);
        lines += platform::WideToUtf8(text);
    }
    std::string Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::string lines;
};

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
    for (int i = range->first; i <= range->last && !Interrupted(); ++i) {
        const TimeValue t = i * GetTicksPerFrame();
        if (link.State().PositionAt(t).index != i)
            return Fail(kExitFailure, "position " + std::to_string(i) + " does not play at frame " + std::to_string(i));
        GetCOREInterface()->SetTime(t, false);
        link.MeshAt(t);
        problems.Check(i);
    }
    const std::vector<int32_t> cached = link.State().CachedIndices();
    const size_t failed = size_t(problems.FailedFiles());
    if (!Interrupted() && (cached.size() + failed != size_t(range->Count()) ||
                           (!cached.empty() && cached.front() < range->first)))
        return Fail(kExitFailure, "only " + std::to_string(cached.size()) + " of " + std::to_string(range->Count()) +
                                      " files could be cached (unreadable files, or too little free memory)");
    return kExitOk;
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
    const std::string out = std::filesystem::absolute(args.out).string();
    const std::string partial = out + ".partial";  // where the plug-in's save writes first
    if (const std::string problem = PrepareOutput(out, partial); !problem.empty())
        return Fail(kExitFailure, args.out + ": cannot write the cache file: " + problem);
    InstallInterruptHandler();  // from the start: an early Ctrl-C cancels the caching at once
    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, PlaybackOptions{}, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();
    ImportProblems problems(link->State());
    if (args.files.empty()) {
        link->Fn().CacheMeshes();
        for (int i = 0; i < link->State().FileCount(); ++i) problems.Check(i);
    } else if (const int code = CachePositions(*link, args.files, problems); code != kExitOk) {
        return code;
    }
    if (Interrupted()) return Fail(InterruptExitCode(), "cancelled while caching; no cache file written");
    if (problems.FailedFiles() > 0 && !args.keepGoing)
        return Fail(kExitFailure, problems.FailedText() +
                                      "; no cache file written (--keep-going writes the others)");
    const int cached = link->Fn().GetCacheSize();
    if (cached == 0) return Fail(kExitFailure, args.name + ": nothing could be cached");
    const std::optional<FileStamp> before = StampOf(out);
    const bool saved = link->Fn().SaveCache(platform::Utf8ToWide(out));
    if (Interrupted()) {
        // The save may have ended just before it saw the interrupt: say what is on disk.
        const std::optional<FileStamp> after = StampOf(out);
        if (after && after != before)
            return Fail(InterruptExitCode(), "cancelled after the save had ended: " + args.out + " was written whole");
        return Fail(InterruptExitCode(), "cancelled: " + args.out + " was not written" +
                                             (before ? "; the previous file is kept" : ""));
    }
    if (!saved || !platform::DoesFileExist(platform::Utf8ToWide(out))) {
        const std::string problem = WriteProblem(out, partial, CachedBytes(link->State()), kSaveSpareBytes);
        return Fail(kExitFailure, args.out + ": the cache file could not be written: " +
                                      (problem.empty() ? "run with --verbose 2 for the plug-in's reason" : problem));
    }
    std::printf("cached %d of %d files into %s (%s)\n", cached, link->State().FileCount(), args.out.c_str(),
                FormatFloat(std::filesystem::file_size(out) / 1048576.0, 1).append(" MiB").c_str());
    if (problems.FailedFiles() > 0)
        return Fail(kExitFailure, problems.FailedText() + " (left out of " + args.out + ")");
    return kExitOk;
}

// Loads file into a new object with the plug-in's log captured; none after printing why.
std::optional<LinkedObject> OpenKvc(const std::string& file, const GlobalOptions& globals, std::string& log,
                                    bool& loaded, int& code) {
    code = kExitFailure;
    if (const std::string problem = ReadProblem(file); !problem.empty()) {
        Fail(kExitFailure, file + ": " + problem);
        return std::nullopt;
    }
    LinkedObject opened{globals.OpenSession(), globals.CreateObject()};
    if (!opened.link) return std::nullopt;
    KorvaneLink* link = opened.link.get();
    auto* capture = new LogCapture();
    GetHostServices().SetListener(std::unique_ptr<IListenerStream>(capture));
    link->Fn().Verbose(5);
    // The log is silent in quiet mode; --quiet here only means no progress output, which the
    // session's windowless progress face already gives.
    Interface* core = GetCOREInterface();
    const bool quiet = core->GetQuietMode();
    core->SetQuietMode(false);
    // The object rebuilds at the scene time after loading; with its cache on, that import would
    // join the file's records (a part cached without position 0 would show one record too many).
    link->Params().SetValue(kParamUseCache, 0, 0);
    loaded = link->Fn().LoadCache(std::filesystem::absolute(file).wstring());
    core->SetQuietMode(quiet);
    log = capture->Lines();
    GetHostServices().SetListener(nullptr);
    code = kExitOk;
    return opened;
}

int RunKvcInfo(const KvcArgs& args, const GlobalOptions& globals) {
    std::string log;
    bool loaded = false;
    int code = kExitOk;
    auto opened = OpenKvc(args.file, globals, log, loaded, code);
    if (!opened) return code;
    KorvaneLink* link = opened->link.get();
    const KvcCheck check = CheckKvcFile(args.file);
    IKorvaneState& state = link->State();
    // A damaged file whose entries were read lists the records before the damage, then fails.
    if (!loaded && (check.damage.empty() || state.FileCount() == 0))
        return Fail(kExitFailure, args.file + ": not a readable cache file" +
                                      (check.damage.empty() ? std::string() : ": " + check.damage) + "\n" + log);
    TableOutput records({"index", "file", "vertices", "faces", "normals", "map_channels", "materials"});
    for (int32_t index : state.CachedIndices()) {
        const Mesh* mesh = state.CachedMesh(index);
        if (!mesh) continue;
        int channels = 0;
        for (int c = -2; c < 100; ++c) channels += mesh->mapSupport(c) && mesh->getNumMapVerts(c) > 0 ? 1 : 0;
        const MeshNormalSpec* normals = mesh->GetSpecifiedNormals();
        records.AddRow({std::to_string(index), std::filesystem::path(DisplayPath(state.FilePath(index))).filename().string(),
                        std::to_string(mesh->getNumVerts()), std::to_string(mesh->getNumFaces()),
                        std::to_string(normals ? normals->GetNumNormals() : 0), std::to_string(channels),
                        std::to_string(state.CachedMaterials(index).materials.size())});
    }
    if (args.format == OutputFormat::Json) {
        std::printf("{\"base\": %s, \"entries\": %d, \"records\": %s}\n", JsonString(DisplayPath(state.SequenceName())).c_str(),
                    state.FileCount(), records.Json().c_str());
    } else if (args.format == OutputFormat::Csv) {
        records.Print(OutputFormat::Csv);
    } else {
        std::printf("base: %s\nentries: %d\n", DisplayPath(state.SequenceName()).c_str(), state.FileCount());
        for (int i = 0; i < state.FileCount(); ++i) std::printf("  %d  %s\n", i, DisplayPath(state.FilePath(i)).c_str());
        std::printf("records: %zu\n", state.CachedIndices().size());
        records.Print(OutputFormat::Table);
    }
    // What was listed is what could be read; a damaged file says where reading stopped.
    if (!check.damage.empty())
        return Fail(kExitFailure, args.file + ": damaged, reading stops " + StopsAfter(check) + ": " + check.damage);
    return kExitOk;
}

int RunKvcVerify(const KvcArgs& args, const GlobalOptions& globals) {
    if (const std::string problem = ReadProblem(args.file); !problem.empty())
        return Fail(kExitFailure, args.file + ": " + problem);
    const KvcCheck check = CheckKvcFile(args.file);
    for (const std::string& warning : check.warnings)
        std::fprintf(stderr, "korvane: %s: warning: %s\n", args.file.c_str(), warning.c_str());
    if (!check.damage.empty())
        return Fail(kExitFailure, args.file + ": damaged: " + check.damage + " (" + std::to_string(check.soundRecords) +
                                      " of " + std::to_string(check.announced) + " meshes readable, reading stops " +
                                      StopsAfter(check) + ")");

    // The plug-in's reader must read what the check found: every record, without a complaint.
    std::string log;
    bool loaded = false;
    int code = kExitOk;
    auto opened = OpenKvc(args.file, globals, log, loaded, code);
    if (!opened) return code;
    const int read = opened->link->Fn().GetCacheSize();
    const bool complaints = log.find("not found") != std::string::npos || log.find("wrong") != std::string::npos ||
                            log.find("unknown") != std::string::npos || log.find("Illegal") != std::string::npos;
    if (!loaded || complaints || read != check.announced) {
        std::fprintf(stderr, "%s", log.c_str());
        return Fail(kExitFailure, args.file + ": damaged (" + std::to_string(read) + " of " +
                                      std::to_string(check.announced) + " meshes readable)");
    }
    std::printf("%s: sound, %s, %s%s\n", args.file.c_str(), CountText(read, "mesh", "meshes").c_str(),
                CountText(check.entries, "entry", "entries").c_str(),
                check.warnings.empty() ? "" : (", " + CountText(long(check.warnings.size()), "warning")).c_str());
    return kExitOk;
}

int RunKvcMerge(const MergeArgs& args) {
    const KvcMergeResult merged = MergeKvcFiles(args.parts, args.out);
    if (!merged.ok) return Fail(kExitFailure, merged.error + "; nothing was written");
    std::printf("merged %zu part%s into %s: %d records of %d entries\n", args.parts.size(),
                args.parts.size() == 1 ? "" : "s", args.out.c_str(), merged.records, merged.entries);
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
    cache->callback([cacheArgs, &globals] { throw CLI::RuntimeError(RunCache(*cacheArgs, globals)); });

    CLI::App* kvc = app.add_subcommand("kvc", "Inspect and merge .kvc cache files");
    kvc->require_subcommand(1);
    auto infoArgs = std::make_shared<KvcArgs>();
    CLI::App* info = kvc->add_subcommand("info", "The base path, the entries, each record's counts and materials");
    info->add_option("FILE", infoArgs->file, "A .kvc file")->required();
    AddFormatOption(*info, infoArgs->format);
    info->callback([infoArgs, &globals] { throw CLI::RuntimeError(RunKvcInfo(*infoArgs, globals)); });
    auto verifyArgs = std::make_shared<KvcArgs>();
    CLI::App* verify = kvc->add_subcommand("verify", "Check every marker and count; exit code 0 only for a sound file");
    verify->add_option("FILE", verifyArgs->file, "A .kvc file")->required();
    verify->callback([verifyArgs, &globals] { throw CLI::RuntimeError(RunKvcVerify(*verifyArgs, globals)); });
    auto mergeArgs = std::make_shared<MergeArgs>();
    CLI::App* merge = kvc->add_subcommand("merge", "Join caches of parts of one sequence (cache --files) into one file");
    merge->add_option("PARTS", mergeArgs->parts, "The .kvc parts, in any order")->required();
    merge->add_option("-o,--out", mergeArgs->out, "The .kvc file to write")->required();
    merge->callback([mergeArgs] { throw CLI::RuntimeError(RunKvcMerge(*mergeArgs)); });
}
