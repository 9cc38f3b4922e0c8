#include "sequence/ObjectFileList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string_view>

#include "platform/NumberParse.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"
#include "sequence/PathText.h"

namespace korvane {

namespace {

// What one read of a 1023-character line buffer holds: the line end counts as a character.
constexpr size_t kLinePiece = 1022;

bool IsSupported(std::wstring_view extension, const std::vector<std::wstring>& supported) {
    if (extension.size() < 2) return false;
    for (const auto& candidate : supported)
        if (platform::EqualsNoCase(extension.substr(1), candidate)) return true;
    return false;
}

int32_t CountTurns(std::wstring_view field) {
    int32_t turns = 0;
    for (wchar_t c : field) {
        if (c == L'+') ++turns;
        if (c == L'-') --turns;
    }
    return turns;
}

// A scale is a leading unsigned number; anything else (a sign, a word) keeps 1.
float ParseScale(std::wstring field) {
    TrimSpaces(field);
    const bool number =
        !field.empty() &&
        (IsDecimalDigit(field[0]) || (field[0] == L'.' && field.size() > 1 && IsDecimalDigit(field[1])));
    if (!number) return 1.0f;
    const float scale = platform::ParseLeadingFloat(field)->value;
    return std::isfinite(scale) ? scale : 1.0f;  // "1e40" would scale every vertex to infinity
}

// An editor's UTF-8 byte-order mark before the first line is no part of its path.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? bytes.substr(kByteOrderMark.size()) : bytes;
}

// The entry of one line; false for a comment, an unsupported file or a path too long to handle.
bool ParseLine(std::wstring line, std::wstring_view listFolder,
               const std::vector<std::wstring>& supportedExtensions, SequenceEntry& entry) {
    TrimSpaces(line);
    std::wstring_view fields[3];
    std::wstring_view rest = line;
    for (int i = 0; i < 3 && !rest.empty(); ++i) {
        const size_t bar = rest.find(L'|');
        fields[i] = rest.substr(0, bar);
        rest = bar == std::wstring_view::npos ? std::wstring_view() : rest.substr(bar + 1);
    }
    std::wstring pathField(fields[0]);
    TrimSpaces(pathField);
    if (pathField.empty() || pathField[0] == L'#') return false;
    const PathParts parts = SplitPath(pathField);
    if (!IsSupported(parts.extension, supportedExtensions)) return false;

    std::optional<std::wstring> path = JoinEntry(std::wstring(listFolder) + L'\\', parts);
    if (!path) return false;

    entry.path = std::move(*path);
    entry.quarterTurns = CountTurns(fields[1]);
    entry.scale = ParseScale(std::wstring(fields[2]));
    return true;
}

// The list read as a line buffer is filled: a piece runs up to and with the line end, or until it
// is full; a NUL ends the text of its piece. Text arrives in parts of any size, so a list is read
// as a stream and only one piece is ever held.
class ListParser {
public:
    ListParser(std::wstring_view listFolder, const std::vector<std::wstring>& supportedExtensions)
        : folder(listFolder), supported(supportedExtensions) {}

    void Feed(std::wstring_view text) {
        while (!text.empty()) {
            const size_t newline = text.substr(0, kLinePiece - piece.size()).find(L'\n');
            const size_t take = newline == std::wstring_view::npos ? std::min(kLinePiece - piece.size(), text.size())
                                                                   : newline + 1;
            piece.append(text.substr(0, take));
            text.remove_prefix(take);
            if (newline != std::wstring_view::npos || piece.size() == kLinePiece) EndPiece();
        }
    }
    std::vector<SequenceEntry> Finish() {
        if (!piece.empty()) EndPiece();
        return std::move(entries);
    }

private:
    void EndPiece() {
        piece.erase(std::min(piece.find(L'\0'), piece.size()));
        SequenceEntry entry;
        if (ParseLine(piece, folder, supported, entry)) entries.push_back(std::move(entry));
        piece.clear();
    }

    std::wstring_view folder;
    const std::vector<std::wstring>& supported;
    std::wstring piece;
    std::vector<SequenceEntry> entries;
};

}  // namespace

std::vector<SequenceEntry> ParseObjectFileList(
    std::string_view bytes, std::wstring_view listFolder,
    const std::vector<std::wstring>& supportedExtensions) {
    ListParser parser(listFolder, supportedExtensions);
    parser.Feed(platform::Utf8ToWide(WithoutByteOrderMark(bytes)));
    return parser.Finish();
}

std::vector<SequenceEntry> ReadObjectFileList(
    std::wstring_view listPath, const std::vector<std::wstring>& supportedExtensions) {
    const auto onDisk = platform::ResolveFilePath(listPath);
    const int fd = onDisk ? platform::OpenRegularFile(*onDisk, O_RDONLY) : -1;
    if (fd < 0) return {};
    const std::wstring folder = SplitPath(listPath).folder;
    ListParser parser(folder, supportedExtensions);
    std::string bytes;  // read, not yet decoded: at most a character cut at the end of a block
    char block[65536];
    for (bool first = true;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(block, size_t(got));
        if (first && bytes.size() >= kByteOrderMark.size()) {
            bytes.erase(0, bytes.size() - WithoutByteOrderMark(bytes).size());
            first = false;
        }
        const size_t whole = platform::Utf8CompletePrefix(bytes);
        parser.Feed(platform::Utf8ToWide(std::string_view(bytes).substr(0, whole)));
        bytes.erase(0, whole);
    }
    ::close(fd);
    parser.Feed(platform::Utf8ToWide(bytes));
    return parser.Finish();
}

}  // namespace korvane
