/*
 * Maps a key to the value the language itself defines for it. The constants and bit are matched
 * exactly, so the key must already be in lower case; after them comes a table of type names, and a
 * key found nowhere gives nullopt.
 */
#include "host/script/LanguageNames.h"

#include "platform/Text.h"

namespace mxs {

std::optional<Value> LanguageName(const std::wstring& key) {
    if (key == L"pi") return Value::Float(3.14159265358979323846);
    if (key == L"e") return Value::Float(2.71828182845904523536);
    if (key == L"unsupplied") return Value::Unsupplied();
    if (key == L"bit") {  // the struct of the bit functions: bit.and, bit.shift, ...
        Value v;
        v.kind = Value::Kind::Namespace;
        v.SetText(L"bit");
        return v;
    }
    static const wchar_t* const kTypeNames[] = {
        L"Integer",        L"Float", L"Number",        L"String", L"Name",       L"Array",
        L"Point3",         L"Time",  L"Interval",      L"BooleanClass", L"UndefinedClass", L"Value",
        L"GeometryClass",  L"Node",  L"FileStream",    L"StringStream", L"MAXScriptFunction", L"Color",
        L"Integer64",      L"UnsuppliedClass", L"BitArray", L"Dictionary",
        L"Matrix3",        L"TriMesh"};
    // The table keeps each type's display spelling, so the match ignores case and the value
    // carries the table's form: point3 gives Point3.
    for (const wchar_t* type : kTypeNames)
        if (platform::EqualsNoCase(type, key)) return Value::TypeName(type);
    return std::nullopt;
}

}  // namespace mxs
