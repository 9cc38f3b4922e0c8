/*
 * Turns script names and values into the parameters and published functions of a node's object,
 * and back. A property access goes from the node to its object, from there to the class descriptor
 * and its parameter blocks, and ends at the first parameter of that name; reading, writing and
 * listing all follow this path. Calls on published interfaces use a separate pair of conversions
 * between script values and FPValue. Nothing is kept between calls. Values that don't fit a type
 * fail the script, while an unknown property name is reported to the caller, who decides what it
 * means.
 */
#include "host/script/scene/SceneObjects.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cwctype>

#include "host/ClassDesc.h"
#include "host/ClassDirectory.h"
#include "host/INode.h"
#include "host/ParamBlock2.h"
#include "host/script/Interpreter.h"
#include "platform/Path.h"

namespace mxs {

namespace {

// Both pointers are set or both are null; callers test def. They are borrowed from the object and
// its class, so use them at once and don't keep them.
struct FoundParam {
    IParamBlock2* block = nullptr;
    const ParamDef* def = nullptr;
};

// Searches the blocks in the class's order, and the first match wins: a parameter of the same name
// in a later block can't be reached by name. The node must not be null.
FoundParam FindParam(INode* node, const std::wstring& name) {
    Object* obj = node->GetObjectRef();
    // The cast gives null both for a node without a known class and for a class that isn't a
    // ClassDesc2; neither has properties here.
    auto* cd = dynamic_cast<ClassDesc2*>(ClassOfNode(node));
    if (!obj || !cd) return {};
    for (int n = 0; n < cd->NumParamBlockDescs(); ++n) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(n);
        IParamBlock2* block = obj->GetParamBlockByID(desc->ID);
        // The class may describe a block this object doesn't hold; the search goes on with the
        // next.
        if (!block) continue;
        if (const ParamDef* def = desc->FindParamByName(name)) return {block, def};
    }
    return {};
}

const wchar_t* TypeName(int type) {
    if (type == TYPE_INT) return L"Integer";
    if (type == TYPE_BOOL) return L"Boolean";
    if (IsFloatType(type)) return L"Float";
    if (type == TYPE_STRING || type == TYPE_FILENAME) return L"String";
    return L"Value";
}

[[noreturn]] void CannotConvert(const Value& v, int type) {
    Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: " + TypeName(type));
}

// Six significant digits at most, for messages only: 0.5 stays 0.5 and 1000000 becomes 1e+06.
std::wstring Number(double v) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", v);
    return text;
}

}  // namespace

// Prefers the internal name and falls back to the class name only when that is null, not when it
// is empty.
std::wstring ClassScriptName(ClassDesc* cd) {
    if (!cd) return {};
    const wchar_t* name = cd->InternalName() ? cd->InternalName() : cd->ClassName();
    return name ? name : L"";
}

ClassDesc* ClassOfNode(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj ? GetClassDirectory().FindClass(obj->SuperClassID(), obj->ClassID()) : nullptr;
}

// Other superclasses are refused because the casts below hold only for classes that create an
// Object.
Object* CreateSceneObject(ClassDesc* cd) {
    if (!cd || cd->SuperClassID() != GEOMOBJECT_CLASS_ID) return nullptr;
    // Geometry classes create Objects; the descriptor hands them over untyped.
    return static_cast<Object*>(static_cast<Animatable*>(cd->Create(false)));
}

// No value at all means the node has no such parameter, so the caller can look elsewhere.
// Undefined means the parameter exists but has no script form, as with tables.
std::optional<Value> GetNodeProperty(INode* node, const std::wstring& name, TimeValue t) {
    const FoundParam p = FindParam(node, name);
    if (!p.def) return std::nullopt;
    const int type = BaseType(p.def->type);
    if (IsTabType(p.def->type)) return Value::Undefined();
    if (type == TYPE_BOOL) return Value::Bool(p.block->GetInt(p.def->id, t) != 0);
    if (type == TYPE_INT) return Value::Int(p.block->GetInt(p.def->id, t));
    if (IsFloatType(type)) return Value::Float(p.block->GetFloat(p.def->id, t));
    if (type == TYPE_STRING || type == TYPE_FILENAME) {
        const wchar_t* s = p.block->GetStr(p.def->id, t);
        return Value::String(s ? s : L"");
    }
    return Value::Undefined();
}

// Returns false only when the name is unknown. A value of the wrong type or out of range fails the
// script before anything is stored.
bool SetNodeProperty(INode* node, const std::wstring& name, const Value& value, TimeValue t) {
    const FoundParam p = FindParam(node, name);
    if (!p.def) return false;
    // Tables get a type of their own so that they end in the refusal at the bottom and aren't
    // written as a single element.
    const int type = IsTabType(p.def->type) ? TYPE_TAB : BaseType(p.def->type);
    double number = 0.0;
    if (type == TYPE_INT || IsFloatType(type)) {
        if (!value.IsNumber()) CannotConvert(value, type);
        number = value.AsDouble();
        // Must come before the cast to int, which is undefined for numbers that don't fit.
        if (type == TYPE_INT && (number < INT_MIN || number > INT_MAX))
            Interpreter::Fail(L"Value out of range: " + PrintForm(value) + L" for " + p.def->internalName);
        // Tests the number before its fraction is dropped: with a range of 1 to 10, 10.5 is
        // refused even for an integer.
        if (p.def->range && (number < p.def->range->first || number > p.def->range->second))
            Interpreter::Fail(L"Value out of range: " + PrintForm(value) + L" for " + p.def->internalName + L" (" +
                              Number(p.def->range->first) + L" to " + Number(p.def->range->second) + L")");
    }
    if (type == TYPE_INT) {
        // The cast drops the fraction towards zero: 2.9 is stored as 2 and -2.9 as -2.
        p.block->SetValue(p.def->id, t, static_cast<int>(number));
    } else if (IsFloatType(type)) {
        p.block->SetValue(p.def->id, t, NarrowToFloat(number));
    } else if (type == TYPE_BOOL) {
        if (value.kind != Value::Kind::Boolean) CannotConvert(value, type);
        p.block->SetValue(p.def->id, t, value.b ? 1 : 0);
    } else if (type == TYPE_STRING || type == TYPE_FILENAME) {
        if (value.kind != Value::Kind::String) CannotConvert(value, type);
        p.block->SetValue(p.def->id, t, value.Text().c_str());
    } else {
        CannotConvert(value, type);
    }
    return true;
}

// Walks the blocks as FindParam does, skipping those the object lacks. Tables are listed too,
// though they read as undefined.
std::vector<std::wstring> NodePropertyNames(INode* node) {
    std::vector<std::wstring> names;
    Object* obj = node->GetObjectRef();
    auto* cd = dynamic_cast<ClassDesc2*>(ClassOfNode(node));
    if (!obj || !cd) return names;
    for (int n = 0; n < cd->NumParamBlockDescs(); ++n) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(n);
        if (!obj->GetParamBlockByID(desc->ID)) continue;
        for (const ParamDef& def : desc->Params())
            if (!def.internalName.empty()) names.push_back(def.internalName);
    }
    return names;
}

// Keeps only interfaces flagged FP_MIXIN, those to be asked of the object itself through
// FindMixinInterface.
std::vector<FPInterfaceDesc*> MixinInterfaces(INode* node) {
    std::vector<FPInterfaceDesc*> mixins;
    if (auto* cd = dynamic_cast<ClassDesc2*>(ClassOfNode(node)))
        for (int n = 0; n < cd->NumInterfaces(); ++n)
            if (FPInterfaceDesc* desc = cd->GetInterfaceAt(n)->GetDesc(); desc && (desc->flags & FP_MIXIN))
                mixins.push_back(desc);
    return mixins;
}

FPInterface* FindMixinInterface(INode* node, FPInterfaceDesc* desc) {
    Object* obj = node->GetObjectRef();
    // Interfaces handed out for a published descriptor's id are published interfaces.
    return obj ? static_cast<FPInterface*>(obj->GetInterface(desc->ID)) : nullptr;
}

// Strict apart from numbers: 1 is no boolean and a number is no string. An integer loses its
// fraction before the range test, so 2147483647.9 passes as 2147483647, which SetNodeProperty
// would refuse. NaN fails the test.
FPValue ToFPValue(const Value& v, int type) {
    if (type == TYPE_INT) {
        const double whole = v.IsNumber() ? std::trunc(v.AsDouble()) : 0.0;
        if (!v.IsNumber() || !(whole >= INT_MIN && whole <= INT_MAX)) CannotConvert(v, type);
        return FPValue::Int(static_cast<int>(whole));
    }
    if (type == TYPE_BOOL) {
        if (v.kind != Value::Kind::Boolean) CannotConvert(v, type);
        return FPValue::Bool(v.b);
    }
    if (IsFloatType(type)) {
        if (!v.IsNumber()) CannotConvert(v, type);
        return FPValue::Float(v.AsDouble());
    }
    if (type == TYPE_STRING || type == TYPE_FILENAME) {
        if (v.kind != Value::Kind::String) CannotConvert(v, type);
        // Only file names are resolved; a plain string goes through unchanged, even when it looks
        // like a path.
        return FPValue::Text(type, type == TYPE_FILENAME ? AgainstWorkingFolder(v.Text()) : v.Text());
    }
    CannotConvert(v, type);
}

// A leading slash of either kind or a drive letter with a colon counts as absolute. The empty test
// comes first because path[0] is read next, and it keeps an empty path empty instead of turning it
// into a folder.
std::wstring AgainstWorkingFolder(const std::wstring& path) {
    const bool absolute = path.empty() || path[0] == L'/' || path[0] == L'\\' ||
                          (path.size() > 1 && path[1] == L':' && std::iswalpha(path[0]));
    return absolute ? path : platform::AbsolutePath(path);
}

Value FromFPValue(const FPValue& v, int type) {
    if (type == TYPE_INT) return Value::Int(v.i);
    if (type == TYPE_BOOL) return Value::Bool(v.i != 0);
    if (IsFloatType(type)) return Value::Float(v.f);
    // A missing string becomes undefined here, whereas GetNodeProperty reads one as empty.
    if (type == TYPE_STRING || type == TYPE_FILENAME) return v.s ? Value::String(*v.s) : Value::Undefined();
    // Types without a script form give ok, where ToFPValue would fail the script.
    return Value::OkValue();
}

}  // namespace mxs
