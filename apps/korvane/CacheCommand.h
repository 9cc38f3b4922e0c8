#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane cache NAME -o FILE.kvc`.
void AddCacheCommands(CLI::App& app, const GlobalOptions& globals);
