/*
 * Answers a script's reads and writes of the names that stand for host state, taking each value
 * from the host at the moment of the read. A read passes a set of known names before the
 * comparisons, and a write converts and checks its value before the host is changed. Keys are
 * compared exactly and in lower case, so the caller must lower them first. The name lists here
 * have to agree: a new readable name needs an entry in the known set as well as a branch, and a
 * new settable one a branch in the setter and a place in the settable test.
 */
#include "host/script/scene/SystemVariables.h"

#include <ctime>
#include <cwchar>
#include <unordered_set>

#include "host/Interface.h"
#include "host/INode.h"
#include "host/script/Interpreter.h"
#include "host/script/scene/SceneBinding.h"
#include "platform/Text.h"

namespace mxs {

namespace {

// Builds a new list on each call, in the order of the scene's AllNodes.
ValueList Nodes(bool selectedOnly) {
    ValueList nodes;
    for (INode* node : GetCOREInterface()->GetScene().AllNodes())
        if (!selectedOnly || node->Selected()) nodes.push_back(NodeValue(node));
    return nodes;
}

// Index of the first character after the last separator of either kind: 5 for "C:\a\b.max", which
// splits it into "C:\a\" and "b.max". Without a separator it is 0, so the folder part is empty and
// the name is the whole text.
size_t FileNameStart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// A time value passes its ticks through unchanged; a plain number counts as frames and depends on
// the current frame rate. Anything else, or a frame number that does not fit a TimeValue, fails
// the script.
TimeValue TimeOf(const Value& v) {
    TimeValue t = 0;
    if (v.kind == Value::Kind::Time) return v.ticks;
    if (!v.IsNumber()) Interpreter::Fail(L"Unable to convert: " + PrintForm(v) + L" to type: Time");
    if (!FramesToTicks(v.AsDouble(), &t)) Interpreter::Fail(L"Time out of range: " + PrintForm(v));
    return t;
}

}  // namespace

std::optional<Value> SystemVariable(Interpreter& in, const std::wstring& key) {
    // Most names a script reads are its own or functions: one look-up turns them away.
    static const std::unordered_set<std::wstring> known = {L"slidertime",     L"currenttime", L"objects",
                                                           L"selection",      L"framerate",   L"animationrange",
                                                           L"maxfilepath",    L"maxfilename", L"pathconfig",
                                                           L"geometry",       L"sysinfo",     L"systemtools",
                                                           L"windows",        L"ticksperframe", L"localtime",
                                                           L"layermanager"};
    if (!known.count(key)) return std::nullopt;
    Interface* core = GetCOREInterface();
    if (key == L"slidertime") return Value::Time(core->GetTime());
    // The time the interpreter is evaluating at, which is kept apart from the host's slider time
    // above.
    if (key == L"currenttime") return Value::Time(in.Time());
    if (key == L"objects") return Value::Array(Nodes(false));
    if (key == L"selection") return Value::Array(Nodes(true));
    if (key == L"framerate") return Value::Int(GetFrameRate());
    if (key == L"ticksperframe") return Value::Int(GetTicksPerFrame());
    if (key == L"localtime") {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The format needs 22 characters where AM or PM is two letters, so 64 leaves room for
        // longer locale texts.
        wchar_t text[64];
        std::wcsftime(text, 64, L"%m/%d/%Y %I:%M:%S %p", &local);
        return Value::String(text);
    }
    if (key == L"animationrange") return Value::Interval(core->GetAnimRangeStart(), core->GetAnimRangeEnd());
    if (key == L"maxfilepath") {
        const std::wstring& path = core->GetCurFilePath();
        return Value::String(path.substr(0, FileNameStart(path)));
    }
    if (key == L"maxfilename") {
        const std::wstring& path = core->GetCurFilePath();
        return Value::String(path.substr(FileNameStart(path)));
    }
    // Decided by the superclass of the object the node refers to; nodes without an object are
    // skipped.
    if (key == L"geometry") {
        ValueList nodes;
        for (INode* node : core->GetScene().AllNodes())
            if (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == GEOMOBJECT_CLASS_ID)
                nodes.push_back(NodeValue(node));
        return Value::Array(std::move(nodes));
    }
    // The value carries the spelling from this list, not the lower-case key, so later uses of the
    // namespace see one fixed form.
    for (const wchar_t* space : {L"pathConfig", L"sysInfo", L"systemTools", L"windows", L"LayerManager"}) {
        if (!platform::EqualsNoCase(key, space)) continue;
        Value v;
        v.kind = Value::Kind::Namespace;
        v.SetText(space);
        return v;
    }
    return std::nullopt;
}

// Returns false for readable names that cannot be set, such as objects, as well as for unknown
// ones.
bool SetSystemVariable(Interpreter&, const std::wstring& key, const Value& value) {
    Interface* core = GetCOREInterface();
    if (key == L"slidertime") {
        core->SetTime(TimeOf(value));
        return true;
    }
    if (key == L"framerate") {
        // Only an integer is taken: 25 is accepted, 25.0 fails. The check comes before
        // SetFrameRate, so a refused value leaves the rate as it was.
        if (value.kind != Value::Kind::Integer || value.i < 1 || value.i > TIME_TICKSPERSEC)
            Interpreter::Fail(L"Value out of range: " + PrintForm(value) + L" for frameRate (1 to 4800)");
        SetFrameRate(value.i);
        return true;
    }
    if (key == L"animationrange") {
        // The end must lie after the start; an interval from 0 to 0 is refused like a value of
        // another type.
        if (value.kind != Value::Kind::Interval || value.ticks2 <= value.ticks)
            Interpreter::Fail(L"Unable to convert: " + PrintForm(value) + L" to type: Interval");
        core->SetAnimRange(value.ticks, value.ticks2);
        return true;
    }
    return false;
}

// Must name the same keys as the branches of SetSystemVariable.
bool IsSettableSystemVariable(const std::wstring& key) {
    return key == L"slidertime" || key == L"framerate" || key == L"animationrange";
}

bool IsUnsupportedName(const std::wstring& key) {
    static const std::unordered_set<std::wstring> names = {
        L"messagebox",   L"querybox",      L"yesnocancelbox", L"getopenfilename", L"getsavefilename",
        L"getsavepath",  L"createdialog",  L"destroydialog",
        L"box",          L"sphere",        L"cylinder",       L"plane",           L"teapot",
        L"render",       L"renderers",     L"exportfile",     L"importfile",      L"mergemaxfile",
        L"heapsize",     L"dotnetobject",    L"dotnetclass",
        L"python",       L"callbacks",     L"actionman",      L"macros",          L"viewport",
        L"units",        L"displaytempprompt", L"pushprompt", L"rendoutputfilename", L"getclassname",
        L"instance",     L"snapshot",       L"addmodifier",     L"modpanel",
    };
    return names.count(key) != 0;
}

}  // namespace mxs
