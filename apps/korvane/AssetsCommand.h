#pragma once
#include <CLI/CLI.hpp>

// `korvane assets SCENE`: the files a scene file depends on, and retargeting one of them.
void AddAssetsCommand(CLI::App& app, const std::string& pluginDir, const bool& quiet);
