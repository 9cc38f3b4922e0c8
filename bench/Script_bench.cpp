// The script language's loop speed: 10^6 iterations of integer arithmetic and an array append,
// run by the interpreter, against the same loop in C++. The target is the script loop's time on
// one core; the ratio to C++ is stated beside it.
#include <memory>
#include <string>
#include <vector>

#include "TargetReport.h"
#include "host/Services.h"
#include "host/script/Interpreter.h"
#include "host/script/scene/SceneBinding.h"

namespace {

constexpr int kIterations = 1000000;

const wchar_t* const kLoop =
    L"a = #()\n"
    L"x = 0\n"
    L"for i = 1 to 1000000 do (x = (x + i * 3) / 2; append a i)\n"
    L"a.count + x";

class NullListener : public IListenerStream {
public:
    void Write(const std::wstring&) override {}
};

void ScriptLoop(benchmark::State& state) {
    for (auto _ : state) {
        mxs::Interpreter interpreter;
        const mxs::Interpreter::Outcome outcome = interpreter.Run(kLoop);
        if (!outcome.ok || outcome.last.i != kIterations + 2999997) state.SkipWithError("the script loop failed");
        benchmark::DoNotOptimize(outcome.last.i);
    }
}

void CppLoop(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> a;
        int x = 0;
        for (int i = 1; i <= kIterations; ++i) {
            x = (x + i * 3) / 2;
            a.push_back(i);
            benchmark::DoNotOptimize(x);
        }
        benchmark::DoNotOptimize(a.data());
        if (static_cast<int>(a.size()) + x != kIterations + 2999997) state.SkipWithError("the C++ loop failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    GetHostServices().SetListener(std::make_unique<NullListener>());
    mxs::InstallSceneBinding();
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ScriptLoop", ScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
    benchmark::RegisterBenchmark("CppLoop", CppLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratio: script loop / the same loop in C++: %.0fx\n",
                reporter.Seconds("ScriptLoop") / reporter.Seconds("CppLoop"));
    reporter.NanosecondsAtMost("Script loop, 10^6 iterations with arithmetic and append, one core", "ScriptLoop", 1e9);
    benchmark::Shutdown();
    return 0;
}
