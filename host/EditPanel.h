#pragma once
// The command panel's rollups for the object being edited: a program with a user interface
// installs one; without it, editing opens nothing.
#include <vector>

class ClassDesc2;
class ReferenceTarget;
class ParamBlockDesc2;
class IParamBlock2;
namespace MaxSDK {
class QMaxParamBlockWidget;
}

class IEditPanel {
public:
    virtual ~IEditPanel() = default;
    // Creates the rollups of obj's auto-UI parameter blocks through the descriptor.
    virtual void BeginEditParams(ClassDesc2& cd, ReferenceTarget& obj) = 0;
    virtual void EndEditParams(ClassDesc2& cd, ReferenceTarget& obj) = 0;
    // The rollup widget of a parameter map of block while it is open, or none.
    virtual MaxSDK::QMaxParamBlockWidget* GetMapWidget(IParamBlock2& block, int mapId) = 0;
    virtual void InvalidateUI(ParamBlockDesc2& desc) = 0;
};

IEditPanel* GetEditPanel();
void SetEditPanel(IEditPanel* panel);
