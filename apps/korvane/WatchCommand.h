#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane watch NAME`: links with monitoring on and prints a line at every reload.
void AddWatchCommand(CLI::App& app, const GlobalOptions& globals);
