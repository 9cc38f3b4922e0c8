#pragma once
// Function publishing: interfaces that expose an object's or a class's functions and actions to
// scripts. A descriptor (FPInterfaceDesc) names the interface and lists its functions with their
// types; the host calls them by id through Invoke. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "host/Array.h"
#include "host/BaseInterface.h"
#include "host/ParamBlock2.h"
#include "host/Time.h"

class ClassDesc2;
class FPInterfaceDesc;

using FunctionID = short;
using FPStatus = int;

constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;
constexpr FunctionID FP_NO_FUNCTION = -1;

// Descriptor flags.
constexpr int FP_ACTIONS = 1;  // the interface offers actions (an action table)
constexpr int FP_MIXIN = 2;    // implemented by each instance, found through GetInterface

// Function-publishing types beyond those of parameter blocks.
constexpr ParamType2 TYPE_VOID = static_cast<ParamType2>(29);

// One typed value handed to or returned by a published function.
struct FPValue {
    int type = TYPE_VOID;
    int i = 0;                     // TYPE_INT, TYPE_BOOL
    float f = 0.0f;                // TYPE_FLOAT, TYPE_WORLD
    std::optional<std::wstring> s; // TYPE_STRING, TYPE_FILENAME; none is a null text

    static FPValue Int(int v) { return {TYPE_INT, v, 0.0f, {}}; }
    static FPValue Bool(bool v) { return {TYPE_BOOL, v ? 1 : 0, 0.0f, {}}; }
    static FPValue Float(float v) { return {TYPE_FLOAT, 0, v, {}}; }
    static FPValue Text(int type, std::optional<std::wstring> v) { return {type, 0, 0.0f, std::move(v)}; }
};

// The arguments of one call, in the order of the function's parameters.
struct FPParams {
    MaxSDK::Array<FPValue> params;
};

struct FPParamDef {
    std::wstring internalName;
    int type = TYPE_VOID;
};

struct FPFunctionDef {
    FunctionID id = 0;
    std::wstring internalName;
    int descriptionId = 0;
    int flags = 0;
    int resultType = TYPE_VOID;
    std::vector<FPParamDef> params;
};

struct FPActionDef {
    FunctionID id = 0;
    std::wstring internalName;
    int descriptionId = 0;
    int flags = 0;
};

class FPInterface : public BaseInterface {
public:
    virtual FPInterfaceDesc* GetDesc() = 0;
    Interface_ID GetID() override;

    // Calls function or action fid at time t. FPS_NO_SUCH_FUNCTION for an id the interface lacks.
    // A function that reads a missing argument throws MaxSDK::ArrayIndexOutOfBounds.
    FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* params = nullptr) {
        return _dispatch_fn(fid, t, result, params);
    }

protected:
    virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* params) {
        return FPS_NO_SUCH_FUNCTION;
    }
};

// The description of one interface. Constructing it registers it with its owner class; a static
// interface (not FP_MIXIN) is also found by name through GetStaticInterface until it is destroyed.
class FPInterfaceDesc : public FPInterface {
public:
    FPInterfaceDesc(Interface_ID id, std::wstring internalName, int descriptionId, ClassDesc2* cd, int flags);
    ~FPInterfaceDesc() override;
    FPInterfaceDesc(const FPInterfaceDesc&) = delete;
    FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;

    FPInterfaceDesc* GetDesc() override { return this; }
    Interface_ID GetID() override { return ID; }

    void AppendFunction(FPFunctionDef def) { functions.push_back(std::move(def)); }
    void AppendAction(FPActionDef def) { actions.push_back(std::move(def)); }
    // By internal name, ignoring case; none when there is no such function or action.
    const FPFunctionDef* FindFunction(const std::wstring& name) const;
    const FPActionDef* FindAction(const std::wstring& name) const;

    Interface_ID ID;
    std::wstring internalName;
    int descriptionId;
    ClassDesc2* cd;
    int flags;
    std::vector<FPFunctionDef> functions;
    // With FP_ACTIONS: the table the host lists the actions under, its context and the actions.
    std::wstring actionTableName;
    int actionContext = 0;
    std::vector<FPActionDef> actions;
};

// An interface implemented by each instance of a class; GetDesc returns the class's descriptor.
class FPMixinInterface : public FPInterface {};

// An interface of the class itself: the descriptor is the interface.
class FPStaticInterface : public FPInterfaceDesc {
public:
    using FPInterfaceDesc::FPInterfaceDesc;
};

// A registered static interface by internal name, ignoring case; none when there is none.
FPInterfaceDesc* GetStaticInterface(const std::wstring& name);
