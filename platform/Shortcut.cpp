/*
 * Finds the target of a shortcut path, first by parsing the file's bytes as a shell link, then by
 * following a symbolic link. ParseShellLink walks the format front to back: fixed header, optional
 * item list, then the link info block whose offsets lead to the path strings. Sizes and offsets
 * come from the file itself, so each is checked against the bytes at hand before it is used. A
 * failed check ends the parse with nullopt.
 */
#include "platform/Shortcut.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Path.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kForceNoLinkInfo = 0x100;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kLinkInfoMinSize = 0x1C;
constexpr uint32_t kLinkInfoUnicodeHeaderSize = 0x24;
// Far more than any real link holds; a bigger file is no shortcut worth reading whole.
constexpr size_t kMaxLinkBytes = 1 << 20;

// Little-endian whatever the machine's byte order: 4C 00 00 00 gives 0x4C. Nothing is checked
// here; the caller must know that at + 4 bytes exist.
uint32_t ReadU32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

uint16_t ReadU16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A NUL-terminated byte string at offset inside block; nullopt without a terminator.
std::optional<std::wstring> AnsiStringAt(std::string_view block, size_t offset) {
    // The offset is read from the file and may point past the block.
    if (offset >= block.size()) return std::nullopt;
    const size_t end = block.find('\0', offset);
    if (end == std::string_view::npos) return std::nullopt;
    std::wstring text;
    for (size_t i = offset; i < end; ++i)
        text += static_cast<wchar_t>(static_cast<unsigned char>(block[i]));
    return text;
}

// A NUL-terminated UTF-16LE string at offset inside block; nullopt without a terminator.
std::optional<std::wstring> UnicodeStringAt(std::string_view block, size_t offset) {
    std::u16string units;
    // Both bytes of a unit must lie inside the block, so an odd last byte is ignored and the text
    // counts as unterminated.
    for (size_t i = offset; i + 1 < block.size(); i += 2) {
        const char16_t unit = ReadU16(block, i);
        if (unit == 0) return Utf16ToWide(units);
        units += unit;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> ParseShellLink(std::string_view bytes) {
    if (bytes.size() < kHeaderSize || ReadU32(bytes, 0) != kHeaderSize ||
        std::memcmp(bytes.data() + 4, kLinkClsid, sizeof(kLinkClsid)) != 0)
        return std::nullopt;
    const uint32_t flags = ReadU32(bytes, 20);
    size_t at = kHeaderSize;
    if (flags & kHasLinkTargetIdList) {
        if (bytes.size() < at + 2) return std::nullopt;
        // The list's 16-bit size does not include the size field itself. A list of 0x10 bytes
        // moves at from 0x4C to 0x5E.
        at += 2 + ReadU16(bytes, at);
    }
    if (!(flags & kHasLinkInfo) || (flags & kForceNoLinkInfo)) return std::nullopt;
    // Also catches an item list that claims to run past the end, so bytes.size() - at below cannot
    // wrap around.
    if (bytes.size() < at + kLinkInfoMinSize) return std::nullopt;
    const uint32_t infoSize = ReadU32(bytes, at);
    if (infoSize < kLinkInfoMinSize || bytes.size() - at < infoSize) return std::nullopt;
    // Offsets in the block count from its start. Cutting the view to infoSize keeps a string
    // search from running on into the data behind it.
    const std::string_view info = bytes.substr(at, infoSize);
    const uint32_t infoHeaderSize = ReadU32(info, 4);
    const uint32_t infoFlags = ReadU32(info, 8);
    if (!(infoFlags & kVolumeIdAndLocalBasePath)) return std::nullopt;

    std::optional<std::wstring> base;
    std::optional<std::wstring> suffix;
    // The Unicode offsets sit at 28 and 32, and the second ends at byte 36 (0x24), so both the
    // declared header and the block must reach that far. The ANSI offsets at 16 and 24 end at 28
    // (0x1C), which the minimum size already covers.
    if (infoHeaderSize >= kLinkInfoUnicodeHeaderSize && infoSize >= kLinkInfoUnicodeHeaderSize &&
        ReadU32(info, 28) != 0) {
        base = UnicodeStringAt(info, ReadU32(info, 28));
        const uint32_t suffixAt = ReadU32(info, 32);
        suffix = suffixAt != 0 ? UnicodeStringAt(info, suffixAt) : std::wstring();
    } else {
        base = AnsiStringAt(info, ReadU32(info, 16));
        const uint32_t suffixAt = ReadU32(info, 24);
        suffix = suffixAt != 0 ? AnsiStringAt(info, suffixAt) : std::wstring();
    }
    // A suffix offset of 0 means no suffix and gives an empty string, while a suffix without a
    // terminator fails the whole parse.
    if (!base || !suffix || base->empty()) return std::nullopt;
    return *base + *suffix;
}

std::optional<std::wstring> ResolveShortcutTarget(std::wstring_view path) {
    if (const auto bytes = ReadFileBytes(path, kMaxLinkBytes)) {
        if (auto target = ParseShellLink(*bytes)) return target;
    }
    const auto native = ResolvePath(path);
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and S_ISLNK would never hold.
    if (!native || lstat(native->c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    // With a null buffer realpath allocates the result, which must be freed here. It fails when
    // the link's target does not exist.
    char* real = realpath(native->c_str(), nullptr);
    if (!real) return std::nullopt;
    std::wstring target = Utf8ToWide(real);
    std::free(real);
    return target;
}

}  // namespace platform
