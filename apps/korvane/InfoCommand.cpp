#include "InfoCommand.h"

#include <filesystem>
#include <map>

#include "GlobalOptions.h"
#include "PlaybackOptions.h"
#include "TableOutput.h"
#include "host/ClassDirectory.h"
#include "host/SceneImport.h"
#include "platform/Path.h"
#include "platform/Text.h"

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

// The importer a host's class list offers first for an extension (without the dot), by its short
// description.
std::string ImporterForExtension(const std::wstring& bare) {
    for (ClassDesc* desc : GetClassDirectory().GetClassList(SCENE_IMPORT_CLASS_ID)) {
        std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(desc->Create(false)));
        if (!importer) continue;
        for (int i = 0; i < importer->ExtCount(); ++i)
            if (importer->Ext(i) && platform::EqualsNoCase(importer->Ext(i), bare))
                return Utf8(importer->ShortDesc() ? importer->ShortDesc() : L"?");
    }
    return "none";
}

int RunInfo(const InfoArgs& args, const GlobalOptions& globals) {
    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, PlaybackOptions{}, code);
    if (!linked) return code;
    KorvaneLink* link = linked->link.get();

    IKorvaneState& state = link->State();
    const int count = state.FileCount();
    std::vector<std::string> columns = {"index", "file", "exists", "turns", "scale", "importer"};
    if (args.meshes) columns.insert(columns.end(), {"vertices", "faces", "blends_with_next"});
    TableOutput table(columns);
    // Each lookup creates every scene-import class, so once per extension, not per row.
    std::map<std::wstring, std::string> importers;
    auto importerFor = [&importers](const std::wstring& path) -> const std::string& {
        const std::wstring ext = std::filesystem::path(path).extension().wstring();
        const std::wstring bare = platform::ToLowerAscii(ext.empty() ? ext : ext.substr(1));
        auto found = importers.find(bare);
        if (found == importers.end()) found = importers.emplace(bare, ImporterForExtension(bare)).first;
        return found->second;
    };

    if (args.meshes) {
        // Every file at its own frame, then every pair half-way, as playback would show them.
        IParamBlock2& pb = link->Params();
        pb.SetValue(kParamPlaybackType, 0, 0);
        pb.SetValue(kParamPlaybackRate, 0, 1.0f);
        pb.SetValue(kParamOutOfRangeType, 0, 2);
    }
    std::vector<std::pair<int, int>> counts(count, {-1, -1});
    std::vector<std::string> blends(count, "");
    if (args.meshes) {
        const int tpf = GetTicksPerFrame();
        for (int i = 0; i < count; ++i) {
            const Mesh& mesh = link->MeshAt(i * tpf);
            if (state.FileExists() && mesh.getNumVerts() > 0) counts[i] = {mesh.getNumVerts(), mesh.getNumFaces()};
        }
        IParamBlock2& pb = link->Params();
        pb.SetValue(kParamPlaybackSnapFrames, 0, 0);
        pb.SetValue(kParamPlaybackRate, 0, 0.5f);
        for (int i = 0; i + 1 < count; ++i) {
            link->MeshAt((2 * i + 1) * tpf);
            blends[i] = state.InterpolationOk() && counts[i].first >= 0 && counts[i + 1].first >= 0 ? "yes" : "no";
        }
    }
    for (int i = 0; i < count; ++i) {
        const std::wstring path = state.FilePath(i);
        std::vector<std::string> row = {std::to_string(i), DisplayPath(path), platform::DoesFileExist(path) ? "yes" : "no",
                                        std::to_string(state.QuarterTurns(i)), FormatFloat(state.FileScale(i)),
                                        importerFor(path)};
        if (args.meshes) {
            row.push_back(counts[i].first >= 0 ? std::to_string(counts[i].first) : "-");
            row.push_back(counts[i].second >= 0 ? std::to_string(counts[i].second) : "-");
            row.push_back(blends[i]);
        }
        table.AddRow(std::move(row));
    }

    const std::string kind = KindText(state.Kind());
    if (args.format == OutputFormat::Json) {
        std::printf("{\"name\": %s, \"kind\": %s, \"count\": %d, \"files\": %s}\n",
                    JsonString(DisplayPath(state.SequenceName())).c_str(), JsonString(kind).c_str(), count,
                    table.Json().c_str());
    } else if (args.format == OutputFormat::Csv) {
        table.Print(OutputFormat::Csv);
    } else {
        std::printf("%s\n%s, %d file%s\n\n", DisplayPath(state.SequenceName()).c_str(), kind.c_str(), count,
                    count == 1 ? "" : "s");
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
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunInfo(*args, globals)); });
}
