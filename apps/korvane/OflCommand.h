#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane ofl FILE... -o LIST.ofl`: an object file list of the files in natural order (wave2
// before wave10), each line with the same --turns and --scale. The list replaces LIST in one step.
void AddOflCommand(CLI::App& app, const GlobalOptions& globals);
