#pragma once
// The host's interface colours: the colour manager's numbered colours (0x00BBGGRR colour
// references) and the viewports' UI colours. A program may change them (a theme); everyone reads
// them when drawing.
#include <cstdint>

#include "host/Point3.h"

using COLORREF = uint32_t;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}
constexpr unsigned GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr unsigned GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr unsigned GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

// Colour-manager colours by number.
constexpr int kColorWindow = 15;   // background of controls
constexpr int kColorShadow = 16;   // the dark edge of a sunken frame
constexpr int kColorHilight = 20;  // the light edge of a sunken frame
constexpr int kColorAxisX = 44, kColorAxisY = 45, kColorAxisZ = 46;

// Viewport UI colours.
constexpr int COLOR_SELECTION = 0;
constexpr int COLOR_FREEZE = 1;

class IColorManager {
public:
    virtual ~IColorManager() = default;
    // The colour of id in mode (0: the current theme); black for an id the host does not know.
    virtual COLORREF GetColor(int id, int mode = 0) const = 0;
    virtual void SetColor(int id, COLORREF color) = 0;
};

IColorManager* GetColorManager();
// A UI colour as the viewports draw it, components 0 ... 1.
Point3 GetUIColor(int which);
