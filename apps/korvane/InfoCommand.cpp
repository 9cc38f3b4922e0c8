/*
 * Links an object to the name, then prints one table row per file of its sequence. With --meshes
 * it first plays the object at chosen times, collecting counts and blend results into arrays
 * indexed by file, and the row loop reads those arrays afterwards. The helpers above RunInfo make
 * its texts, among them a ready shell command for files the sequence leaves out.
 */
#include "InfoCommand.h"

#include "GlobalOptions.h"
#include "ImportProblems.h"
#include "ImporterExtensions.h"
#include "PlaybackOptions.h"
#include "TableOutput.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "sequence/OtherDigitCounts.h"
#include "sequence/PathText.h"

using korvane::BlendResult;
using korvane::CountOtherDigitCounts;
using korvane::CountTrailingDigits;
using korvane::PathParts;
using korvane::SplitPath;

namespace {

struct InfoArgs {
    std::string name;
    bool meshes = false;
    OutputFormat format = OutputFormat::Table;
};

const char* KindText(SequenceKind kind) {
    switch (kind) {
        case SequenceKind::SingleFile: return "single file";
        case SequenceKind::Numbered: return "numbered sequence";
        case SequenceKind::ObjectFileList: return "object file list";
        default: return "none";
    }
}

// What blends_with_next says of a pair that blends.
const char* BlendText(BlendResult result) {
    switch (result) {
        case BlendResult::NormalsPerCorner: return "yes (normals per corner)";
        case BlendResult::NormalsRecomputed: return "yes (normals recomputed)";
        default: return "yes";
    }
}

// A word for a POSIX shell: as it is when it holds nothing the shell would read, else quoted.
std::string ShellWord(const std::string& text) {
    // Empty text is quoted too, as '', or the word would vanish from the command.
    if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789_-+./,:@%") == std::string::npos)
        return text;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The line for a numbered name whose folder holds files of the same leading text and extension
// with another digit count, which its sequence leaves out; empty when there are none.
std::string LeftOutLine(const std::wstring& name) {
    const int count = CountOtherDigitCounts(name);
    if (count == 0) return {};
    const PathParts parts = SplitPath(name);
    // The name without its trailing digits: "frame_0012" leaves "frame_", which the suggested
    // pattern and the list's name both start from.
    const std::wstring prefix = parts.fileName.substr(0, parts.fileName.size() - CountTrailingDigits(parts.fileName));
    const std::string lead = DisplayPath(parts.folder + L"/" + prefix);
    const std::string list = DisplayPath(parts.folder + L"/" + (prefix.empty() ? L"sequence" : prefix) + L".ofl");
    // The [0-9]* stays outside the quoted parts, so that the shell expands it. The digit in front
    // keeps out names that go on with a letter after the prefix.
    return std::to_string(count) + " more file" + (count == 1 ? "" : "s") + " " + Utf8(prefix) + "N" +
           Utf8(parts.extension) + " with another digit count left out; to play all in order: korvane ofl " +
           ShellWord(lead) + "[0-9]*" + ShellWord(Utf8(parts.extension)) + " -o " + ShellWord(list);
}

int RunInfo(const InfoArgs& args, const GlobalOptions& globals) {
    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, PlaybackOptions{}, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();

    IKorvaneState& state = link->State();
    const int count = state.FileCount();
    std::vector<std::string> columns = {"index", "file", "exists", "turns", "scale", "importer"};
    if (args.meshes)
        columns.insert(columns.end(), {"vertices", "faces", "blends_with_next", "why_no_blend", "error"});
    TableOutput table(columns);
    const std::vector<ImporterExtension> extensions = ImporterExtensions();
    auto importerFor = [&extensions](const std::wstring& path) {
        // As the object splits it: the importer column names the importer the import used.
        const std::wstring ext = SplitPath(path).extension;
        // The extension comes with its dot, which the lookup does not want. An empty one is passed
        // as it is, since substr(1) on it would throw.
        return ImporterFor(extensions, ext.empty() ? ext : ext.substr(1));
    };

    if (args.meshes) {
        // Every file at its own frame, then every pair half-way, as playback would show them.
        IParamBlock2& pb = link->Params();
        // At rate 1 frame i shows file i, which the first loop below relies on.
        pb.SetValue(kParamPlaybackType, 0, 0);
        pb.SetValue(kParamPlaybackRate, 0, 1.0f);
        pb.SetValue(kParamOutOfRangeType, 0, 2);
    }
    // A count of -1 means no usable mesh: the table prints "-" for it, and neither pair the file
    // belongs to is reported as blending.
    std::vector<std::pair<int, int>> counts(count, {-1, -1});
    std::vector<std::string> blends(count, ""), whyNot(count, "");
    std::vector<char> exists(count, 0);  // the import looked already; a second look costs as much again
    if (args.meshes) {
        const int tpf = GetTicksPerFrame();
        for (int i = 0; i < count; ++i) {
            const Mesh& mesh = link->MeshAt(i * tpf);
            // FileExists takes no index and speaks of the latest evaluation, so it is read before
            // the next MeshAt.
            exists[i] = state.FileExists();
            // A file that exists but gives no vertices keeps -1.
            if (exists[i] && mesh.getNumVerts() > 0) counts[i] = {mesh.getNumVerts(), mesh.getNumFaces()};
        }
        IParamBlock2& pb = link->Params();
        pb.SetValue(kParamPlaybackSnapFrames, 0, 0);
        // At half rate an odd frame falls between two files: for i = 3, frame 7 times 0.5 is 3.5,
        // half-way from file 3 to file 4. Snapping is off so that it stays there.
        pb.SetValue(kParamPlaybackRate, 0, 0.5f);
        for (int i = 0; i + 1 < count; ++i) {
            link->MeshAt((2 * i + 1) * tpf);
            const bool bothMeshes = counts[i].first >= 0 && counts[i + 1].first >= 0;
            // The last file has no next one, so both its blend cells stay empty.
            const bool blended = state.InterpolationOk() && bothMeshes;
            blends[i] = blended ? BlendText(state.LastBlend()) : "no";
            if (blended) continue;
            // The meshes' reason first; a build that refuses no meshes did not blend for its files.
            const std::wstring refusal = state.BlendRefusal();
            whyNot[i] = !refusal.empty() ? Utf8(refusal)
                        : !bothMeshes    ? "no mesh to blend"
                                         : "extensions differ";
        }
        ImportProblems problems(state);
        // The result is not used: a failed import shows on stderr and in the error column, and the
        // command still returns kExitOk.
        for (int i = 0; i < count; ++i) problems.Check(i);
    }
    for (int i = 0; i < count; ++i) {
        const std::wstring path = state.FilePath(i);
        const bool found = args.meshes ? exists[i] != 0 : platform::DoesFileExist(path);
        // Cells go in the order of the columns above; a new column needs its cell at the same
        // place.
        std::vector<std::string> row = {std::to_string(i), DisplayPath(path), found ? "yes" : "no",
                                        std::to_string(state.QuarterTurns(i)), FormatFloat(state.FileScale(i)),
                                        importerFor(path)};
        if (args.meshes) {
            row.push_back(counts[i].first >= 0 ? std::to_string(counts[i].first) : "-");
            row.push_back(counts[i].second >= 0 ? std::to_string(counts[i].second) : "-");
            row.push_back(blends[i]);
            row.push_back(whyNot[i]);
            row.push_back(Utf8(state.LastImport(i).error));
        }
        table.AddRow(std::move(row));
    }

    const std::string kind = KindText(state.Kind());
    const std::string leftOut =
        state.Kind() == SequenceKind::Numbered ? LeftOutLine(state.SequenceName()) : std::string();
    // Beside CSV and JSON the line goes to stderr, so that the output stays one document.
    if (!leftOut.empty() && args.format != OutputFormat::Table) std::fprintf(stderr, "korvane: %s\n", leftOut.c_str());
    if (args.format == OutputFormat::Json) {
        std::printf("{\"name\": %s, \"kind\": %s, \"count\": %d, \"files\": %s}\n",
                    JsonString(DisplayPath(state.SequenceName())).c_str(), JsonString(kind).c_str(), count,
                    table.Json().c_str());
    } else if (args.format == OutputFormat::Csv) {
        table.Print(OutputFormat::Csv);
    } else {
        std::printf("%s\n%s, %d file%s\n", DisplayPath(state.SequenceName()).c_str(), kind.c_str(), count,
                    count == 1 ? "" : "s");
        if (!leftOut.empty()) std::printf("%s\n", leftOut.c_str());
        std::printf("\n");
        table.Print(OutputFormat::Table);
    }
    return kExitOk;
}

}  // namespace

void AddInfoCommand(CLI::App& app, const GlobalOptions& globals) {
    auto args = std::make_shared<InfoArgs>();
    CLI::App* cmd = app.add_subcommand("info", "How a file name resolves: its files in order, with importers");
    cmd->add_option("NAME", args->name, "A mesh file, one file of a numbered sequence, or an .ofl list")->required();
    cmd->add_flag("--meshes", args->meshes, "Import every file: vertex and face counts, and which pairs blend");
    AddFormatOption(*cmd, args->format);
    // The callback runs during parsing, after this function has returned, so it shares ownership
    // of args; globals is held by reference and must outlive the parse. CLI11's RuntimeError
    // carries the exit code out to whoever called parse, even when it is 0.
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunInfo(*args, globals)); });
}
