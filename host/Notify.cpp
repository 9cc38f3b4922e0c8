#include "host/Notify.h"

#include <algorithm>
#include <vector>

namespace {
struct Handler {
    NOTIFYPROC proc;
    void* param;
    int code;
    bool operator==(const Handler&) const = default;
};
std::vector<Handler>& Handlers() {
    static std::vector<Handler> handlers;
    return handlers;
}
}  // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    if (!proc) return 0;
    const Handler h{proc, param, code};
    auto& handlers = Handlers();
    if (std::find(handlers.begin(), handlers.end(), h) == handlers.end()) handlers.push_back(h);
    return 1;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    const Handler h{proc, param, code};
    const auto removed = std::erase(Handlers(), h);
    return removed ? 1 : 0;
}

void BroadcastNotification(int code, void* callParam) {
    // A handler may register or unregister others: call a snapshot, skipping the removed.
    const auto snapshot = Handlers();
    for (const Handler& h : snapshot) {
        if (h.code != code) continue;
        const auto& now = Handlers();
        if (std::find(now.begin(), now.end(), h) == now.end()) continue;
        NotifyInfo info{code, callParam};
        h.proc(h.param, &info);
    }
}

int NotificationHandlerCount(int code) {
    return static_cast<int>(std::count_if(Handlers().begin(), Handlers().end(),
                                          [code](const Handler& h) { return h.code == code; }));
}
