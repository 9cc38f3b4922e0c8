#pragma once
// A class descriptor: how the host learns of a plug-in class and creates its instances.
#include <string>
#include <vector>

#include "host/ClassId.h"

class ParamBlockDesc2;
class FPInterface;
class ReferenceTarget;
class Animatable;
class Interface;
class IParamBlock2;
class QWidget;
namespace MaxSDK {
class QMaxParamBlockWidget;
}

using HINSTANCE = void*;

class ClassDesc {
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    // A new instance; loading is true when the host creates it to read it from a scene.
    virtual void* Create(bool loading = false) = 0;
    virtual int OkToCreate() { return 1; }
    virtual const wchar_t* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const wchar_t* Category() = 0;
    virtual const wchar_t* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
};

// The descriptor of classes with parameter blocks, Qt rollups and published interfaces.
class ClassDesc2 : public ClassDesc {
public:
    virtual unsigned int InitialRollupPageState() { return 0x7fffffff; }

    // The rollup widget for one parameter map, or none. title receives the rollup's title.
    virtual MaxSDK::QMaxParamBlockWidget* CreateQtWidget(ReferenceTarget& owner, IParamBlock2& paramBlock,
                                                         int mapId, std::wstring& title, int& rollupFlags,
                                                         int& rollupCategory) {
        return nullptr;
    }

    // Parameter block descriptors register themselves here when constructed.
    void AddParamBlockDesc(ParamBlockDesc2* desc) { paramBlockDescs.push_back(desc); }
    int NumParamBlockDescs() const { return static_cast<int>(paramBlockDescs.size()); }
    ParamBlockDesc2* GetParamBlockDesc(int i) { return paramBlockDescs[i]; }
    ParamBlockDesc2* GetParamBlockDescByID(int blockId);
    // Creates the auto-constructed blocks of obj and hands them to it as references.
    void MakeAutoParamBlocks(ReferenceTarget* obj);

    // Function-published interfaces (mixin and static) register themselves here.
    void AddInterface(FPInterface* fpi) { interfaces.push_back(fpi); }
    int NumInterfaces() const { return static_cast<int>(interfaces.size()); }
    FPInterface* GetInterfaceAt(int i) { return interfaces[i]; }

    // Editing: the host opens the rollups of obj's blocks (the Qt panel does the work).
    virtual void BeginEditParams(Interface* ip, ReferenceTarget* obj, unsigned long flags, Animatable* prev);
    virtual void EndEditParams(Interface* ip, ReferenceTarget* obj, unsigned long flags, Animatable* next);

private:
    std::vector<ParamBlockDesc2*> paramBlockDescs;
    std::vector<FPInterface*> interfaces;
};
