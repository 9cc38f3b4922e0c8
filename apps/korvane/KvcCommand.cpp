/*
 * Implements the kvc subcommands info, verify and merge. A command first asks ReadProblem about
 * its input, so that a plain file error is told apart from damage inside the file. Info and verify
 * then run ScanCacheFile, which returns the entries, the number of records read whole and the
 * first damage; info also collects a row for each record through a callback during the scan. Merge
 * hands its parts to MergeCacheFiles. The Run functions return an exit code, which the CLI
 * callbacks throw as CLI::RuntimeError to end the program with it.
 */
#include "KvcCommand.h"

#include <filesystem>
#include <string>
#include <vector>

#include "CountText.h"
#include "FileProblem.h"
#include "GlobalOptions.h"
#include "KorvaneLink.h"
#include "TableOutput.h"
#include "cachefile/MergeCacheFiles.h"
#include "cachefile/ScanCacheFile.h"
#include "platform/Text.h"
#include "sequence/FileSequence.h"

using korvane::CacheFileMerge;
using korvane::CacheFileRecord;
using korvane::CacheFileScan;
using korvane::CacheFileScanOptions;
using korvane::FileSequence;
using korvane::MergeCacheFiles;
using korvane::ScanCacheFile;

namespace {

struct KvcArgs {
    std::string file;
    OutputFormat format = OutputFormat::Table;
};

struct MergeArgs {
    std::vector<std::string> parts;
    std::string out;
};

// The path is made absolute against the working folder before it is widened for the scanning
// library.
std::wstring ScanPath(const std::string& file) {
    return platform::Utf8ToWide(std::filesystem::absolute(std::filesystem::path(file)).string());
}

// Where reading stops for a damaged file: "after record 8 (index 8)" or "before the first record".
std::string StopsAfter(const CacheFileScan& scan) {
    // Records are numbered from 0, so the last sound one is the count less 1. Its sequence index
    // can be higher when the cache skips files: three records with indices 0, 5 and 10 give "after
    // record 2 (index 10)".
    if (scan.soundRecords == 0) return "before the first record";
    return "after record " + std::to_string(scan.soundRecords - 1) + " (index " +
           std::to_string(scan.lastSoundIndex) + ")";
}

int RunKvcInfo(const KvcArgs& args) {
    if (const std::string problem = ReadProblem(args.file); !problem.empty())
        return Fail(kExitFailure, args.file + ": " + problem);
    struct Row {
        int32_t index;
        int vertices, faces, normals, channels;
        size_t materials;
    };
    std::vector<Row> rows;
    CacheFileScanOptions options;
    // Runs during the scan and copies just the counts into a row, so memory does not grow with the
    // meshes of a long cache. It refers to rows, which must therefore outlive the scan.
    options.record = [&rows](CacheFileRecord& record) {
        const Mesh& mesh = *record.mesh;
        int channels = 0;
        // Starts below zero to take in the hidden channels, then vertex colour (0) and the texture
        // channels from 1 up. A channel counts when it is supported and holds at least one map
        // vertex, so an empty one is left out.
        for (int c = -NUM_HIDDENMAPS; c < MAX_MESHMAPS; ++c)
            channels += mesh.mapSupport(c) && mesh.getNumMapVerts(c) > 0 ? 1 : 0;
        const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
        rows.push_back({record.index, mesh.getNumVerts(), mesh.getNumFaces(),
                        normals ? normals->GetNumNormals() : 0, channels,
                        record.materials.materials.size()});
    };
    const CacheFileScan scan = ScanCacheFile(ScanPath(args.file), options);
    // A damaged file whose entries were read lists the records before the damage, then fails.
    if (!scan.listRead)
        return Fail(kExitFailure, args.file + ": not a readable cache file: " + scan.reason);
    FileSequence list;
    // Joins the base path and the entries into full paths, so that a record's index can be looked
    // up as a position in the list.
    list.SetRelativeList(scan.basePath, scan.entries);
    TableOutput records(
        {"index", "file", "vertices", "faces", "normals", "map_channels", "materials"});
    // DisplayPath comes before filename(), because std::filesystem splits at "/" here: "a\b.obj"
    // would otherwise come back whole. An index without a path gives an empty name instead of
    // ending the listing.
    for (const Row& row : rows)
        records.AddRow({std::to_string(row.index),
                        std::filesystem::path(DisplayPath(list.PathAt(row.index).value_or(L"")))
                            .filename()
                            .string(),
                        std::to_string(row.vertices), std::to_string(row.faces),
                        std::to_string(row.normals), std::to_string(row.channels),
                        std::to_string(row.materials)});
    // CSV carries the record table alone, so that the output stays one table; the base path and
    // the entries appear in the JSON and table forms.
    if (args.format == OutputFormat::Json) {
        std::printf("{\"base\": %s, \"entries\": %d, \"records\": %s}\n",
                    JsonString(DisplayPath(scan.basePath)).c_str(), list.Count(),
                    records.Json().c_str());
    } else if (args.format == OutputFormat::Csv) {
        records.Print(OutputFormat::Csv);
    } else {
        std::printf("base: %s\nentries: %d\n", DisplayPath(scan.basePath).c_str(), list.Count());
        for (int i = 0; i < list.Count(); ++i)
            std::printf("  %d  %s\n", i, DisplayPath(*list.PathAt(i)).c_str());
        std::printf("records: %zu\n", rows.size());
        records.Print(OutputFormat::Table);
    }
    // What was listed is what could be read; a damaged file says where reading stopped.
    if (!scan.Sound())
        return Fail(kExitFailure, args.file + ": damaged, reading stops " + StopsAfter(scan) +
                                      ": " + scan.reason);
    return kExitOk;
}

int RunKvcVerify(const KvcArgs& args) {
    if (const std::string problem = ReadProblem(args.file); !problem.empty())
        return Fail(kExitFailure, args.file + ": " + problem);
    CacheFileScanOptions options;
    options.warnings = true;
    const CacheFileScan scan = ScanCacheFile(ScanPath(args.file), options);
    // Warnings go to stderr and leave the exit code as it is: a file with warnings but no damage
    // still ends with kExitOk.
    for (const std::string& warning : scan.warnings)
        std::fprintf(stderr, "korvane: %s: warning: %s\n", args.file.c_str(), warning.c_str());
    // The counts show how much can be saved, for example "8 of 10 meshes readable, reading stops
    // after record 7 (index 7)".
    if (!scan.Sound())
        return Fail(kExitFailure, args.file + ": damaged: " + scan.reason + " (" +
                                      std::to_string(scan.soundRecords) + " of " +
                                      std::to_string(scan.announced) +
                                      " meshes readable, reading stops " + StopsAfter(scan) + ")");
    // The joined warning text is a temporary whose c_str() is passed on; it lives until the end of
    // the full expression, so it must stay inside this call.
    std::printf("%s: sound, %s, %s%s\n", args.file.c_str(),
                CountText(scan.soundRecords, "mesh", "meshes").c_str(),
                CountText(long(scan.entries.size()), "entry", "entries").c_str(),
                scan.warnings.empty()
                    ? ""
                    : (", " + CountText(long(scan.warnings.size()), "warning")).c_str());
    return kExitOk;
}

int RunKvcMerge(const MergeArgs& args) {
    // The parts are probed before the merge starts, so an unreadable one is named while no output
    // exists yet.
    for (const std::string& part : args.parts)
        if (const std::string problem = ReadProblem(part); !problem.empty())
            return Fail(kExitFailure,
                        part + ": cannot read (" + problem + "); nothing was written");
    // Said before the parts are read, not after the merge.
    if (const std::string problem = OutputNameProblem(args.out); !problem.empty())
        return Fail(kExitFailure, args.out + ": " + problem + "; nothing was written");
    const CacheFileMerge merged = MergeCacheFiles(args.parts, args.out);
    if (!merged.ok) return Fail(kExitFailure, merged.error + "; nothing was written");
    std::printf("merged %zu part%s into %s: %d records of %d entries\n", args.parts.size(),
                args.parts.size() == 1 ? "" : "s", args.out.c_str(), merged.records,
                merged.entries);
    return kExitOk;
}

}  // namespace

void AddKvcCommands(CLI::App& app) {
    CLI::App* kvc = app.add_subcommand("kvc", "Inspect and merge .kvc cache files");
    kvc->require_subcommand(1);
    // The options write into these fields when the command line is parsed, after this function has
    // returned. The callback's copy of the shared_ptr keeps them alive until then.
    auto infoArgs = std::make_shared<KvcArgs>();
    CLI::App* info = kvc->add_subcommand(
        "info", "The base path, the entries, each record's counts and materials");
    info->add_option("FILE", infoArgs->file, "A .kvc file")->required();
    AddFormatOption(*info, infoArgs->format);
    // Thrown on success too: the exception carries the exit code, 0 included, out of the parser.
    info->callback([infoArgs] { throw CLI::RuntimeError(RunKvcInfo(*infoArgs)); });
    auto verifyArgs = std::make_shared<KvcArgs>();
    CLI::App* verify = kvc->add_subcommand(
        "verify", "Check every marker and count; exit code 0 only for a sound file");
    verify->add_option("FILE", verifyArgs->file, "A .kvc file")->required();
    verify->callback([verifyArgs] { throw CLI::RuntimeError(RunKvcVerify(*verifyArgs)); });
    auto mergeArgs = std::make_shared<MergeArgs>();
    CLI::App* merge = kvc->add_subcommand(
        "merge", "Join caches of parts of one sequence (cache --files) into one file");
    merge->add_option("PARTS", mergeArgs->parts, "The .kvc parts, in any order")->required();
    merge->add_option("-o,--out", mergeArgs->out, "The .kvc file to write")->required();
    merge->callback([mergeArgs] { throw CLI::RuntimeError(RunKvcMerge(*mergeArgs)); });
}
