// The script language against CPython on the same work, in the same process tree: each case runs
// in this process's interpreter and, as the same program in Python, in a python3 child on one
// processor that times its own runs (its start-up is not counted); each side gives the median of
// five runs. The target of each case: at most CPython's time. The Python side is written as a Python user would write it at the top
// level of a file, as the script side is.
#include <cstdio>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "TargetReport.h"
#include "host/Services.h"
#include "host/script/Interpreter.h"
#include "host/script/scene/SceneBinding.h"

namespace {

struct Case {
    const char* name;
    const wchar_t* script;
    const char* python;
    const char* what;
};

const Case kCases[] = {
    {"LoopAppend",
     L"a = #()\nx = 0\nfor i = 1 to 1000000 do (x = (x + i * 3) / 2; append a i)\na.count + x",
     "a = []\nx = 0\nfor i in range(1, 1000001):\n    x = (x + i * 3) // 2\n    a.append(i)\n",
     "loop of 10^6 with arithmetic and append"},
    {"StringPlus", L"s = \"\"\nfor i = 1 to 100000 do s = s + \"x\"\ns.count",
     "s = ''\nfor i in range(100000):\n    s = s + 'x'\n", "string built by s = s + \"x\", 10^5"},
    {"StringPlusEquals", L"s = \"\"\nfor i = 1 to 100000 do s += \"x\"\ns.count",
     "s = ''\nfor i in range(100000):\n    s += 'x'\n", "string built by s += \"x\", 10^5"},
    {"Fib27", L"fn fib n = if n < 2 then n else fib (n - 1) + fib (n - 2)\nfib 27",
     "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\nfib(27)\n", "recursive fib 27"},
    {"Sort", L"a = for i = 1 to 100000 collect mod (i * 7919) 100003\nsort a\na.count",
     "a = [float((i * 7919) % 100003) for i in range(1, 100001)]\na.sort()\n", "sort of 10^5 numbers"},
    {"QSort",
     L"a = for i = 1 to 100000 collect mod (i * 7919) 100003\n"
     L"fn order x y = if x < y then -1 else if x > y then 1 else 0\nqsort a order\na.count",
     "import functools\na = [float((i * 7919) % 100003) for i in range(1, 100001)]\n"
     "def order(x, y):\n    return -1 if x < y else 1 if x > y else 0\na.sort(key=functools.cmp_to_key(order))\n",
     "qsort of 10^5 numbers with a comparison function"},
    {"StructMethod",
     L"struct Counter (total = 0L, fn add k = (total += k))\nc = Counter()\nfor i = 1 to 100000 do c.add i\nc.total",
     "class Counter:\n    def __init__(self):\n        self.total = 0\n    def add(self, k):\n        self.total += k\n"
     "c = Counter()\nfor i in range(1, 100001):\n    c.add(i)\n",
     "struct method call in a loop, 10^5"},
};

class NullListener : public IListenerStream {
public:
    void Write(const std::wstring&) override {}
};

void Script(benchmark::State& state, const Case* c) {
    for (auto _ : state) {
        mxs::Interpreter interpreter;
        const mxs::Interpreter::Outcome outcome = interpreter.Run(c->script, {false, true});
        if (!outcome.ok) {
            state.SkipWithError(("the script failed: " + std::string(outcome.error.begin(), outcome.error.end())).c_str());
            break;
        }
    }
}

// The Python child runs the program five times, each in fresh globals, and prints the median run,
// as the script side reports the median of its five repetitions. Each side's run includes freeing
// what it made: the script side's interpreter ends with its run, the Python side clears its globals.
void Python(benchmark::State& state, const Case* c) {
    const std::string harness = std::string("import time\nsource = ") + "'''" + c->python + "'''" +
                                "\ncode = compile(source, 'case', 'exec')\ntimes = []\n"
                                "for _ in range(5):\n    g = {}\n    t = time.perf_counter()\n    exec(code, g)\n"
                                "    g.clear()\n    times.append(time.perf_counter() - t)\nprint(sorted(times)[2])\n";
    for (auto _ : state) {
        const ChildRun run = RunOnProcessors({"/usr/bin/python3", "-c", harness}, 1, 600);
        if (run.status != 0) {
            state.SkipWithError("python3 failed");
            break;
        }
        state.SetIterationTime(std::stod(run.output));
    }
}

}  // namespace

int main(int argc, char** argv) {
    GetHostServices().SetListener(std::make_unique<NullListener>());
    mxs::InstallSceneBinding();
    benchmark::Initialize(&argc, argv);
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("Script/") + c.name).c_str(), Script, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3)
            ->Repetitions(5);
        benchmark::RegisterBenchmark((std::string("Python/") + c.name).c_str(), Python, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Case& c : kCases)
        reporter.AtMost(std::string(c.what) + ": script / CPython", std::string("Script/") + c.name,
                        std::string("Python/") + c.name, 1.0);
    benchmark::Shutdown();
    return 0;
}
