#pragma once
// Esc stops a script the studio runs (from the listener or --script). While the script runs,
// the evaluator's check lets the window system's events through every 50 ms, so the window
// stays drawn, and holds back every other click and key until the script ends. Main thread.
class ScriptInterrupt {
public:
    ScriptInterrupt();
    ~ScriptInterrupt();
    ScriptInterrupt(const ScriptInterrupt&) = delete;
    ScriptInterrupt& operator=(const ScriptInterrupt&) = delete;
};

// Whether a script runs now (one of the guards above exists).
bool ScriptRunning();
