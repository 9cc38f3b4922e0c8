// The free-memory rule that stops caching.
#include "tests/cache/CacheTestSupport.h"

namespace {

// Sets a faked amount of free memory and the object's own limit, then asks the object's rule;
// CacheTest's TearDown lifts the override again.
class MemoryRule : public CacheTest {};

TEST_F(MemoryRule, FreeMemoryInWholeGiB) {
    Korvane& k = ListObject(2);
    const struct {
        // Counted in bytes, freeMem in GiB: 3 << 30 exactly meets a limit of 3 and is allowed.
        uint64_t available;
        int freeMem;
        bool allowed;
    } rows[] = {
        {5ull << 29, 3, false},  // 2.5 GiB
        {3ull << 30, 3, true},
        {0, 0, true},
        {1ull << 20, 0, true},
        {16ull << 30, 1000, false},
    };
    for (const auto& row : rows) {
        platform::SetMemoryStatusOverride(platform::MemoryStatus{row.available, 16ull << 30});
        k.pblock2->SetValue(kParamFreeMem, 0, row.freeMem);
        EXPECT_EQ(Access::MemoryAllowsCaching(k), row.allowed) << row.available << " " << row.freeMem;
    }
}

}  // namespace
