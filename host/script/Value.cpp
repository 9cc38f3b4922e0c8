#include "host/script/Value.h"

#include <cstdio>

#include "host/ClassDirectory.h"
#include "host/Interface.h"

namespace mxs {

Value Value::Bool(bool v) {
    Value x = Make(Kind::Boolean);
    x.b = v;
    return x;
}
Value Value::Int(int v) {
    Value x = Make(Kind::Integer);
    x.i = v;
    return x;
}
Value Value::Float(float v) {
    Value x = Make(Kind::Float);
    x.f = v;
    return x;
}
Value Value::Time(TimeValue t) {
    Value x = Make(Kind::Time);
    x.ticks = t;
    return x;
}
Value Value::String(std::wstring v) {
    Value x = Make(Kind::String);
    x.s = std::move(v);
    return x;
}
Value Value::Array(ValueList v) {
    Value x = Make(Kind::Array);
    x.items = std::make_shared<ValueList>(std::move(v));
    return x;
}
Value Value::Node(INode* n) {
    Value x = Make(Kind::Node);
    x.node = n ? n->GetHandle() : 0;
    return x;
}
Value Value::Class(ClassDesc* cd) {
    Value x = Make(Kind::Class);
    x.cls = cd;
    return x;
}
Value Value::TypeName(std::wstring name) {
    Value x = Make(Kind::TypeName);
    x.s = std::move(name);
    return x;
}
Value Value::Function(std::wstring name) {
    Value x = Make(Kind::Function);
    x.s = std::move(name);
    return x;
}

INode* Value::GetNode() const { return GetCOREInterface()->GetINodeByHandle(node); }

namespace {

std::wstring FloatText(double v) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.6g", v);
    std::wstring s = text;
    if (s.find_first_of(L".ein") == std::wstring::npos) s += L".0";
    return s;
}

std::wstring Quoted(const std::wstring& s) {
    std::wstring out = L"\"";
    for (wchar_t c : s) {
        switch (c) {
            case L'"': out += L"\\\""; break;
            case L'\\': out += L"\\\\"; break;
            case L'\n': out += L"\\n"; break;
            case L'\t': out += L"\\t"; break;
            case L'\r': out += L"\\r"; break;
            default: out += c;
        }
    }
    return out + L"\"";
}

std::wstring NodeText(const Value& v) {
    INode* node = v.GetNode();
    if (!node) return L"<Deleted scene node>";
    const Point3 p = node->GetNodeTM(GetCOREInterface()->GetTime()).GetTrans();
    wchar_t pos[128];
    std::swprintf(pos, 128, L" @ [%f,%f,%f]", p.x, p.y, p.z);
    ClassDesc* cd = ClassOfNode(node);
    return L"$" + (cd ? ClassScriptName(cd) : std::wstring(L"Node")) + L":" + node->GetName() + pos;
}

std::wstring Text(const Value& v, bool quoteStrings) {
    using K = Value::Kind;
    switch (v.kind) {
        case K::Undefined: return L"undefined";
        case K::Ok: return L"OK";
        case K::Boolean: return v.b ? L"true" : L"false";
        case K::Integer: return std::to_wstring(v.i);
        case K::Float: return FloatText(v.f);
        case K::Time: {
            const double frames = double(v.ticks) / GetTicksPerFrame();
            if (v.ticks % GetTicksPerFrame() == 0) return std::to_wstring(v.ticks / GetTicksPerFrame()) + L"f";
            return FloatText(frames) + L"f";
        }
        case K::String: return quoteStrings ? Quoted(v.s) : v.s;
        case K::Array: {
            std::wstring out = L"#(";
            for (size_t n = 0; n < v.items->size(); ++n) out += (n ? L", " : L"") + PrintForm((*v.items)[n]);
            return out + L")";
        }
        case K::Node: return NodeText(v);
        case K::Class: return ClassScriptName(v.cls);
        case K::TypeName: return v.s;
        case K::Function: return v.s + L"()";
        case K::Interface:
            return (v.node ? L"<MixinInterface:" : L"<Interface:") + (v.desc ? v.desc->internalName : L"") + L">";
        case K::InterfaceFunction: return L"<Interface function:" + v.s + L">";
    }
    return {};
}

}  // namespace

std::wstring PrintForm(const Value& v) { return Text(v, true); }
std::wstring FormatForm(const Value& v) { return Text(v, false); }

std::wstring ClassScriptName(ClassDesc* cd) {
    if (!cd) return {};
    const wchar_t* name = cd->InternalName() ? cd->InternalName() : cd->ClassName();
    return name ? name : L"";
}

ClassDesc* ClassOfNode(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj ? GetClassDirectory().FindClass(obj->SuperClassID(), obj->ClassID()) : nullptr;
}

bool Equal(const Value& a, const Value& b) {
    using K = Value::Kind;
    if (a.IsNumber() && b.IsNumber()) return a.AsDouble() == b.AsDouble();
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case K::Undefined:
        case K::Ok: return true;
        case K::Boolean: return a.b == b.b;
        case K::Time: return a.ticks == b.ticks;
        case K::String:
        case K::TypeName:
        case K::Function: return a.s == b.s;
        case K::Array: return a.items == b.items;
        case K::Node: return a.node == b.node;
        case K::Class: return a.cls == b.cls;
        case K::Interface: return a.desc == b.desc && a.node == b.node;
        case K::InterfaceFunction: return a.desc == b.desc && a.node == b.node && a.fid == b.fid;
        default: return false;
    }
}

}  // namespace mxs
