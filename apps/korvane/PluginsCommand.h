#pragma once
#include <CLI/CLI.hpp>

// `korvane plugins`: what the plug-in folder holds and what each file offers.
void AddPluginsCommand(CLI::App& app, const std::string& pluginDir, const bool& quiet);
