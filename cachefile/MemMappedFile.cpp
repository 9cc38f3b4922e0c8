#include "cachefile/MemMappedFile.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/Text.h"

namespace korvane {

// Typed items are copied as they lie in memory; the cache format is little-endian.
static_assert(std::endian::native == std::endian::little);

using platform::FileAccess;
using platform::FileCreation;
using platform::FileMapping;
using platform::MappedView;
using platform::PageProtection;
using platform::ViewAccess;

MemMappedFile::MemMappedFile()
    : granularity_(platform::AllocationGranularity()), growthStep_(granularity_) {}

MemMappedFile::~MemMappedFile() {
    if (grown_) Resize(writtenEnd_);
}

bool MemMappedFile::Open(std::wstring_view path, OpenMode mode) {
    assert(!file_.IsOpen());
    const bool readWrite = mode == OpenMode::ReadWrite;
    protection_ = readWrite ? PageProtection::ReadWrite : PageProtection::ReadOnly;
    viewAccess_ = readWrite ? ViewAccess::All : ViewAccess::Read;
    position_ = 0;
    viewOffset_ = 0;
    grown_ = false;
    error_ = kErrorNone;

    file_ = platform::File::Open(path, readWrite ? FileAccess::ReadWrite : FileAccess::Read,
                                 FileCreation::OpenExisting);
    const auto size = file_.IsOpen() ? file_.Size() : std::nullopt;
    if (!size) {
        file_.Close();
        error_ = kErrorOpen;
        return false;
    }
    if (*size == 0) {
        file_.Close();
        error_ = kErrorEmpty;
        return false;
    }
    fileSize_ = *size;
    writtenEnd_ = *size;
    mapping_ = FileMapping::Create(file_, protection_);
    if (!mapping_.IsValid()) {
        file_.Close();
        error_ = kErrorMapping;
        return false;
    }
    if (!MapWindow(0)) {
        mapping_.Close();
        file_.Close();
        error_ = kErrorView;
        return false;
    }
    return true;
}

bool MemMappedFile::InWindow(int64_t offset) const {
    return view_.IsMapped() && offset >= viewOffset_ && offset < viewOffset_ + view_.Size();
}

// Maps the window at offset (a multiple of the granularity): a granule, or the rest of the file.
// A window at or past the end of the file has nothing to map.
bool MemMappedFile::MapWindow(int64_t offset) {
    view_.Unmap();
    viewOffset_ = offset;
    const int64_t rest = fileSize_ - offset;
    if (rest <= 0) return true;
    view_ = MappedView::Map(mapping_, viewAccess_, offset,
                            static_cast<uint32_t>(std::min<int64_t>(rest, granularity_)));
    return view_.IsMapped();
}

// Copies count bytes between bytes and the file at the position, window by window, moving on to the
// next window as soon as one is used up. Returns the bytes copied (fewer only when a view fails).
size_t MemMappedFile::Transfer(std::byte* bytes, size_t count, bool toFile) {
    size_t done = 0;
    while (done < count) {
        if (!InWindow(position_) && !Seek(position_, SeekOrigin::Begin)) break;
        const int64_t windowEnd = viewOffset_ + view_.Size();
        const size_t chunk =
            static_cast<size_t>(std::min<int64_t>(count - done, windowEnd - position_));
        std::byte* mapped = view_.Data() + (position_ - viewOffset_);
        if (toFile) {
            std::memcpy(mapped, bytes + done, chunk);
        } else {
            std::memcpy(bytes + done, mapped, chunk);
        }
        done += chunk;
        position_ += static_cast<int64_t>(chunk);
        if (position_ == windowEnd && position_ < fileSize_) Seek(position_, SeekOrigin::Begin);
    }
    return done;
}

size_t MemMappedFile::Read(void* buffer, size_t n) {
    if (error_ != kErrorNone || n == 0) return 0;
    if (grown_) {
        // Written before by this object: drop the growth slack so that only written bytes are read.
        grown_ = false;
        if (!Resize(writtenEnd_)) return 0;
    }
    if (position_ < 0 || position_ >= fileSize_) return 0;
    const size_t count =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), fileSize_ - position_));
    return Transfer(static_cast<std::byte*>(buffer), count, false);
}

size_t MemMappedFile::Write(const void* buffer, size_t n) {
    // A read-only view would fault on the copy; such a file is never written.
    if (error_ != kErrorNone || n == 0 || position_ < 0 || viewAccess_ != ViewAccess::All) return 0;
    const int64_t end = position_ + static_cast<int64_t>(n);
    const bool fits = InWindow(position_) && end < viewOffset_ + view_.Size();
    if (!fits && end >= fileSize_) {
        if (!Resize(end + growthStep_)) return 0;
        grown_ = true;
    }
    const size_t done =
        Transfer(const_cast<std::byte*>(static_cast<const std::byte*>(buffer)), n, true);
    writtenEnd_ = std::max(writtenEnd_, position_);
    return done;
}

bool MemMappedFile::Seek(int64_t offset, SeekOrigin origin) {
    if (error_ != kErrorNone) return false;
    int64_t target = offset;
    if (origin == SeekOrigin::Current) {
        target = position_ + offset;
    } else if (origin == SeekOrigin::End) {
        if (offset >= 0) {
            error_ = kErrorSeekFromEnd;
            return false;
        }
        target = fileSize_ + offset;
    }
    position_ = target;
    if (target < 0 || target >= fileSize_) return false;
    if (!InWindow(target) && !MapWindow(target - target % granularity_)) {
        error_ = kErrorView;
        return false;
    }
    return true;
}

bool MemMappedFile::Resize(int64_t newSize) {
    if (!file_.IsOpen()) return false;
    view_.Unmap();
    mapping_.Close();
    if (!file_.SetPointer(newSize)) {
        error_ = kErrorFilePointer;
        return false;
    }
    if (!file_.SetEndOfFile()) {
        error_ = kErrorEndOfFile;
        return false;
    }
    fileSize_ = newSize;
    if (newSize == 0) return true;  // nothing to map until the file grows again
    mapping_ = FileMapping::Create(file_, protection_);
    if (!mapping_.IsValid()) {
        error_ = kErrorMapping;
        return false;
    }
    if (!MapWindow(viewOffset_)) {
        error_ = kErrorView;
        return false;
    }
    return true;
}

uint8_t MemMappedFile::ReadByte() {
    uint8_t value = 0;
    Read(&value, sizeof value);
    return value;
}

int32_t MemMappedFile::ReadInt() {
    int32_t value = -1;
    Read(&value, sizeof value);
    return value;
}

float MemMappedFile::ReadFloat() {
    float value = 0.0f;
    Read(&value, sizeof value);
    return value;
}

std::wstring MemMappedFile::ReadString() {
    const int32_t count = ReadInt();
    if (count <= 0) return {};
    // A damaged count must not allocate more than the rest of the file can fill.
    const int64_t rest = position_ >= 0 && position_ < fileSize_ ? (fileSize_ - position_) / 2 : 0;
    std::u16string units(static_cast<size_t>(std::min<int64_t>(count, rest)), u'\0');
    units.resize(Read(units.data(), units.size() * 2) / 2);
    return platform::Utf16ToWide(units);
}

size_t MemMappedFile::WriteByte(uint8_t value) {
    return Write(&value, sizeof value);
}

size_t MemMappedFile::WriteInt(int32_t value) {
    return Write(&value, sizeof value);
}

size_t MemMappedFile::WriteFloat(float value) {
    return Write(&value, sizeof value);
}

size_t MemMappedFile::WriteString(std::u16string_view units) {
    return Write(units.data(), units.size() * sizeof(char16_t));
}

}  // namespace korvane
