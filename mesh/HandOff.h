#pragma once
// Passes over the face corners of a mesh that gather per normal id in parallel without atomics,
// and in face order whatever the threads' split: the faces go in blocks and the ids in ranges;
// the task of a block hands each range the entries for its ids, and the task of a range reads
// them block by block. (Locked instructions on the ids, met in no order, cost more than the
// pass itself.)
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// Blocks of faces and ranges of ids, a few per thread of the pool; results never depend on them.
class CornerSplit {
public:
    CornerSplit(int faces, int ids);
    int Blocks() const { return blocks; }
    int Ranges() const { return ranges; }
    int BlockStart(int j) const { return int(int64_t(faces) * j / blocks); }
    int RangeStart(int q) const { return int(std::min<int64_t>(ids, int64_t(q) * rangeSize)); }
    int RangeOf(int id) const { return id / rangeSize; }

private:
    int faces, ids, blocks, ranges, rangeSize;
};

// Entries for ids: Add only from block j's task, ForEach only from range q's task.
template <class Entry>
class HandOff {
public:
    explicit HandOff(const CornerSplit& split)
        : split(split), lists(size_t(split.Blocks()) * size_t(split.Ranges())) {}

    void Add(int block, int id, const Entry& entry) { List(block, split.RangeOf(id)).push_back(entry); }

    // fn(block, entry) for range q's entries, block by block, each block's in the order added.
    template <class Fn>
    void ForEach(int range, Fn&& fn) const {
        for (int j = 0; j < split.Blocks(); ++j)
            for (const Entry& entry : List(j, range)) fn(j, entry);
    }

private:
    std::vector<Entry>& List(int block, int range) {
        return lists[size_t(block) * size_t(split.Ranges()) + size_t(range)];
    }
    const std::vector<Entry>& List(int block, int range) const {
        return lists[size_t(block) * size_t(split.Ranges()) + size_t(range)];
    }

    const CornerSplit& split;
    std::vector<std::vector<Entry>> lists;
};

// The keys a block handed off lately, by slot: the corners around a vertex name one id again and
// again, and handing it off once is enough where a repeat changes nothing.
class RecentKeys {
public:
    RecentKeys() { std::fill(std::begin(keys), std::end(keys), ~uint64_t(0)); }
    // False when key is the last one recorded in its slot; records it otherwise.
    bool Fresh(uint64_t key, uint32_t slot) {
        uint64_t& recent = keys[slot % kSlots];
        if (recent == key) return false;
        recent = key;
        return true;
    }

private:
    static constexpr uint32_t kSlots = 2048;  // 16 KiB: stays in the first-level cache
    uint64_t keys[kSlots];
};
