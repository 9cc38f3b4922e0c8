// Renders the Modify panel with the four rollups of an object linked to a numbered sequence
// to a PNG: rollup_screenshot <out.png> <sequence file>. Run with the plug-ins' folder built.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ColorManager.h"
#include "host/EditPanel.h"
#include "host/Interface.h"
#include "host/PluginLoader.h"
#include "host/qt/RollupPanel.h"
#include "object/Korvane.h"
#include "object/KorvaneClassDesc.h"
#include "tests/support/KorvaneTestAccess.h"
#include "ui/RollupFactory.h"
#include "host/qt/HostLook.h"
#include "platform/Text.h"
#include "api/ParamIds.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rollup_screenshot <out.png> <sequence file>\n");
        return 2;
    }
    QApplication app(argc, argv);
    MaxSDK::ApplyHostLook();

    // The importers the studio loads, in its order (the object itself is linked in here).
    PluginLoader loader;
    std::vector<std::string> importers;
    for (const auto& item : std::filesystem::directory_iterator(KORVANE_PLUGIN_DIR))
        if (item.path().extension() == ".dli") importers.push_back(item.path().string());
    std::sort(importers.begin(), importers.end());
    for (const std::string& importer : importers) loader.LoadFile(importer);
    GetCOREInterface()->SetQuietMode(true);
    GetCOREInterface()->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    GetKorvaneClassDesc().SetRollupFactory(&CreateKorvaneRollup);
    auto* object = new Korvane(false);
    GetCOREInterface()->GetScene().CreateObjectNode(object, L"Korvane001");
    MaxSDK::RollupPanel panel;
    panel.resize(240, 1330);
    SetEditPanel(&panel);
    object->GetParamBlockByID(kMainParamsBlockId)
        ->SetValue(kParamFilename, 0,
                   MaxSDK::AssetManagement::AssetUser(platform::Utf8ToWide(argv[2]),
                                                      MaxSDK::AssetManagement::kExternalLink));
    object->BeginEditParams(GetCOREInterface(), 0, nullptr);
    panel.show();
    QApplication::processEvents();
    Access::Rollups(*object).RefreshAll(0);
    // Let the cache rollup's memory display run once, as a user sees the panel a moment later.
    QEventLoop wait;
    QTimer::singleShot(1100, &wait, &QEventLoop::quit);
    wait.exec();
    const bool saved = panel.grab().save(QString::fromLocal8Bit(argv[1]));
    object->EndEditParams(GetCOREInterface(), 0, nullptr);
    SetEditPanel(nullptr);
    // The scene goes before the host's registries do at exit: its object unregisters from them.
    GetCOREInterface()->GetScene().Reset();
    return saved ? 0 : 1;
}
