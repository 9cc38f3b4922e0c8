#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane map NAME --frames A..B`: what plays at each scene frame.
void AddMapCommand(CLI::App& app, const GlobalOptions& globals);
