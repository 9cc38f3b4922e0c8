#pragma once
// The rollup of one parameter map of a Korvane object, styled, or none (map 0 only without
// importers; unknown maps). title receives the rollup's title. Qt-free, so the class descriptor
// can name it; the host owns the returned widget.
#include <string>

class ReferenceTarget;
class IParamBlock2;
namespace MaxSDK {
class QMaxParamBlockWidget;
}

MaxSDK::QMaxParamBlockWidget* CreateKorvaneRollup(ReferenceTarget& owner, IParamBlock2& block, int mapId,
                                                  std::wstring& title);
