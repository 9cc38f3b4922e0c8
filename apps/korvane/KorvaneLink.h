#pragma once
// A Korvane object on a node of the scene, created through the plug-in's class descriptor and
// driven the way a script drives it: parameters through its block, work through its published
// functions, inspection through its state interface. The object is not linked in: only the header-only
// published surface (api/) is; the command line shares the plain-data kernels (file lists) as a tool.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/INode.h"
#include "host/ParamBlock2.h"
#include "host/SimpleObject2.h"
#include "api/KorvaneInterface.h"
#include "api/KorvaneState.h"
#include "api/ParamIds.h"

// The object's script functions ("fn"), called by id through the published dispatch as the
// host's scripts call them.
class KorvaneFunctions {
public:
    explicit KorvaneFunctions(FPInterface* fn) : fn(fn) {}
    // The file shown at the last time mapping; none when nothing is shown.
    std::optional<std::wstring> GetCurrentFile();
    void CacheMeshes();
    void ClearCache();
    int GetCacheSize();
    bool LoadCache(const std::wstring& file);
    bool SaveCache(const std::wstring& file);
    void Verbose(int level);

private:
    FPValue Call(FunctionID id, std::optional<FPValue> argument = std::nullopt);
    FPInterface* fn;
};

class KorvaneLink {
public:
    // Creates the object; none (with the reason in error) when the plug-in is not loaded.
    static std::unique_ptr<KorvaneLink> Create(std::string& error);
    ~KorvaneLink();

    // Sets the filename parameter; false with a reason when the name does not link any file.
    bool Link(const std::wstring& name, std::string& error);

    IParamBlock2& Params() { return *object->GetParamBlockByID(kMainParamsBlockId); }
    KorvaneFunctions& Fn() { return *fn; }
    IKorvaneState& State() { return *state; }
    INode& Node() { return *node; }

    // The object's output mesh at t (valid until the next evaluation).
    const Mesh& MeshAt(TimeValue t);

private:
    KorvaneLink() = default;
    SimpleObject2* object = nullptr;
    INode* node = nullptr;
    std::unique_ptr<KorvaneFunctions> fn;
    IKorvaneState* state = nullptr;
};

// Sets the plug-in's log level, which is the process's, through an object on no node that goes
// again at once; nothing when the plug-in is not loaded.
void SetPluginLogLevel(int level);

// Text for the terminal.
std::string Utf8(std::wstring_view text);
// A path as this system writes it: the plug-in keeps paths with backslashes.
std::string DisplayPath(const std::wstring& path);
