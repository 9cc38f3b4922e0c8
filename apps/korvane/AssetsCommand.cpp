/*
 * Loads a scene file, enumerates the files it refers to and prints those with a name as found or
 * missing. When a pair of names is given, the collector swaps the old name for the new one during
 * that same enumeration, so the printed list already reflects the new links. The scene is then
 * saved over the file it came from, provided that at least one link matched.
 */
#include "AssetsCommand.h"

#include <cstdio>

#include "HostSession.h"
#include "host/AssetAccessor.h"
#include "host/Interface.h"
#include "host/SceneFile.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

using MaxSDK::AssetManagement::AssetUser;

struct AssetsOptions {
    std::string scene;
    std::vector<std::string> retarget;  // none, or OLD and NEW
};

const char* TypeName(MaxSDK::AssetManagement::AssetType type) {
    switch (type) {
        case MaxSDK::AssetManagement::kExternalLink: return "link";
        case MaxSDK::AssetManagement::kBitmapAsset: return "bitmap";
        default: return "other";
    }
}

// Collects every asset once enumerated; retargets the declared ones named oldName.
class AssetList : public AssetEnumCallback {
public:
    void RecordAsset(const AssetUser& asset) override { assets.push_back(asset); }
    // An asset that arrives here comes with an accessor and can therefore be replaced; one that
    // arrives through RecordAsset is only listed.
    void DeclareAsset(IAssetAccessor& accessor) override {
        if (!oldName.empty() && platform::EqualsNoCase(accessor.GetAsset().GetFileName(), oldName)) {
            ++matched;
            if (!accessor.SetAsset(AssetUser(newName, accessor.GetAssetType()))) ++refused;
        }
        // Read again after the possible swap, so the list shows what the accessor holds now.
        assets.push_back(accessor.GetAsset());
    }
    std::vector<AssetUser> assets;
    std::wstring oldName, newName;
    int matched = 0, refused = 0;
};

int RunAssets(const std::string& pluginDir, bool quiet, const AssetsOptions& options) {
    // Must stay declared before guard: locals are destroyed in reverse order, so each return
    // resets the scene while the session still exists.
    HostSession session(pluginDir, quiet);
    // The objects go before their plug-ins are unloaded.
    struct SceneGuard {
        ~SceneGuard() { ResetScene(); }
    } guard;

    const std::wstring scene = platform::Utf8ToWide(options.scene);
    std::wstring report;
    if (!LoadSceneFile(scene, &report)) {
        std::fprintf(stderr, "korvane: %s\n", platform::WideToUtf8(report).c_str());
        return 1;
    }
    if (!report.empty()) std::fprintf(stderr, "korvane: %s\n", platform::WideToUtf8(report).c_str());

    AssetList list;
    if (options.retarget.size() == 2) {
        list.oldName = platform::Utf8ToWide(options.retarget[0]);
        list.newName = platform::Utf8ToWide(options.retarget[1]);
    }
    EnumSceneAuxFiles(GetCOREInterface()->GetScene(), list, FILE_ENUM_ACCESSOR_INTERFACE);
    for (const AssetUser& asset : list.assets) {
        if (asset.GetFileName().empty()) continue;
        std::printf("%-8s %-7s %s\n", platform::DoesFileExist(asset.GetFileName()) ? "found" : "missing",
                    TypeName(asset.GetType()), platform::WideToUtf8(asset.GetFileName()).c_str());
    }
    // An empty OLD ends here too, since DeclareAsset matches nothing for it; the scene file is
    // then not written.
    if (list.oldName.empty()) return 0;
    if (list.matched == 0) {
        std::fprintf(stderr, "korvane: no linked file is %s\n", options.retarget[0].c_str());
        return 1;
    }
    std::wstring error;
    if (!SaveSceneFile(scene, &error)) {
        std::fprintf(stderr, "korvane: %s\n", platform::WideToUtf8(error).c_str());
        return 1;
    }
    // A refused link does not hold back the others: the scene has been saved by now, and only the
    // exit code tells of the refusal.
    return list.refused == 0 ? 0 : 1;
}

}  // namespace

void AddAssetsCommand(CLI::App& app, const std::string& pluginDir, const bool& quiet) {
    auto options = std::make_shared<AssetsOptions>();
    CLI::App* cmd = app.add_subcommand("assets", "List the files a scene file links to, found or missing");
    cmd->add_option("scene", options->scene, "Scene file")->required();
    cmd->add_option("--retarget", options->retarget, "Link the objects that use OLD to NEW and save the scene")
        ->expected(2)
        ->type_name("OLD NEW");
    // The exception carries the exit code out of the parser, so it is thrown for success (0) as
    // well. The two references are read only when the command runs and must live until then.
    cmd->callback([&pluginDir, &quiet, options] { throw CLI::RuntimeError(RunAssets(pluginDir, quiet, *options)); });
}
