#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane info NAME`: how a name resolves, its files, their importers; --meshes imports each.
void AddInfoCommand(CLI::App& app, const GlobalOptions& globals);
