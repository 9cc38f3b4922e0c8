#pragma once
#include <CLI/CLI.hpp>

// `korvane kvc info FILE`, `korvane kvc verify FILE`, `korvane kvc merge PARTS -o FILE`: cache
// files read by the one cache-file library, as the plug-in's load reads them.
void AddKvcCommands(CLI::App& app);
