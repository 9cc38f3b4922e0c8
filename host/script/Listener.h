#pragma once
// The interactive listener: lines are collected until they form complete expressions (an open
// block, array or string waits for more), then run with their results echoed. An error ends only
// the input it occurred in; the listener goes on.
#include <string>

#include "host/script/Interpreter.h"

namespace mxs {

class Listener {
public:
    explicit Listener(Interpreter& interpreter) : interpreter(interpreter) {}

    // One line of input, without its line end. Returns false while more lines are needed.
    bool Feed(const std::wstring& line);
    // Runs what is pending even though it is incomplete (the input ended).
    void Flush();
    bool Pending() const { return !pending.empty(); }
    // Whether any input so far failed.
    bool HadError() const { return hadError; }

private:
    void RunPending();

    Interpreter& interpreter;
    std::wstring pending;
    bool hadError = false;
};

}  // namespace mxs
