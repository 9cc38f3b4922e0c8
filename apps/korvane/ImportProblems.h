#pragma once
// The import failures and warnings of the files a command used, as the object kept them: one
// "korvane: FILE: REASON" line on stderr per failed file and "korvane: FILE: warning: TEXT" per
// warning, each file at most once per run.
#include <CLI/CLI.hpp>

#include <set>
#include <string>

#include "api/KorvaneState.h"

class ImportProblems {
public:
    explicit ImportProblems(IKorvaneState& state) : state(state) {}

    // The file at index: prints what it has not printed yet; true when its last import failed.
    bool Check(int32_t index);
    // The files the last evaluation at position p showed (A, and B when blended).
    bool Check(const korvane::SequencePosition& p);
    int FailedFiles() const { return static_cast<int>(failed.size()); }
    // "N file(s) failed to import".
    std::string FailedText() const;

private:
    IKorvaneState& state;
    std::set<int32_t> printed;
    std::set<int32_t> failed;
};

// "--keep-going" on a command that stops at the first file that fails to import.
void AddKeepGoingOption(CLI::App& cmd, bool& keepGoing);
