/*
 * Fits paths by trial: candidate texts are built and measured until one is narrow enough.
 * Shortening tries the longest candidates first, so as much of the path as possible survives;
 * wrapping fills each line greedily, component by component.
 */
#include "ui/PathFitting.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace {

constexpr size_t kMaxPath = 259;

int Width(const QFontMetrics& metrics, const std::wstring& text) {
    return metrics.horizontalAdvance(QString::fromStdWString(text));
}

}  // namespace

bool CompactPathToWidth(std::wstring& path, int width, const QFontMetrics& metrics) {
    if (path.size() > kMaxPath) path.resize(kMaxPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    // The tail keeps the file name, or the last folder name of a path ending in a backslash.
    size_t split = path.rfind(L'\\');
    if (split == std::wstring::npos) {
        split = 0;
    } else if (split + 1 == path.size()) {
        // For "C:\Data\Run\" the last backslash is at 11 and the one before at 7, so the tail
        // becomes "\Run\".
        const size_t previous = split == 0 ? std::wstring::npos : path.rfind(L'\\', split - 1);
        split = previous == std::wstring::npos ? 0 : previous;
    }
    const std::wstring head = path.substr(0, split);
    const std::wstring tail = path.substr(split);
    // A path that fits returns false, though its slashes have already been converted.
    if (Width(metrics, path) <= width) return false;

    if (head.size() >= 3) {
        // Starts three characters short, the length of the dots: head "C:\Data" with tail "\x.obj"
        // first gives "C:\D...\x.obj". The test for 0 at the end stops the unsigned counter before
        // it wraps.
        for (size_t keep = head.size() - 3;; --keep) {
            const std::wstring candidate = head.substr(0, keep) + L"..." + tail;
            if (Width(metrics, candidate) <= width) {
                path = candidate;
                return true;
            }
            if (keep == 0) break;
        }
    }
    // Drops the tail's first character, normally the backslash, since the dots now take its place.
    const std::wstring rest = tail.empty() ? tail : tail.substr(1);
    for (size_t keep = rest.size();; --keep) {
        const std::wstring candidate = L"..." + rest.substr(rest.size() - keep);
        if (Width(metrics, candidate) <= width) {
            path = candidate;
            return true;
        }
        if (keep == 0) break;
    }
    path = L"!";
    return false;
}

std::wstring WrapPathAtSeparators(const std::wstring& path, int width, const QFontMetrics& metrics) {
    const int separator = Width(metrics, L"\\");
    std::wstring result, line;
    bool first = true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring component = path.substr(start, end - start);
        start = end + 1;
        // Doubled, leading and trailing separators yield empty components, which are left out.
        if (component.empty()) continue;
        // With a limit of 288 and a separator of 4, a line of 200 still takes a component of 80
        // (284) but not one of 85 (289).
        if (line.empty() || Width(metrics, line) + Width(metrics, component) + separator <= width) {
            // A first component too wide for any line still starts the first line.
            if (!first) line += L'\\';
            line += component;
        } else {
            result += line + L"\\\n";
            line = component;
        }
        first = false;
    }
    return result + line;
}
