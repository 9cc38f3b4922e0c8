#pragma once
// The playback options every subcommand that evaluates an object takes, one per parameter.
#include <CLI/CLI.hpp>

#include <map>
#include <optional>
#include <string>

class KorvaneLink;

struct PlaybackOptions {
    std::optional<std::string> type;  // original | custom-start | custom-range | graph
    std::optional<float> start, end, rate, scale;
    std::optional<std::string> graph;  // F:V,F:V... keys of playbackFrame
    bool snap = false, blend = false;
    std::optional<std::string> outOfRange;  // loop | pingpong | hold | blank
    bool singleFile = false, noCache = false;
    std::optional<int> freeMemGB;

    void AddTo(CLI::App& cmd);
    // Sets the parameters that were given; false with a reason for a value out of range.
    bool ApplyTo(KorvaneLink& link, std::string& error) const;
    // Settings that must be in place before the file is linked.
    void ApplyBeforeLink(KorvaneLink& link) const;
};

// --free-mem GB: the object's "Keep GB Memory Free" for the run.
void AddFreeMemOption(CLI::App& cmd, std::optional<int>& freeMemGB);

// "A..B" or "A..B:STEP" in frames.
struct FrameRange {
    int first = 0, last = 0, step = 1;
    int Count() const { return last >= first ? (last - first) / step + 1 : 0; }
};
// Nullopt for text of another form, or frames whose times the host cannot hold.
std::optional<FrameRange> ParseFrameRange(const std::string& text);
// The last frame whose time the host holds (the first is its negative).
int MaxSceneFrame();
// The usage error for --frames text that ParseFrameRange refuses.
std::string FrameRangeUsage(const std::string& text);
