#pragma once
// What the system says about a file named on the command line, for the one error line that
// names the file and the reason ("No such file or directory", "Permission denied",
// "No space left on device").
#include <string>

// Why path cannot be read; empty when it can.
std::string ReadProblem(const std::string& path);
// Why path cannot be an output's name whatever its folder: it names no file (it is empty or ends
// in '/'), a folder, a device or a FIFO is there, or the name is longer than a name may be; empty
// when none.
std::string OutputNameProblem(const std::string& path);
// Creates the folder path lies in when it is missing (as bake does for its frames); why that or
// creating a file beside path cannot be done (OutputNameProblem first); empty when it can. The
// test creates a temporary file of its own and removes it; no file that exists is touched.
std::string PrepareOutput(const std::string& path);
// Why a file of about bytes could not be written at path: PrepareOutput's reason, a file-size
// limit (ulimit -f) below them, or no space when the volume has less than spareBytes beyond them
// (the message says the spare is kept); empty when none.
std::string WriteProblem(const std::string& path, unsigned long long bytes, unsigned long long spareBytes);
