#pragma once
// A file read and written through a mapped window of one allocation granule that slides over it.
// A write that reaches the end of the file grows it one granule beyond the write; the destructor
// cuts the file back to the end of the furthest byte written. The first failure is kept in Error()
// and turns every later read and write into a no-op returning 0. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileMapping.h"

namespace korvane {

class MemMappedFile {
public:
    static constexpr int32_t kErrorNone = 0;
    static constexpr int32_t kErrorOpen = 1;     // the file could not be opened
    static constexpr int32_t kErrorEmpty = 2;    // the file is empty
    static constexpr int32_t kErrorMapping = 3;  // the mapping could not be created
    static constexpr int32_t kErrorView = 4;     // the view could not be mapped
    static constexpr int32_t kErrorSeekFromEnd =
        5;  // a seek from the end with a non-negative offset
    static constexpr int32_t kErrorFilePointer = 8;  // the file pointer could not be moved
    static constexpr int32_t kErrorEndOfFile = 9;    // the end of file could not be set

    enum class OpenMode : int { ReadOnly = 0, ReadWrite = 1 };
    enum class SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

    MemMappedFile();
    virtual ~MemMappedFile();
    MemMappedFile(const MemMappedFile&) = delete;
    MemMappedFile& operator=(const MemMappedFile&) = delete;

    // Opens an existing, non-empty file (shared for reading) and maps its first window. Once per
    // object.
    bool Open(std::wstring_view path, OpenMode mode);

    // Copies at most n bytes from the position, never past the end of the file; returns the count.
    size_t Read(void* buffer, size_t n);
    // Writes n bytes at the position, growing the file as needed; returns n (0 after a failure).
    size_t Write(const void* buffer, size_t n);
    // Moves the position; false (position moved all the same) when the target is outside the file.
    bool Seek(int64_t offset, SeekOrigin origin);
    // Gives the file newSize bytes and maps the current window again.
    bool Resize(int64_t newSize);

    // Typed reads; when nothing can be read they give 0, -1, 0.0 and an empty string.
    uint8_t ReadByte();
    int32_t ReadInt();
    float ReadFloat();
    // An int32 count of UTF-16 code units, then the units.
    std::wstring ReadString();

    // Typed writes; each returns the bytes written.
    size_t WriteByte(uint8_t value);
    size_t WriteInt(int32_t value);
    size_t WriteFloat(float value);
    // The code units alone, without count or terminator: the caller writes units.size() before
    // them.
    size_t WriteString(std::u16string_view units);

    int32_t Error() const { return error_; }
    int64_t FileSize() const { return fileSize_; }
    int64_t Position() const { return position_; }
    int64_t ViewOffset() const { return viewOffset_; }
    uint32_t ViewSize() const { return view_.Size(); }

private:
    bool InWindow(int64_t offset) const;
    bool MapWindow(int64_t offset);
    size_t Transfer(std::byte* bytes, size_t count, bool toFile);

    int64_t fileSize_ = 0;
    uint32_t granularity_;
    platform::File file_;
    platform::FileMapping mapping_;
    platform::MappedView view_;  // declared after the mapping: unmapped first
    int64_t viewOffset_ = 0;
    int64_t position_ = 0;
    platform::PageProtection protection_ = platform::PageProtection::ReadOnly;
    platform::ViewAccess viewAccess_ = platform::ViewAccess::Read;
    bool grown_ = false;
    uint32_t growthStep_;
    int64_t writtenEnd_ = 0;  // end of the furthest byte written, or the file's size when opened
    int32_t error_ = kErrorNone;
};

}  // namespace korvane
