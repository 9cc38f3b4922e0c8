#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane cache NAME -o FILE.kvc`, `korvane kvc info FILE`, `korvane kvc verify FILE`.
void AddCacheCommands(CLI::App& app, const GlobalOptions& globals);
