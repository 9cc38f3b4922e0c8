/*
 * Writes and reads nested, length-prefixed chunks, and text on top of them. Saving reserves a
 * header in BeginChunk and fills in the length in EndChunk, so the two must pair. Loading keeps
 * one position and a stack of chunk ends, which bounds each read by the innermost chunk; every
 * successful OpenChunk needs its CloseChunk before the next sibling can be entered. Post-load
 * callbacks gather during reading and wait for RunPostLoadCallbacks.
 */
#include "host/SaveLoad.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Text.h"

namespace {
// Six bytes, summed field by field because a struct of the two would normally be padded to eight.
constexpr size_t kHeaderSize = sizeof(USHORT) + sizeof(ULONG);
}

// ---- ISave

void ISave::BeginChunk(USHORT id) {
    // An offset, not a pointer, since the vector may reallocate as it grows.
    open.push_back(bytes.size());
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header, &id, sizeof id);
    bytes.insert(bytes.end(), header, header + kHeaderSize);
}

void ISave::EndChunk() {
    if (open.empty()) return;
    const size_t start = open.back();
    open.pop_back();
    // With the header at offset 10 and 20 bytes in all, the length is 20 - 10 - 6 = 4, stored at
    // offset 12. Headers of nested chunks count as payload.
    const auto length = static_cast<ULONG>(bytes.size() - start - kHeaderSize);
    std::memcpy(bytes.data() + start + sizeof(USHORT), &length, sizeof length);
}

IOResult ISave::Write(const void* buf, ULONG nbytes, ULONG* nwrit) {
    if (nwrit) *nwrit = 0;
    // The outermost chunk contains all the others, so checking its length covers theirs. Outside
    // any chunk there is no limit.
    const size_t chunkStart = open.empty() ? 0 : open.front() + kHeaderSize;
    if (!open.empty() && bytes.size() - chunkStart + nbytes > std::numeric_limits<ULONG>::max()) return IO_ERROR;
    const auto* p = static_cast<const uint8_t*>(buf);
    bytes.insert(bytes.end(), p, p + nbytes);
    if (nwrit) *nwrit = nbytes;
    return IO_OK;
}

// ---- ILoad

ILoad::ILoad(std::span<const uint8_t> data_) : data(data_) {}
ILoad::~ILoad() = default;

size_t ILoad::Remaining() const { return LevelEnd() - pos; }

IOResult ILoad::OpenChunk() {
    const size_t end = LevelEnd();
    // A result other than IO_OK leaves the position and stacks untouched, so there is nothing to
    // close.
    if (pos == end) return IO_END;
    if (end - pos < kHeaderSize) return IO_ERROR;
    Open chunk{};
    std::memcpy(&chunk.id, data.data() + pos, sizeof chunk.id);
    std::memcpy(&chunk.length, data.data() + pos + sizeof chunk.id, sizeof chunk.length);
    // The check above guarantees at least a header's worth of bytes, so this subtraction cannot
    // wrap.
    if (end - pos - kHeaderSize < chunk.length) return IO_ERROR;
    pos += kHeaderSize;
    chunks.push_back(chunk);
    ends.push_back(pos + chunk.length);
    return IO_OK;
}

USHORT ILoad::CurChunkID() const { return chunks.empty() ? 0 : chunks.back().id; }
ULONG ILoad::CurChunkLength() const { return chunks.empty() ? 0 : chunks.back().length; }

IOResult ILoad::CloseChunk() {
    if (chunks.empty()) return IO_ERROR;
    pos = ends.back();
    ends.pop_back();
    chunks.pop_back();
    return IO_OK;
}

IOResult ILoad::Read(void* buf, ULONG nbytes, ULONG* nread) {
    const size_t n = std::min<size_t>(nbytes, Remaining());
    if (n > 0) std::memcpy(buf, data.data() + pos, n);
    pos += n;
    if (nread) *nread = static_cast<ULONG>(n);
    return n == nbytes ? IO_OK : IO_ERROR;
}

void ILoad::RegisterPostLoadCallback(PostLoadCallback* cb) {
    if (cb) callbacks.emplace_back(cb);
}

void ILoad::RunPostLoadCallbacks() {
    // Moved out first, so a callback that registers another does not disturb this loop; the new
    // one waits for a later run.
    auto pending = std::move(callbacks);
    callbacks.clear();
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a->Priority() < b->Priority(); });
    for (auto& cb : pending) cb->proc(this);
}

// ---- text

IOResult WriteText(ISave& save, std::wstring_view text) {
    const std::u16string units = platform::WideToUtf16(text);
    // Counts UTF-16 units, not characters: U+1F600 counts as 2.
    const auto count = static_cast<ULONG>(units.size());
    if (WriteValue(save, count) != IO_OK) return IO_ERROR;
    return save.Write(units.data(), count * sizeof(char16_t), nullptr);
}

IOResult ReadUnits(ILoad& load, ULONG count, std::wstring& text, ULONG maxUnits) {
    text.clear();
    // Dividing avoids overflow, and checking before the allocation keeps a corrupt count from
    // sizing the buffer. With 7 bytes left, at most 3 units pass.
    if (count > maxUnits || count > load.Remaining() / sizeof(char16_t)) return IO_ERROR;
    std::u16string units(count, u'\0');
    if (load.Read(units.data(), count * sizeof(char16_t), nullptr) != IO_OK) return IO_ERROR;
    text = platform::Utf16ToWide(units);
    return IO_OK;
}

IOResult ReadText(ILoad& load, std::wstring& text, ULONG maxUnits) {
    ULONG count = 0;
    text.clear();
    if (ReadValue(load, count) != IO_OK) return IO_ERROR;
    return ReadUnits(load, count, text, maxUnits);
}
