#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane plugins`: what the plug-in folder holds and what each file offers.
void AddPluginsCommand(CLI::App& app, const GlobalOptions& globals);
