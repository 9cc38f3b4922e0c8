#pragma once
// The benchmarks' common ending: Google Benchmark's console output, each run's seconds per
// iteration kept by its name without the suffixes the options add ("Korvane", "Interpolate/4"),
// and one line per speed target with the measured ratio and whether it was met.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            seconds[name] = run.real_accumulated_time / double(run.iterations);
        }
    }
    // Seconds per iteration of a benchmark, NaN when it did not run.
    double Seconds(const std::string& name) const {
        const auto it = seconds.find(name);
        return it == seconds.end() ? std::nan("") : it->second;
    }
    // numerator / denominator against a target ratio that is a limit from above (at most) or below.
    void AtMost(const std::string& target, const std::string& numerator, const std::string& denominator,
                double limit) const {
        Print(target, Seconds(numerator) / Seconds(denominator), "x", "at most", limit, true);
    }
    void AtLeast(const std::string& target, const std::string& numerator, const std::string& denominator,
                 double limit) const {
        Print(target, Seconds(numerator) / Seconds(denominator), "x", "at least", limit, false);
    }
    // A benchmark's time per iteration in nanoseconds against a limit.
    void NanosecondsAtMost(const std::string& target, const std::string& name, double limit) const {
        Print(target, Seconds(name) * 1e9, " ns", "at most", limit, true);
    }
    static void Print(const std::string& target, double value, const char* unit, const char* relation, double limit,
                      bool atMost) {
        const char* verdict = std::isnan(value) ? "not measured" : (atMost ? value <= limit : value >= limit) ? "met" : "MISSED";
        std::printf("TARGET %-56s %8.2f%s  (%s %.1f%s)  %s\n", target.c_str(), value, unit, relation, limit, unit,
                    verdict);
    }

    std::map<std::string, double> seconds;
};
