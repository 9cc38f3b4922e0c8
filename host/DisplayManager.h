#pragma once
// The retained-mode display of the host: render items that a display manager keeps between
// frames. Our hosts draw every frame through graphics windows, so they have no display manager
// and objects fall back to their legacy display.
namespace MaxSDK::Graphics {

class UpdateDisplayContext;
class UpdateNodeContext;
class IRenderItemContainer;

class IDisplayManager {
public:
    virtual ~IDisplayManager() = default;
    virtual bool IsRetainedModeEnabled() const = 0;
};

// The host's display manager, or none.
inline IDisplayManager* GetIDisplayManager() {
    return nullptr;
}

}  // namespace MaxSDK::Graphics
