#pragma once
#include <CLI/CLI.hpp>

#include "GlobalOptions.h"

// `korvane script FILE.ms`: runs a script file, exit code 1 after an error.
// `korvane listener`: the interactive listener on stdin, results and errors on stdout.
// --verbose sets the plug-in's log level before the script runs.
void AddScriptCommands(CLI::App& app, const GlobalOptions& globals);
