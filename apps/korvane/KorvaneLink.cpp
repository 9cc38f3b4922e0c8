/*
 * Finds the Korvane class in the host's class directory, creates an object of it and drives that
 * object through its parameter block, its state interface and its published functions. Create
 * checks that these are there before it makes a node, so the accessors can dereference them
 * without a test. Link then sets the file name and reads the outcome back from the state. The
 * published functions go through one Invoke wrapper, which runs them at the scene's current time.
 */
#include "KorvaneLink.h"

#include <algorithm>
#include <filesystem>

#include "FileProblem.h"
#include "host/ClassDirectory.h"
#include "host/Interface.h"
#include "platform/Path.h"
#include "platform/Text.h"

std::string Utf8(std::wstring_view text) { return platform::WideToUtf8(text); }

std::string DisplayPath(const std::wstring& path) {
    std::string text = Utf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

namespace {

ClassDesc* KorvaneClass() {
    // The superclass is checked because the callers static_cast what the descriptor creates to
    // SimpleObject2; a class of this name but of another kind counts as not loaded.
    ClassDesc* desc = GetClassDirectory().FindClassByName(L"Korvane");
    return desc && desc->SuperClassID() == GEOMOBJECT_CLASS_ID ? desc : nullptr;
}

}  // namespace

void SetPluginLogLevel(int level) {
    ClassDesc* desc = KorvaneClass();
    if (!desc) return;
    auto* object = static_cast<SimpleObject2*>(static_cast<Animatable*>(desc->Create(false)));
    if (auto* fn = static_cast<FPInterface*>(object->GetInterface(KORVANE_INTERFACE_ID)))
        KorvaneFunctions(fn).Verbose(level);
    object->DeleteThis();
}

std::unique_ptr<KorvaneLink> KorvaneLink::Create(std::string& error) {
    ClassDesc* desc = KorvaneClass();
    if (!desc) {
        error = "the Korvane plug-in (Korvane.dlo) is not loaded";
        return nullptr;
    }
    auto* object = static_cast<SimpleObject2*>(static_cast<Animatable*>(desc->Create(false)));
    auto* fn = static_cast<FPInterface*>(object->GetInterface(KORVANE_INTERFACE_ID));
    auto* state = static_cast<IKorvaneState*>(object->GetInterface(KORVANE_STATE_INTERFACE_ID));
    // Until the object is on a node, DeleteThis is what releases it, so this check must come
    // before CreateObjectNode. Afterwards the destructor deletes just the node and does not touch
    // the object itself.
    if (!fn || !state || !object->GetParamBlockByID(kMainParamsBlockId)) {
        object->DeleteThis();
        error = "the loaded Korvane plug-in does not offer its interfaces";
        return nullptr;
    }
    std::unique_ptr<KorvaneLink> link(new KorvaneLink());
    link->object = object;
    link->fn = std::make_unique<KorvaneFunctions>(fn);
    link->state = state;
    link->node = GetCOREInterface()->GetScene().CreateObjectNode(object, L"Korvane");
    return link;
}

KorvaneLink::~KorvaneLink() { GetCOREInterface()->GetScene().DeleteNode(node); }

bool KorvaneLink::Link(const std::wstring& given, std::string& error) {
    // Names on the command line are taken from the working folder, as users type them.
    const std::wstring name = platform::AbsolutePath(given);
    Params().SetValue(kParamFilename, 0, name.c_str());
    // SetValue reports nothing used here, so the state tells the outcome: an empty sequence name
    // means the type was refused, a file count of 0 means the name was taken but no file was
    // found.
    if (state->SequenceName().empty()) {
        error = Utf8(name) + ": not a supported file type";
        return false;
    }
    if (state->FileCount() == 0) {
        const std::string problem = ReadProblem(Utf8(name));
        // The plug-in separates folders with "\" as with "/": a file whose name holds one is out of reach.
        const bool backslash = problem.empty() && name.find(L'\\') != std::wstring::npos;
        error = Utf8(name) + ": " +
                (!problem.empty() ? problem
                 : backslash      ? "a name holding \"\\\" cannot be linked (it separates folders here)"
                                  : "no files to import");
        return false;
    }
    return true;
}

const Mesh& KorvaneLink::MeshAt(TimeValue t) {
    // Called for its evaluation at t, not for the interval it returns; mesh must not be read
    // before it.
    object->ObjectValidity(t);
    return object->mesh;
}

FPValue KorvaneFunctions::Call(FunctionID id, std::optional<FPValue> argument) {
    FPValue result;
    FPParams params;
    if (argument) params.params.append(*argument);
    // The time passed is the scene's, so a caller who wants the answer for another frame sets the
    // scene time first. The caller reads the result field that fits the function: s for text, i
    // for numbers and flags.
    fn->Invoke(id, GetCOREInterface()->GetTime(), result, &params);
    return result;
}

std::optional<std::wstring> KorvaneFunctions::GetCurrentFile() { return Call(kFnGetCurrentFile).s; }
void KorvaneFunctions::CacheMeshes() { Call(kFnCacheMeshes); }
void KorvaneFunctions::ClearCache() { Call(kFnClearCache); }
int KorvaneFunctions::GetCacheSize() { return Call(kFnGetCacheSize).i; }
bool KorvaneFunctions::LoadCache(const std::wstring& file) {
    return Call(kFnLoadCache, FPValue::Text(TYPE_FILENAME, file)).i != 0;
}
bool KorvaneFunctions::SaveCache(const std::wstring& file) {
    return Call(kFnSaveCache, FPValue::Text(TYPE_FILENAME, file)).i != 0;
}
void KorvaneFunctions::Verbose(int level) { Call(kFnVerbose, FPValue::Int(level)); }
