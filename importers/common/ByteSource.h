#pragma once
// Bytes read by offset, in pieces, from any thread: a file on disk (FileSource) or text in memory
// (TextSource, for parsers run on buffers such as the fuzzers'). A parser that reads through it
// holds only the pieces it works on, never the whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace importers {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies [offset, offset + size) into buffer; false when they cannot be read (Problem() says why).
    virtual bool ReadAt(uint64_t offset, size_t size, char* buffer) const = 0;
    // Why a read failed or the bytes read are not one state of the source; empty when they are.
    virtual std::string Problem() const = 0;
};

class TextSource final : public ByteSource {
public:
    explicit TextSource(std::string_view text) : text(text) {}
    uint64_t Size() const override { return text.size(); }
    bool ReadAt(uint64_t offset, size_t size, char* buffer) const override {
        if (offset > text.size() || size > text.size() - offset) return false;
        text.copy(buffer, size, offset);
        return true;
    }
    std::string Problem() const override { return {}; }

private:
    std::string_view text;
};

}  // namespace importers
