#pragma once
// Fitting file paths into widgets: shortening with "..." and wrapping at separators, measured
// with the given font metrics (the application font in the rollups).
#include <string>

class QFontMetrics;

// Shortens path in place to at most width pixels: the head loses its end first ("C:\Da...\x.obj"),
// then the file name its start ("...x.obj"); "!" when not even "..." fits. "/" becomes "\".
// True when the result contains "...". The path is at most 259 characters.
bool CompactPathToWidth(std::wstring& path, int width, const QFontMetrics& metrics);

// The path in lines of at most width pixels, broken after backslashes ("/" counts as one);
// every line but the last ends in a backslash. A component wider than a line stays whole.
std::wstring WrapPathAtSeparators(const std::wstring& path, int width, const QFontMetrics& metrics);
