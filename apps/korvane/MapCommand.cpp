/*
 * Prints a table of what a linked sequence plays at the scene frames of a range. For each frame,
 * the state interface gives the position (the two file indices, the blend fraction and the range
 * flags), and the published function gives the file shown. The first takes the time as an
 * argument, while the second uses the scene's current time, so the loop moves the scene along.
 */
#include "MapCommand.h"

#include "FloatText.h"
#include "GlobalOptions.h"
#include "PlaybackOptions.h"
#include "TableOutput.h"
#include "host/Interface.h"
#include "platform/Text.h"

using korvane::kNoFile;
using korvane::SequencePosition;

namespace {

struct MapArgs {
    std::string name;
    std::string frames;
    PlaybackOptions playback;
    OutputFormat format = OutputFormat::Table;
};

int RunMap(const MapArgs& args, const GlobalOptions& globals) {
    const auto range = ParseFrameRange(args.frames);
    if (!range) return Fail(kExitUsage, FrameRangeUsage(args.frames));
    int code = kExitOk;
    auto linked = globals.OpenLinked(args.name, args.playback, code);
    if (!linked) return code;
    // Borrowed from linked, which must stay in scope for the whole loop.
    KorvaneLink* link = linked->link.get();

    TableOutput table({"frame", "index_a", "index_b", "fraction", "before_range", "after_range", "file"});
    IKorvaneState& state = link->State();
    Interface* core = GetCOREInterface();
    for (int frame = range->first; frame <= range->last; frame += range->step) {
        // Scene time is counted in ticks: at 160 ticks a frame, frame 10 is time 1600.
        const TimeValue t = frame * GetTicksPerFrame();
        const SequencePosition p = state.PositionAt(t);
        // Must come before GetCurrentFile, which would otherwise answer for the previous frame's
        // time. The false asks for no redraw.
        core->SetTime(t, false);
        const std::optional<std::wstring> shown = link->Fn().GetCurrentFile();
        auto index = [](int i) { return i == kNoFile ? std::string("-") : std::to_string(i); };
        // Without a file at this time both index columns show "-", whatever indexA and indexB
        // hold.
        table.AddRow({std::to_string(frame), index(p.index == kNoFile ? kNoFile : p.indexA), index(p.index == kNoFile ? kNoFile : p.indexB),
                      FloatText(p.fraction), p.beforeRange ? "true" : "false", p.afterRange ? "true" : "false",
                      shown ? DisplayPath(*shown) : std::string("-")});
    }
    table.Print(args.format);
    return kExitOk;
}

}  // namespace

void AddMapCommand(CLI::App& app, const GlobalOptions& globals) {
    auto args = std::make_shared<MapArgs>();
    CLI::App* cmd = app.add_subcommand("map", "Which file plays at each scene frame, with the blend between files");
    cmd->add_option("NAME", args->name, "A mesh file, one file of a numbered sequence, or an .ofl list")->required();
    cmd->add_option("--frames", args->frames, "Scene frames A..B[:STEP]")->required();
    args->playback.AddTo(*cmd);
    AddFormatOption(*cmd, args->format);
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunMap(*args, globals)); });
}
