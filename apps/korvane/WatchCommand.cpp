#include "WatchCommand.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "GlobalOptions.h"
#include "Interrupt.h"
#include "host/ChangeListener.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "platform/Text.h"

namespace {

struct WatchArgs {
    std::string name;
    double seconds = 0;  // 0: until Ctrl-C
    bool materials = false;
};

// What a reload was about, told from the files of the linked file's folder before and after it.
enum class Change { Saved, Replaced, Removed, Added };
constexpr std::array<const char*, 4> kChangeNames = {"saved", "replaced", "removed", "added"};

struct FileStamp {
    dev_t device;
    ino_t inode;  // a new one: the name now holds another file (renamed over, or made again)
    off_t size;
    int64_t modified;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
using FolderStamps = std::map<std::string, FileStamp>;

FolderStamps StampFolder(const std::filesystem::path& folder) {
    FolderStamps stamps;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        stamps[entry.path().filename().string()] = {
            info.st_dev, info.st_ino, info.st_size,
            int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    return stamps;
}

struct Cause {
    Change change;
    std::string name;
};

// How name went from before to after; none when it did not change.
std::optional<Change> ChangeOf(const FolderStamps& before, const FolderStamps& after, const std::string& name) {
    const auto was = before.find(name), is = after.find(name);
    if (was == before.end()) return is == after.end() ? std::nullopt : std::optional(Change::Added);
    if (is == after.end()) return Change::Removed;
    if (was->second.inode != is->second.inode || was->second.device != is->second.device) return Change::Replaced;
    if (was->second != is->second) return Change::Saved;
    return std::nullopt;
}

// The linked file when it changed; else a file of the folder that changed (a material file); new
// names are no watched files. None when nothing changed: a save within the clock's granularity,
// or a reload tried again.
std::optional<Cause> CauseOf(const FolderStamps& before, const FolderStamps& after, const std::string& linked) {
    if (const auto change = ChangeOf(before, after, linked)) return Cause{*change, linked};
    for (const auto& [name, stamp] : before)
        if (const auto change = ChangeOf(before, after, name)) return Cause{*change, name};
    return std::nullopt;
}

// What became of a reload set aside, for its line.
std::string SetAsideText(const ImportReport& report) {
    const std::string gave = report.error.empty() ? "" : " (" + platform::WideToUtf8(report.error) + ")";
    switch (report.next) {
        case ImportReport::Next::SaveCloses:
            return "superseded by a save under way" + gave + ", still showing";
        case ImportReport::Next::ReadAgain:
            return "superseded by a change while it was read" + gave + ", read again once it is quiet; still showing";
        case ImportReport::Next::GaveUp:
            break;
    }
    return "superseded: the file kept changing while it was read" + gave + ", still showing";
}

// Whether the file shown at t failed to import (a removed file is said by its reload line,
// "(no file)").
bool ShownFileFailed(IKorvaneState& state, TimeValue t) {
    const ImportReport report = state.LastImport(state.PositionAt(t).indexA);
    return !report.error.empty() && !report.superseded && state.FileExists();
}

// A failed import of the file shown at t, named with its reason on stderr as the other commands
// name theirs; every time, for the next save may fail again.
void SayFailure(IKorvaneState& state, TimeValue t) {
    if (!ShownFileFailed(state, t)) return;
    const int32_t index = state.PositionAt(t).indexA;
    std::fprintf(stderr, "korvane: %s: %s\n", DisplayPath(state.FilePath(index)).c_str(),
                 Utf8(state.LastImport(index).error).c_str());
}

int RunWatch(const WatchArgs& args, const GlobalOptions& globals) {
    // "nan" passes the option's check, and no comparison with it ever ends the watch.
    if (!std::isfinite(args.seconds)) return Fail(kExitUsage, "--seconds wants a finite number above 0");
    auto session = globals.OpenSession();
    auto link = globals.CreateObject();
    if (!link) return kExitFailure;
    link->Params().SetValue(kParamMonitorFile, 0, 1);
    if (args.materials) {
        link->Params().SetValue(kParamUseSequenceMaterial, 0, 1);
        link->Params().SetValue(kParamMonitorMaterial, 0, 1);
    }
    std::string error;
    if (!link->Link(platform::Utf8ToWide(args.name), error)) return Fail(kExitFailure, error);

    ChangeListener listener(link->Node().GetObjectRef());
    InstallInterruptHandler();
    const TimeValue t = GetCOREInterface()->GetTime();
    const Mesh& first = link->MeshAt(t);
    SayFailure(link->State(), t);
    std::printf("watching %s (%d vertices, %d faces); Ctrl-C ends\n", args.name.c_str(), first.getNumVerts(),
                first.getNumFaces());
    std::fflush(stdout);
    const std::filesystem::path linked = std::filesystem::absolute(args.name);
    FolderStamps stamps = StampFolder(linked.parent_path());
    const auto started = std::chrono::steady_clock::now();
    int reloads = 0, superseded = 0, again = 0;
    bool retryDue = false;  // the last reload was set aside and is to be read again
    std::array<int, kChangeNames.size()> counts{};
    while (!ProgramInterrupter().WasInterrupted()) {
        if (args.seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= args.seconds)
            break;
        host::WaitAndRunMainThreadTasks(100);
        if (listener.changes == 0) continue;
        listener.changes = 0;
        ++reloads;
        FolderStamps now = StampFolder(linked.parent_path());
        const std::optional<Cause> found = CauseOf(stamps, now, linked.filename().string());
        stamps = std::move(now);
        // The linked file unchanged since a reload of it was set aside: this is that one, read
        // again (the folder's other files, this command's output among them, are no cause).
        const bool readAgain = retryDue && (!found || found->name != linked.filename().string());
        const Cause cause =
            found && !readAgain ? *found : Cause{Change::Saved, linked.filename().string()};
        if (readAgain)
            ++again;
        else
            ++counts[static_cast<size_t>(cause.change)];
        const Mesh& mesh = link->MeshAt(t);
        SayFailure(link->State(), t);
        const std::optional<std::wstring> shown = link->Fn().GetCurrentFile();
        const ImportReport report = link->State().LastImport(link->State().PositionAt(t).indexA);
        // A reload that raced a change shows the last whole mesh; the save's close reloads again,
        // or the object reads the file again once it is quiet.
        std::string outcome = "showing";
        retryDue = report.superseded && report.next == ImportReport::Next::ReadAgain;
        if (report.superseded) {
            ++superseded;
            outcome = SetAsideText(report);
        }
        // What changed while it was read (a touch) is no cause of the next reload.
        if (retryDue) stamps = StampFolder(linked.parent_path());
        const std::string what =
            readAgain ? "read again" : std::string(kChangeNames[static_cast<size_t>(cause.change)]);
        std::printf("reload %d: %s %s, %s %s (%d vertices, %d faces)\n", reloads, what.c_str(), cause.name.c_str(),
                    outcome.c_str(),
                    shown && link->State().FileExists() ? DisplayPath(*shown).c_str() : "(no file)",
                    mesh.getNumVerts(), mesh.getNumFaces());
        std::fflush(stdout);
    }
    std::printf("%d reload%s:", reloads, reloads == 1 ? "" : "s");
    for (size_t i = 0; i < counts.size(); ++i)
        std::printf("%s %d %s", i == 0 ? "" : ",", counts[i], kChangeNames[i]);
    std::printf("; %d superseded, %d read again\n", superseded, again);
    // A watch that ends on a file that does not import is no success, as in the other commands.
    if (ShownFileFailed(link->State(), t)) {
        const int32_t index = link->State().PositionAt(t).indexA;
        return Fail(kExitFailure, DisplayPath(link->State().FilePath(index)) +
                                      ": the watch ended on a failed import");
    }
    return kExitOk;
}

}  // namespace

void AddWatchCommand(CLI::App& app, const GlobalOptions& globals) {
    auto args = std::make_shared<WatchArgs>();
    CLI::App* cmd = app.add_subcommand("watch", "Link a file with monitoring on and report every reload");
    cmd->add_option("NAME", args->name, "A mesh file or an .ofl list")->required();
    cmd->add_option("--seconds", args->seconds, "Stop after this many seconds (default: until Ctrl-C)")
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--materials", args->materials, "Also use and watch the file's materials");
    cmd->callback([args, &globals] { throw CLI::RuntimeError(RunWatch(*args, globals)); });
}
