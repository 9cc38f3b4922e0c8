#pragma once
// The core interface: what the host tells a plug-in about the session and does for it.
// Main thread only.
#include <functional>

#include "host/Scene.h"
#include "host/Time.h"

constexpr int REDRAW_BEGIN = 1, REDRAW_INTERACTIVE = 2, REDRAW_END = 3, REDRAW_NORMAL = 4;
constexpr int TASK_MODE_CREATE = 1, TASK_MODE_MODIFY = 2;

// Render settings the host fills for a plug-in.
struct RendParams {
    static constexpr unsigned RENDER_HIDE_FROZEN = 0x8;  // frozen objects are hidden
    unsigned extraFlags = 0;
    TimeValue time = 0;
};

class Interface {
public:
    Interface();
    ~Interface();

    TimeValue GetTime() const { return currentTime; }
    // Moves the time slider; the redraw, when asked for, is counted like any other.
    void SetTime(TimeValue t, bool redraw = true);
    // Animation range of the scene, in ticks.
    TimeValue GetAnimRangeStart() const { return rangeStart; }
    TimeValue GetAnimRangeEnd() const { return rangeEnd; }
    void SetAnimRange(TimeValue start, TimeValue end) { rangeStart = start; rangeEnd = end; }

    Scene& GetScene() { return scene; }
    INode* GetRootNode() { return scene.GetRootNode(); }
    INode* GetINodeByHandle(ULONG handle) { return scene.GetINodeByHandle(handle); }
    INode* GetINodeByName(const std::wstring& name) { return scene.GetINodeByName(name); }

    // Redraw requests; a program with viewports listens through SetRedrawHandler.
    void RedrawViews(TimeValue t, int flag = REDRAW_NORMAL);
    void ForceCompleteRedraw();
    int RedrawCount() const { return redraws; }
    int CompleteRedrawCount() const { return completeRedraws; }
    void SetRedrawHandler(std::function<void(bool complete)> handler) { redrawHandler = std::move(handler); }

    bool GetQuietMode() const { return quietMode; }
    void SetQuietMode(bool on) { quietMode = on; }
    int GetCommandPanelTaskMode() const { return taskMode; }
    void SetCommandPanelTaskMode(int mode) { taskMode = mode; }

    void SetupRendParams(RendParams& rp) const { rp = renderSettings; }
    RendParams& RenderSettings() { return renderSettings; }

    // Shows tx in the viewport as the displayed texture of mtl (subNo -1: every sub-object).
    void ActivateTexture(Texmap* tx, Mtl* mtl, int subNo = -1);
    MtlUpdateManager* GetMtlUpdateManager() { return &mtlUpdates; }

    // The scene file last saved or loaded, as it was named; empty for a new scene.
    const std::wstring& GetCurFilePath() const { return curFilePath; }
    void SetCurFilePath(std::wstring path) { curFilePath = std::move(path); }

    // The main window handle, for dialogs' owners (none in the command line).
    void* GetMAXHWnd() const { return mainWindow; }
    void SetMAXHWnd(void* window) { mainWindow = window; }

private:
    Scene scene;
    TimeValue currentTime = 0;
    TimeValue rangeStart = 0;
    TimeValue rangeEnd = 100 * 160;
    int redraws = 0;
    int completeRedraws = 0;
    std::function<void(bool)> redrawHandler;
    bool quietMode = false;
    int taskMode = TASK_MODE_CREATE;
    RendParams renderSettings;
    void* mainWindow = nullptr;
    MtlUpdateManager mtlUpdates;
    std::wstring curFilePath;
};

Interface* GetCOREInterface();
