/*
 * Gathers input lines in pending until the interpreter finds the text complete or Flush forces it,
 * then empties the buffer and runs the text.
 */
#include "host/script/Listener.h"

namespace mxs {

bool Listener::Feed(const std::wstring& line) {
    pending += line;
    pending += L'\n';
    if (!Interpreter::IsComplete(pending)) return false;
    RunPending();
    return true;
}

void Listener::Flush() {
    if (Pending()) RunPending();
}

void Listener::RunPending() {
    const std::wstring text = std::move(pending);
    pending.clear();
    if (!interpreter.Run(text, {true, false}).ok) hadError = true;
}

}  // namespace mxs
