#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane preview NAME --frames A..B --out SHEET.png`: a contact sheet of shaded thumbnails.
void AddPreviewCommand(CLI::App& app, const GlobalOptions& globals);
