#pragma once
// The entries a pass over the blocks of a CornerSplit hands to the id ranges: block j's task
// updates the ids of range j itself (meshes mostly number their normals along their faces, so that
// is most of them) and hands each other range the entries for its ids; range q's task then reads
// those block by block. (Locked instructions on ids met in no order cost more than the pass
// itself.)
#include <cstddef>
#include <vector>

#include "mesh/CornerSplit.h"

namespace korvane {

// Entries for ids of other ranges: Add only from block j's task, ForEach only from range q's.
template <class Entry>
class HandOff {
public:
    explicit HandOff(const CornerSplit& split)
        : split(split), lists(size_t(split.Blocks()) * size_t(split.Blocks())) {}

    void Add(int block, int id, const Entry& entry) { List(block, split.RangeOf(id)).push_back(entry); }

    // fn(entry) for range q's entries, block by block, each block's in the order added.
    template <class Fn>
    void ForEach(int range, Fn&& fn) const {
        for (int j = 0; j < split.Blocks(); ++j)
            for (const Entry& entry : List(j, range)) fn(entry);
    }

private:
    std::vector<Entry>& List(int block, int range) {
        return lists[size_t(block) * size_t(split.Blocks()) + size_t(range)];
    }
    const std::vector<Entry>& List(int block, int range) const {
        return lists[size_t(block) * size_t(split.Blocks()) + size_t(range)];
    }

    const CornerSplit& split;
    std::vector<std::vector<Entry>> lists;
};

}  // namespace korvane
