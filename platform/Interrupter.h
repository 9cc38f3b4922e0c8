#pragma once
// How long work reports its progress and learns that it is to stop: importing a file, caching a
// sequence, loading and saving a cache file, baking, running a script. The work calls the four
// members; each host program or caller implements the few it needs. It lives at the bottom, so
// that everything doing long work can see it, the script language too. This base does nothing and
// never interrupts: it is the interrupter of work that nobody watches.
#include <cstdint>

namespace platform {

class Interrupter {
public:
    virtual ~Interrupter() = default;
    // The work begins; name says what it is (may be null).
    virtual void Start(const wchar_t* name = nullptr) { (void)name; }
    // done of total steps are done; a moment to show it. Any thread of the work.
    virtual void Progress(int64_t done, int64_t total) { (void)done, (void)total; }
    // Asked between steps: true once the work is to stop (and from then on). May ask the user
    // first. Any thread of the work, never under a lock the asker may need.
    virtual bool WasInterrupted() { return false; }
    // The work has ended.
    virtual void End() {}
};

}  // namespace platform
