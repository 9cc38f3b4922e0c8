#pragma once
// What the object's progress dialog is shown for.
#include <cstdint>

namespace korvane {

enum class ProgressMode : int32_t {
    Import,        // "Loading file..."
    Reload,        // "Update from File..."
    Caching,       // "Caching Mesh Sequence... "
    LoadingCache,  // "Loading Cache..."
    SavingCache,   // "Saving Cache..."
};

// The cache operations: they count entries and run their work on a thread of their own.
constexpr bool IsCacheOperation(ProgressMode mode) {
    return mode == ProgressMode::Caching || mode == ProgressMode::LoadingCache || mode == ProgressMode::SavingCache;
}

}  // namespace korvane
