#pragma once
// The host's script entry for plug-ins: a text run by the program's script engine, with its
// output and errors in the listener. Each host program installs its engine; without one nothing runs.
#include <functional>
#include <string>

struct FPValue;

// Runs script; false when it failed or no engine is installed. quietErrors keeps errors out of
// the listener; logQuietErrors then writes them to the host's log (stderr) instead. result, when
// given, receives the value of the last expression.
bool ExecuteMAXScriptScript(const wchar_t* script, bool quietErrors = false, FPValue* result = nullptr,
                            bool logQuietErrors = true);

// The engine: runs text, reports errors to the listener unless quiet; returns success. error
// receives the error text when there was one.
using ScriptEngine = std::function<bool(const std::wstring& text, bool quietErrors, FPValue* result,
                                        std::wstring* error)>;
void SetScriptEngine(ScriptEngine engine);
