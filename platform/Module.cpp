#include "platform/Module.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

Module::~Module() {
    if (handle_) dlclose(handle_);
}

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        if (handle_) dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

Module Module::Load(const std::string& path) {
    Module module;
    module.path_ = path;
    // RTLD_LOCAL: each plug-in keeps its own symbols; they share only the SDK libraries.
    // RTLD_NODELETE: a plug-in stays mapped until the process ends, as hosts keep their plug-ins;
    // the thread pools it starts (TBB's workers) would otherwise outlive their code.
    module.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module.handle_) {
        const char* error = dlerror();
        module.error_ = error ? error : "unknown error";
    }
    return module;
}

void* Module::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform
