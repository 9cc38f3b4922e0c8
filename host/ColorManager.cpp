#include "host/ColorManager.h"

#include <map>

namespace {

class ColorManager : public IColorManager {
public:
    COLORREF GetColor(int id, int) const override {
        auto it = colors.find(id);
        return it != colors.end() ? it->second : 0;
    }
    void SetColor(int id, COLORREF color) override { colors[id] = color; }

private:
    // A dark theme; the axes in red, green and blue.
    std::map<int, COLORREF> colors = {
        {1, RGB(220, 220, 220)},  // window text
        {kColorWindow, RGB(68, 68, 68)},
        {kColorShadow, RGB(40, 40, 40)},
        {kColorHilight, RGB(112, 112, 112)},
        {kColorAxisX, RGB(255, 0, 0)},
        {kColorAxisY, RGB(0, 255, 0)},
        {kColorAxisZ, RGB(0, 0, 255)},
        {58, RGB(236, 168, 72)},   // status text
        {112, RGB(245, 62, 140)},  // the first of the group title colours
    };
};

}  // namespace

IColorManager* GetColorManager() {
    static ColorManager manager;
    return &manager;
}

Point3 GetUIColor(int which) {
    switch (which) {
        case COLOR_SELECTION:
            return {1.0f, 1.0f, 1.0f};
        case COLOR_FREEZE:
            return {0.53f, 0.53f, 0.53f};
        default:
            return {0.5f, 0.5f, 0.5f};
    }
}
