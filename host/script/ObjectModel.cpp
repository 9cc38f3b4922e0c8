/*
 * Decides which object model the language talks to. Model() hands out the installed one, or a
 * built-in stand-alone model whose answers are mostly "no such thing", so the interpreter needs no
 * null checks. InstallModel only swaps a pointer, and the next Model() call sees the change.
 */
#include "host/script/ObjectModel.h"

#include "host/script/Interpreter.h"

namespace mxs {

namespace {

// The language alone: no scene, no names of its own, output nowhere, time 0 at 30 frames per
// second.
class LanguageOnly : public ObjectModel {
public:
    void Write(const std::wstring&) override {}
    int TicksPerFrame() override { return kTicksPerSecond / 30; }
    Ticks CurrentTime() override { return 0; }
    std::optional<Value> Global(Interpreter&, const std::wstring&, const std::wstring&) override { return std::nullopt; }
    bool SetGlobal(Interpreter&, const std::wstring&, const Value&) override { return false; }
    bool IsSettableGlobal(const std::wstring&) override { return false; }
    Value Path(Interpreter&, const std::wstring&) override { return Value::Undefined(); }
    std::optional<Value> GetProperty(Interpreter&, const Value&, const std::wstring&) override { return std::nullopt; }
    bool SetProperty(Interpreter&, const Value&, const std::wstring&, const Value&) override { return false; }
    std::vector<std::wstring> PropertyNames(Interpreter&, const Value&) override { return {}; }
    std::optional<Value> WithComponent(const Value&, const std::wstring&, const Value&) override { return std::nullopt; }
    std::optional<Value> Arithmetic(Op, const Value&, const Value&) override { return std::nullopt; }
    // Handles are equal only when they refer to the same object.
    bool Equal(const Value& a, const Value& b) override { return a.ref == b.ref; }
    bool Append(const Value&, const Value&) override { return false; }
    Value Call(Interpreter&, const Value& callee, const CallArguments&) override {
        throw RuntimeError{L"Call needs function or class, got: " + PrintForm(callee), L"Type error"};
    }
    std::wstring Describe(const Value&) override { return L"<object>"; }
    Value ClassOf(const Value&) override { return Value::TypeName(L"Value"); }
    Value SuperClassOf(const Value&) override { return Value::TypeName(L"Value"); }
    // The modes are remembered even without a scene, so a script reads back what it set.
    bool GetMode(Context::Mode mode) override { return modes[static_cast<int>(mode)]; }
    void SetMode(Context::Mode mode, bool on) override { modes[static_cast<int>(mode)] = on; }

private:
    // Indexed by the value of Context::Mode, so a mode numbered 4 or higher needs a larger array.
    // All start off.
    bool modes[4] = {};
};

// Not owned: whoever installs a model keeps it alive while scripts can run.
ObjectModel* installed = nullptr;

}  // namespace

ObjectModel& Model() {
    static LanguageOnly languageOnly;
    return installed ? *installed : languageOnly;
}

// Null brings back the stand-alone model, with whatever modes it held before.
void InstallModel(ObjectModel* model) { installed = model; }

}  // namespace mxs
