#pragma once
// The log of the plug-in's operations (cache files, caching, watching, importing) in the script
// listener: one process-wide logger whose lines are written only up to the level the user sets (0 at
// start: nothing). Any thread.
#include <atomic>
#include <cstdint>

#include "platform/CriticalSection.h"

class INode;

namespace korvane {

class IVerbose {
public:
    virtual void SetLevel(int32_t level) = 0;
    // One line: "<node name>: ", three spaces per indent, the printf-style message, a line end.
    virtual void Print(int32_t level, int32_t indent, INode* node, const wchar_t* format, ...) = 0;
    virtual ~IVerbose() = default;
};

class TheVerbose : public IVerbose {
public:
    // Longest line written, line end included; longer ones are cut and keep their line end.
    static constexpr int kMaxLine = 512;

    void SetLevel(int32_t newLevel) override { level = newLevel; }
    void Print(int32_t messageLevel, int32_t indent, INode* node, const wchar_t* format, ...) override;
    int32_t Level() const { return level; }

private:
    std::atomic<int32_t> level{0};
    wchar_t line[kMaxLine + 1] = {};
    platform::CriticalSection lock;
};

TheVerbose& GetVerbose();

}  // namespace korvane
