#include "WatchCommand.h"

#include <chrono>
#include <cstdio>

#include "GlobalOptions.h"
#include "Interrupt.h"
#include "host/Interface.h"
#include "host/MainThread.h"
#include "platform/Text.h"

namespace {

struct WatchArgs {
    std::string name;
    double seconds = 0;  // 0: until Ctrl-C
    bool materials = false;
};

// Hears the object tell its dependents that it changed.
class ChangeListener : public ReferenceMaker {
public:
    explicit ChangeListener(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~ChangeListener() override { DeleteAllRefs(); }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, bool) override {
        if (message == REFMSG_CHANGE) ++changes;
        return REF_SUCCEED;
    }
    int changes = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }

private:
    RefTargetHandle target = nullptr;
};

int RunWatch(const WatchArgs& args, const GlobalOptions& globals) {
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
    if (link->State().Kind() == SequenceKind::Numbered && link->State().FileCount() > 1)
        std::fprintf(stderr, "korvane: note: the files of a numbered sequence are not watched, only single files and lists\n");

    ChangeListener listener(link->Node().GetObjectRef());
    InstallInterruptHandler();
    const TimeValue t = GetCOREInterface()->GetTime();
    const Mesh& first = link->MeshAt(t);
    std::printf("watching %s (%d vertices, %d faces); Ctrl-C ends\n", args.name.c_str(), first.getNumVerts(),
                first.getNumFaces());
    std::fflush(stdout);
    const auto started = std::chrono::steady_clock::now();
    int reloads = 0;
    while (!Interrupted()) {
        if (args.seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= args.seconds)
            break;
        host::WaitAndRunMainThreadTasks(100);
        if (listener.changes == 0) continue;
        listener.changes = 0;
        ++reloads;
        const Mesh& mesh = link->MeshAt(t);
        const std::optional<std::wstring> shown = link->Fn().GetCurrentFile();
        std::printf("reload %d: %s (%d vertices, %d faces)\n", reloads, shown ? DisplayPath(*shown).c_str() : "(no file)",
                    mesh.getNumVerts(), mesh.getNumFaces());
        std::fflush(stdout);
    }
    std::printf("%d reload%s\n", reloads, reloads == 1 ? "" : "s");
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
