#pragma once
// The structure of a .kvc cache file without decoding a mesh: the bytes that describe the
// sequence (base path and entries) and each mesh record's bytes by sequence index. Every count
// is checked against the bytes that follow, so a damaged file is refused with the place where
// its structure breaks. The views point into the caller's bytes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct KvcLayout {
    std::string_view sequence;  // base path, entry count and entries
    int32_t entryCount = 0;
    std::map<int32_t, std::string_view> records;  // ascending index, one whole record each
};

// None, with the reason in error, unless bytes are one sound cache file of versions 0 to 2.
std::optional<KvcLayout> ParseKvcLayout(std::string_view bytes, std::string& error);

// The items around the sequence bytes and the records in a file the plug-in writes.
inline constexpr std::string_view kKvcMagic = "KVCACHE";
constexpr int32_t kKvcVersion = 2, kKvcCacheChunk = 255, kKvcEndOfChunk = 0x770000FF,
                  kKvcEndOfFile = 0x77777777;
