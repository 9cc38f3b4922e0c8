#pragma once
// Test helpers: a temporary folder removed afterwards, shell-link file bytes, a comma-decimal
// locale.
#include <stdlib.h>

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Text.h"
#include "tests/support/ScratchFolder.h"

class TempFolder {
public:
    // The folder, no trailing separator.
    std::string Path() const { return root_.string(); }
    std::wstring WidePath() const { return platform::Utf8ToWide(Path()); }
    std::wstring Wide(const std::string& relative) const {
        return platform::Utf8ToWide(Path() + "/" + relative);
    }

    // Writes a file below the folder, creating the folders on the way.
    void Write(const std::string& relative, const std::string& bytes = "x") const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
    }

private:
    ScratchFolder scratch_;
    std::filesystem::path root_ = scratch_.Path();
};

// What a made shell link leaves out; by default it has a target ID list, a local target and the
// Unicode local path beside the ANSI one.
enum ShellLinkShape : unsigned {
    kFullLink = 0,
    kNoIdList = 1,
    kAnsiOnly = 2,
    kNetworkOnly = 4,  // no local target, only a network share
};

// A shell-link file whose link info names base followed by suffix as its local target.
inline std::string MakeShellLink(const std::wstring& base, unsigned shape = kFullLink,
                                 const std::wstring& suffix = L"") {
    const bool idList = !(shape & kNoIdList);
    const bool withUnicode = !(shape & kAnsiOnly);
    const bool localPath = !(shape & kNetworkOnly);
    auto u16 = [](std::string& out, uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& out, uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    auto ansi = [](const std::wstring& text) {
        std::string out;
        for (wchar_t c : text) out += static_cast<char>(c <= 0xFF ? c : '?');
        return out + '\0';
    };
    auto unicode = [&](const std::wstring& text) {
        std::string out;
        for (char16_t c : platform::WideToUtf16(text)) u16(out, c);
        u16(out, 0);
        return out;
    };

    std::string link;
    u32(link, 0x4C);
    link += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    u32(link, 0x2 | 0x80 | (idList ? 0x1 : 0));  // HasLinkInfo, IsUnicode, HasLinkTargetIDList
    link += std::string(76 - link.size(), '\0');
    if (idList) {
        u16(link, 8);  // list size
        u16(link, 6);  // one item of six bytes
        link += std::string("\x1F\x50\x00\x00", 4);
        u16(link, 0);  // terminator
    }

    const uint32_t headerSize = withUnicode ? 0x24 : 0x1C;
    std::string volume;
    u32(volume, 0x11);  // size, drive type, serial, label offset, empty label
    u32(volume, 3);
    u32(volume, 0x1234);
    u32(volume, 0x10);
    volume += '\0';
    const std::string basePath = ansi(base);
    const std::string suffixA = ansi(suffix);
    const std::string basePathU = unicode(base);
    const std::string suffixU = unicode(suffix);
    const uint32_t volumeAt = headerSize;
    const uint32_t baseAt = volumeAt + static_cast<uint32_t>(volume.size());
    const uint32_t suffixAt = baseAt + static_cast<uint32_t>(basePath.size());
    const uint32_t baseUAt = suffixAt + static_cast<uint32_t>(suffixA.size());
    const uint32_t suffixUAt = baseUAt + static_cast<uint32_t>(basePathU.size());
    std::string body = volume + basePath + suffixA;
    if (withUnicode) body += basePathU + suffixU;

    std::string info;
    u32(info, headerSize + static_cast<uint32_t>(body.size()));
    u32(info, headerSize);
    u32(info, localPath ? 0x1 : 0x2);
    u32(info, localPath ? volumeAt : 0);
    u32(info, localPath ? baseAt : 0);
    u32(info, localPath ? 0 : volumeAt);
    u32(info, suffixAt);
    if (withUnicode) {
        u32(info, localPath ? baseUAt : 0);
        u32(info, suffixUAt);
    }
    link += info + body;
    u32(link, 0);  // terminal extra-data block
    return link;
}

// Sets a locale whose decimal separator is a comma, when one is installed, for one scope.
class CommaLocale {
public:
    CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_ALL, name)) {
                set_ = *std::localeconv()->decimal_point == ',';
                if (set_) return;
            }
        std::setlocale(LC_ALL, previous_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool IsSet() const { return set_; }

private:
    std::string previous_;
    bool set_ = false;
};
