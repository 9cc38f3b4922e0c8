#pragma once
// Chunked binary I/O of scene files, as objects see it. A chunk is a 2-byte id and a 4-byte
// payload length (little-endian) followed by the payload, which may hold further chunks. ISave
// builds chunks in memory; ILoad reads them from bytes it does not own and never reads past the
// chunk it is in. Main thread only.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using USHORT = uint16_t;
using ULONG = uint32_t;

enum IOResult : int { IO_OK = 0, IO_END = 1, IO_ERROR = 2 };

static_assert(std::endian::native == std::endian::little, "scene files are little-endian; so is this build");

class ILoad;

// Work that needs the whole scene: run once after everything has been read, lowest priority first.
class PostLoadCallback {
public:
    virtual ~PostLoadCallback() = default;
    virtual void proc(ILoad* iload) = 0;
    virtual int Priority() { return 5; }
};

class ISave {
public:
    void BeginChunk(USHORT id);
    // Closes the innermost open chunk; nothing happens when none is open.
    void EndChunk();
    // nwrit (may be null) receives the bytes written: all, or none with IO_ERROR when a chunk
    // would outgrow its 4-byte length.
    IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit);
    // Everything written; complete once every chunk is closed.
    const std::vector<uint8_t>& Bytes() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    std::vector<size_t> open;  // offsets of the open chunks' headers
};

class ILoad {
public:
    explicit ILoad(std::span<const uint8_t> data);
    ~ILoad();
    ILoad(const ILoad&) = delete;
    ILoad& operator=(const ILoad&) = delete;

    // Enters the next chunk of the current level: IO_END when the level has no more, IO_ERROR
    // when a header or payload does not fit in what the level holds.
    IOResult OpenChunk();
    // Id and payload length of the innermost open chunk; 0 when none is open.
    USHORT CurChunkID() const;
    ULONG CurChunkLength() const;
    // Leaves the innermost chunk, skipping what was not read of it.
    IOResult CloseChunk();
    // Reads from the innermost chunk (or the top level). IO_ERROR when fewer bytes remain: what
    // remains is read and nread (may be null) says how much.
    IOResult Read(void* buf, ULONG nbytes, ULONG* nread);
    // Bytes left at the current level.
    size_t Remaining() const;

    // The loader owns the callback from here on.
    void RegisterPostLoadCallback(PostLoadCallback* cb);
    // Runs every registered callback in priority order (registration order among equals), then
    // deletes them. DropPostLoadCallbacks deletes them unrun (a load that failed).
    void RunPostLoadCallbacks();
    void DropPostLoadCallbacks() { callbacks.clear(); }

private:
    size_t LevelEnd() const { return ends.empty() ? data.size() : ends.back(); }

    std::span<const uint8_t> data;
    size_t pos = 0;
    struct Open {
        USHORT id;
        ULONG length;
    };
    std::vector<Open> chunks;
    std::vector<size_t> ends;
    std::vector<std::unique_ptr<PostLoadCallback>> callbacks;
};

// A plain value as its bytes.
template <typename T>
    requires std::is_trivially_copyable_v<T>
IOResult WriteValue(ISave& save, const T& value) {
    return save.Write(&value, sizeof(T), nullptr);
}
template <typename T>
    requires std::is_trivially_copyable_v<T>
IOResult ReadValue(ILoad& load, T& value) {
    return load.Read(&value, sizeof(T), nullptr);
}

// Text as a 4-byte count of UTF-16LE code units followed by the code units.
IOResult WriteText(ISave& save, std::wstring_view text);
// IO_ERROR, text empty, for a count above maxUnits or beyond what the chunk holds.
IOResult ReadText(ILoad& load, std::wstring& text, ULONG maxUnits);
// The code units alone, count given; the same checks.
IOResult ReadUnits(ILoad& load, ULONG count, std::wstring& text, ULONG maxUnits);
