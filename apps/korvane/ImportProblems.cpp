/*
 * Prints what the state kept of each file's last import and remembers which files failed. Two sets
 * of file indices hold this: one stops a file's lines from being repeated, the other counts each
 * failed file once.
 */
#include "ImportProblems.h"

#include <algorithm>
#include <cstdio>

#include "KorvaneLink.h"

using korvane::SequencePosition;

bool ImportProblems::Check(int32_t index) {
    if (index < 0 || index >= state.FileCount()) return false;
    const ImportReport report = state.LastImport(index);
    const bool said = !report.error.empty() || !report.warnings.empty();
    if (said && printed.insert(index).second) {
        const std::string file = DisplayPath(state.FilePath(index));
        if (!report.error.empty())
            std::fprintf(stderr, "korvane: %s: %s\n", file.c_str(), Utf8(report.error).c_str());
        // At the last line find gives npos, which min turns into the length. "a\nb" yields 0 to 1,
        // then 2 to 3; start becomes 4 and the loop ends.
        for (size_t start = 0; start < report.warnings.size();) {
            const size_t end = std::min(report.warnings.find(L'\n', start), report.warnings.size());
            std::fprintf(stderr, "korvane: %s: warning: %s\n", file.c_str(),
                         Utf8(report.warnings.substr(start, end - start)).c_str());
            start = end + 1;
        }
    }
    if (report.error.empty()) return false;
    failed.insert(index);
    return true;
}

bool ImportProblems::Check(const SequencePosition& p) {
    const bool a = Check(p.indexA);
    // Kept apart from the first check so that B is still reported when A failed.
    const bool b = p.fraction > 0.0f && p.indexB != p.indexA && Check(p.indexB);
    return a || b;
}

std::string ImportProblems::FailedText() const {
    return std::to_string(failed.size()) + " file" + (failed.size() == 1 ? "" : "s") +
           " failed to import";
}

void AddKeepGoingOption(CLI::App& cmd, bool& keepGoing) {
    cmd.add_flag(
        "--keep-going", keepGoing,
        "When a file fails to import: name it and go on with the rest (the exit code is still 1)");
}
