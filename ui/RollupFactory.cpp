/*
 * Turns a parameter map id into a finished rollup: the switch picks the widget and its title id,
 * then the title is loaded and the shared style applied. Each exit without a widget comes before
 * anything is allocated and leaves title as the caller passed it.
 */
#include "ui/RollupFactory.h"

#include "host/Interface.h"
#include "api/IKorvanePanel.h"
#include "api/ParamIds.h"
#include "resources/ResourceStrings.h"
#include "resources/StringIds.h"
#include "ui/CacheParams.h"
#include "ui/IconParams.h"
#include "ui/MainParams.h"
#include "ui/NoImporterParams.h"
#include "ui/PlaybackParams.h"
#include "ui/UIStyle.h"

MaxSDK::QMaxParamBlockWidget* CreateKorvaneRollup(ReferenceTarget& owner, IParamBlock2& block, int mapId,
                                                  std::wstring& title) {
    auto* object = dynamic_cast<IKorvanePanel*>(&owner);
    KorvaneRollup* rollup = nullptr;
    int titleId = 0;
    switch (mapId) {
        case kMapWarning:
            // An owner that is not an IKorvanePanel gets no warning rollup; the other maps do not
            // depend on the cast.
            if (!object || !object->Importers().empty()) return nullptr;
            rollup = new NoImporterParams(block);
            titleId = kStrWarningTitle;
            break;
        case kMapMain: rollup = new MainParams(block); titleId = kStrParameters; break;
        case kMapCache: rollup = new CacheParams(block); titleId = kStrCache; break;
        case kMapPlayback: rollup = new PlaybackParams(block); titleId = kStrPlayback; break;
        case kMapIcon: rollup = new IconParams(block); titleId = kStrViewportIcon; break;
        default: return nullptr;
    }
    title = GetStringObject(titleId);
    // Styling walks the child widgets, so it has to follow construction.
    ApplyUIStyle(rollup);
    return rollup;
}
