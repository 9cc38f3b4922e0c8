#include "host/Notify.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

// A handler by what identifies it; registered in order, found in log time (every object
// registers a few, so a scene of many objects must not search a list).
struct Handler {
    NOTIFYPROC proc;
    void* param;
    auto operator<=>(const Handler& other) const {
        return std::pair(reinterpret_cast<uintptr_t>(proc), reinterpret_cast<uintptr_t>(param)) <=>
               std::pair(reinterpret_cast<uintptr_t>(other.proc), reinterpret_cast<uintptr_t>(other.param));
    }
};

struct CodeHandlers {
    std::map<Handler, uint64_t> order;     // the handler's place in registration order
    std::map<uint64_t, Handler> inOrder;
};

std::map<int, CodeHandlers>& Handlers() {
    static std::map<int, CodeHandlers> handlers;
    return handlers;
}

uint64_t nextPlace = 0;

}  // namespace

int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    if (!proc) return 0;
    CodeHandlers& handlers = Handlers()[code];
    const auto [it, added] = handlers.order.try_emplace(Handler{proc, param}, nextPlace);
    if (added) handlers.inOrder.emplace(nextPlace++, it->first);
    return 1;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    auto codeIt = Handlers().find(code);
    if (codeIt == Handlers().end()) return 0;
    CodeHandlers& handlers = codeIt->second;
    auto it = handlers.order.find(Handler{proc, param});
    if (it == handlers.order.end()) return 0;
    handlers.inOrder.erase(it->second);
    handlers.order.erase(it);
    return 1;
}

void BroadcastNotification(int code, void* callParam) {
    auto codeIt = Handlers().find(code);
    if (codeIt == Handlers().end()) return;
    // A handler may register or unregister others: call a snapshot, skipping the removed.
    std::vector<std::pair<uint64_t, Handler>> snapshot(codeIt->second.inOrder.begin(), codeIt->second.inOrder.end());
    for (const auto& [place, h] : snapshot) {
        const auto& order = Handlers()[code].order;
        auto now = order.find(h);
        if (now == order.end() || now->second != place) continue;
        NotifyInfo info{code, callParam};
        h.proc(h.param, &info);
    }
}

int NotificationHandlerCount(int code) {
    auto codeIt = Handlers().find(code);
    return codeIt == Handlers().end() ? 0 : static_cast<int>(codeIt->second.order.size());
}
