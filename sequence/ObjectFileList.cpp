#include "sequence/ObjectFileList.h"

#include "platform/NumberParse.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "sequence/PathText.h"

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
    return platform::ParseLeadingFloat(field)->value;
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

}  // namespace

std::vector<SequenceEntry> ParseObjectFileList(
    std::string_view bytes, std::wstring_view listFolder,
    const std::vector<std::wstring>& supportedExtensions) {
    const std::wstring text = platform::Utf8ToWide(bytes);
    std::vector<SequenceEntry> entries;
    std::wstring piece;
    size_t pos = 0;
    while (pos < text.size()) {
        // Read as a line buffer is filled: up to and with the line end, or until it is full; a NUL
        // ends the text of its piece.
        piece.clear();
        while (pos < text.size() && piece.size() < kLinePiece) {
            piece += text[pos++];
            if (piece.back() == L'\n') break;
        }
        piece.erase(std::min(piece.find(L'\0'), piece.size()));
        SequenceEntry entry;
        if (ParseLine(piece, listFolder, supportedExtensions, entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<SequenceEntry> ReadObjectFileList(
    std::wstring_view listPath, const std::vector<std::wstring>& supportedExtensions) {
    const auto bytes = platform::ReadFileBytes(listPath);
    if (!bytes) return {};
    return ParseObjectFileList(*bytes, SplitPath(listPath).folder, supportedExtensions);
}
