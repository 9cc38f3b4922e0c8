#pragma once
#include <CLI/CLI.hpp>

#include <string>

// `korvane script FILE.ms`: runs a script file, exit code 1 after an error.
// `korvane listener`: the interactive listener on stdin, results and errors on stdout.
void AddScriptCommands(CLI::App& app, const std::string& pluginDir, const bool& quiet);
