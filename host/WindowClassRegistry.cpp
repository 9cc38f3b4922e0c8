/*
 * Keeps control factories by class name in a map that each function locks before touching.
 */
#include "host/WindowClassRegistry.h"

#include <map>
#include <mutex>

namespace {
std::mutex mutex;
// A local static, so that a registration made during static initialisation finds the map already
// built.
std::map<std::wstring, ControlFactory>& Classes() {
    static std::map<std::wstring, ControlFactory> classes;
    return classes;
}
}  // namespace

RegisterClassResult RegisterControlClass(const std::wstring& className, ControlFactory factory) {
    if (className.empty()) return RegisterClassResult::Failed;
    std::lock_guard lock(mutex);
    // emplace leaves an existing entry alone: the first factory stays until it is unregistered.
    auto [it, inserted] = Classes().emplace(className, std::move(factory));
    return inserted ? RegisterClassResult::Registered : RegisterClassResult::AlreadyExists;
}

bool UnregisterControlClass(const std::wstring& className) {
    std::lock_guard lock(mutex);
    return Classes().erase(className) > 0;
}

ControlFactory FindControlClass(const std::wstring& className) {
    std::lock_guard lock(mutex);
    auto it = Classes().find(className);
    // Returns a copy, so the caller runs the factory after the lock is released.
    return it != Classes().end() ? it->second : ControlFactory();
}
