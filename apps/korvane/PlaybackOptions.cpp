/*
 * Turns command-line text into the object's parameters and into frame ranges. AddTo binds the
 * options to the struct's members; after parsing, ApplyBeforeLink must run before the file is
 * linked and ApplyTo after it. An option that was not given leaves its parameter alone, which is
 * why most members are optional. Frame numbers from --graph and --frames are both held to
 * MaxSceneFrame, so that their times fit a TimeValue.
 */
#include "PlaybackOptions.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "KorvaneLink.h"
#include "host/Time.h"

namespace {

// The numbers are the values stored in kParamPlaybackType. The names must match the IsMember list
// in AddTo, because ApplyTo looks them up with at(), which throws for an unknown one.
const std::map<std::string, int> kTypes = {
    {"original", 0}, {"custom-start", 1}, {"custom-range", 2}, {"graph", 3}};
const std::map<std::string, int> kOutOfRange = {{"loop", 0}, {"pingpong", 1}, {"hold", 2}, {"blank", 3}};

// The number must fill the whole text: "12x" stops early and is refused. from_chars also reads
// "inf" and "nan", hence the finite test.
bool ParseNumber(std::string_view text, float& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// "0:0,24:48" -> keys of playbackFrame at scene frames.
std::optional<std::map<TimeValue, float>> ParseGraph(const std::string& text) {
    std::map<TimeValue, float> keys;
    size_t pos = 0;
    // With <=, a trailing comma still yields one more, empty item, which has no colon and fails.
    // "0:0," has size 4 and pos is 4 after the first item; "0:0" leaves pos at 4 with size 3 and
    // ends. Empty text is refused the same way.
    while (pos <= text.size()) {
        const size_t comma = std::min(text.find(',', pos), text.size());
        const std::string_view item(text.data() + pos, comma - pos);
        const size_t colon = item.find(':');
        float frame = 0, value = 0;
        if (colon == std::string_view::npos || !ParseNumber(item.substr(0, colon), frame) ||
            !ParseNumber(item.substr(colon + 1), value) || std::abs(frame) > float(MaxSceneFrame()))
            return std::nullopt;
        // Frames may be fractional and are rounded to the nearest tick. A later key at the same
        // tick replaces the earlier one: "0:1,0:2" keeps 2.
        keys[static_cast<TimeValue>(std::lround(frame * GetTicksPerFrame()))] = value;
        pos = comma + 1;
    }
    return keys;
}

}  // namespace

// The options write straight into this struct's members, so the struct must stay where it is until
// parsing is over.
void PlaybackOptions::AddTo(CLI::App& cmd) {
    cmd.add_option("--type", type, "Playback type")->check(CLI::IsMember({"original", "custom-start", "custom-range", "graph"}));
    cmd.add_option("--start", start, "Playback start frame (custom start and custom range)");
    cmd.add_option("--end", end, "Playback end frame (custom range)");
    cmd.add_option("--rate", rate, "Playback rate; negative plays backwards");
    cmd.add_option("--graph", graph, "Keys of the sequence frame for the graph type: F:V,F:V...");
    auto* snapFlag = cmd.add_flag("--snap", snap, "Show whole files only (the default)");
    cmd.add_flag("--blend", blend, "Blend neighbouring files of equal topology at sub-frame positions")->excludes(snapFlag);
    cmd.add_option("--out-of-range", outOfRange, "What plays outside the range")
        ->check(CLI::IsMember({"loop", "pingpong", "hold", "blank"}));
    cmd.add_option("--scale", scale, "Scale of the output mesh");
    cmd.add_flag("--single-file", singleFile, "Play the named file alone, even when it is part of a sequence");
    cmd.add_flag("--no-cache", noCache, "Import every file anew instead of keeping meshes in memory");
    AddFreeMemOption(cmd, freeMemGB);
}

void AddFreeMemOption(CLI::App& cmd, std::optional<int>& freeMemGB) {
    cmd.add_option("--free-mem", freeMemGB,
                   "GB of physical memory caching must leave free (0 to 100, default 3; 0 never "
                   "holds caching back)")
        ->check(CLI::Range(0, 100));
}

// The flags are written in one direction only; without them the parameter keeps the value it has.
void PlaybackOptions::ApplyBeforeLink(KorvaneLink& link) const {
    IParamBlock2& pb = link.Params();
    if (singleFile) pb.SetValue(kParamSingleFile, 0, 1);
    if (noCache) pb.SetValue(kParamUseCache, 0, 0);
    if (freeMemGB) pb.SetValue(kParamFreeMem, 0, *freeMemGB);
}

bool PlaybackOptions::ApplyTo(KorvaneLink& link, std::string& error) const {
    IParamBlock2& pb = link.Params();
    // Linking a file resets the playback parameters, so these come after it.
    auto setFloat = [&](ParamID id, const std::optional<float>& v, const char* name) {
        // An option that was not given counts as success, so the calls below can be chained.
        if (!v) return true;
        // The limits are those of the parameter's own definition. A parameter without a range
        // takes any finite value.
        const ParamDef* def = pb.GetDesc()->GetParamDef(id);
        // "nan" parses as a float, and no comparison with it fails.
        if (!std::isfinite(*v) || (def->range && (*v < def->range->first || *v > def->range->second))) {
            error = std::string("--") + name + " is out of range";
            return false;
        }
        pb.SetValue(id, 0, *v);
        return true;
    };
    if (type) pb.SetValue(kParamPlaybackType, 0, kTypes.at(*type));
    // The first refused value ends the chain, so error names that option. Parameters set before it
    // stay set.
    if (!setFloat(kParamPlaybackStart, start, "start") || !setFloat(kParamPlaybackEnd, end, "end") ||
        !setFloat(kParamPlaybackRate, rate, "rate") || !setFloat(kParamScale, scale, "scale"))
        return false;
    if (graph) {
        const auto keys = ParseGraph(*graph);
        if (!keys) {
            error = "--graph wants F:V pairs separated by commas, e.g. 0:0,48:24";
            return false;
        }
        pb.SetKeys(kParamPlaybackFrame, *keys);
        // Keys alone imply the graph type. An explicit --type wins, and the keys are then stored
        // without changing it.
        if (!type) pb.SetValue(kParamPlaybackType, 0, 3);
    }
    // The parser refuses --blend together with --snap, so at most one of these two lines takes
    // effect.
    if (blend) pb.SetValue(kParamPlaybackSnapFrames, 0, 0);
    if (snap) pb.SetValue(kParamPlaybackSnapFrames, 0, 1);
    if (outOfRange) pb.SetValue(kParamOutOfRangeType, 0, kOutOfRange.at(*outOfRange));
    return true;
}

// Each number must use up its piece completely, so "1..2..3" fails on "2..3". "-5..10:2" gives
// first -5, last 10 and step 2.
std::optional<FrameRange> ParseFrameRange(const std::string& text) {
    FrameRange range;
    const size_t dots = text.find("..");
    if (dots == std::string::npos) return std::nullopt;
    const size_t colon = text.find(':', dots + 2);
    const std::string_view a(text.data(), dots);
    // The length leaves out the first number and both dots. In "0..48:24" dots is 1 and colon is
    // 5, so it is 5 - 1 - 2 = 2 characters, "48".
    const std::string_view b(text.data() + dots + 2, (colon == std::string::npos ? text.size() : colon) - dots - 2);
    auto parse = [](std::string_view s, int& v) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() && !s.empty();
    };
    if (!parse(a, range.first) || !parse(b, range.last)) return std::nullopt;
    if (colon != std::string::npos && (!parse(std::string_view(text).substr(colon + 1), range.step) || range.step < 1))
        return std::nullopt;
    // With this and a step of at least 1, a returned range holds at least one frame.
    if (range.last < range.first) return std::nullopt;
    // A frame's time must be a host time; then frame + step never passes the int range either.
    const int limit = MaxSceneFrame();
    if (range.first < -limit || range.last > limit || range.step > limit) return std::nullopt;
    return range;
}

// The division rounds down, so this frame times the ticks per frame still fits a TimeValue.
int MaxSceneFrame() { return std::numeric_limits<TimeValue>::max() / GetTicksPerFrame(); }

std::string FrameRangeUsage(const std::string& text) {
    const std::string limit = std::to_string(MaxSceneFrame());
    return "--frames wants A..B or A..B:STEP with -" + limit + " <= A <= B <= " + limit + ", got '" + text + "'";
}
