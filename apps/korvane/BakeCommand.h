#pragma once
#include <CLI/CLI.hpp>

struct GlobalOptions;

// `korvane bake NAME --frames A..B[:STEP] --out PATTERN`: the object's output mesh at each frame, as files.
void AddBakeCommand(CLI::App& app, const GlobalOptions& globals);

// PATTERN with the last run of '#' of its file name replaced by the zero-padded frame
// ("out/f####.ply", 7 -> out/f0007.ply); a '#' of a folder stays.
std::string FramePath(const std::string& pattern, int frame);
