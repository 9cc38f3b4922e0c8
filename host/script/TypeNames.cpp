/*
 * Turns the name of a type into a type name value by searching a fixed table, ignoring case.
 */
#include "host/script/TypeNames.h"

#include "platform/Text.h"

namespace mxs {

std::optional<Value> TypeNameValue(const std::wstring& key) {
    static const wchar_t* const kTypeNames[] = {
        L"Integer",        L"Float", L"Number",        L"String", L"Name",       L"Array",
        L"Point3",         L"Time",  L"Interval",      L"BooleanClass", L"UndefinedClass", L"Value",
        L"GeometryClass",  L"Node",  L"FileStream",    L"StringStream", L"MAXScriptFunction"};
    // The value takes the table's spelling, not the key's: string gives String.
    for (const wchar_t* type : kTypeNames)
        if (platform::EqualsNoCase(type, key)) return Value::TypeName(type);
    return std::nullopt;
}

}  // namespace mxs
