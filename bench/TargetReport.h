#pragma once
// The benchmarks' common ending: Google Benchmark's console output, each run's seconds per
// iteration kept by its name without the suffixes the options add ("Korvane", "Interpolate/4"),
// and one line per speed target with the measured ratio and whether it was met. With
// repetitions a benchmark's seconds are the median of its repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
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
            seconds[name].push_back(run.real_accumulated_time / double(run.iterations));
        }
    }
    // Seconds per iteration of a benchmark, the median of its repetitions; NaN when it did not run.
    double Seconds(const std::string& name) const {
        const auto it = seconds.find(name);
        if (it == seconds.end()) return std::nan("");
        std::vector<double> runs = it->second;
        std::sort(runs.begin(), runs.end());
        const size_t n = runs.size();
        return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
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

    std::map<std::string, std::vector<double>> seconds;  // one per repetition
};
