#pragma once
// Scene time in ticks: 4800 per second, 160 per frame at the default 30 frames per second.
#include <algorithm>
#include <climits>

using TimeValue = int;

constexpr TimeValue TIME_TICKSPERSEC = 4800;
constexpr TimeValue TIME_PosInfinity = INT_MAX;
constexpr TimeValue TIME_NegInfinity = INT_MIN;

// Ticks per frame of the current scene (160 unless a scene sets another frame rate).
int GetTicksPerFrame();
void SetFrameRate(int framesPerSecond);
int GetFrameRate();

class Interval {
public:
    constexpr Interval() : start_(TIME_NegInfinity + 1), end_(TIME_NegInfinity + 1) {}  // NEVER
    constexpr Interval(TimeValue s, TimeValue e) : start_(s), end_(e) {}

    constexpr TimeValue Start() const { return start_; }
    constexpr TimeValue End() const { return end_; }
    constexpr bool Empty() const { return start_ == TIME_NegInfinity + 1 && end_ == start_; }
    constexpr bool InInterval(TimeValue t) const { return !Empty() && t >= start_ && t <= end_; }
    void SetEmpty() { *this = Interval(); }
    void SetInfinite() { *this = Interval(TIME_NegInfinity, TIME_PosInfinity); }
    void SetInstant(TimeValue t) { *this = Interval(t, t); }
    // Intersection.
    Interval& operator&=(const Interval& b) {
        if (Empty() || b.Empty() || b.start_ > end_ || b.end_ < start_) {
            SetEmpty();
        } else {
            start_ = std::max(start_, b.start_);
            end_ = std::min(end_, b.end_);
        }
        return *this;
    }
    constexpr bool operator==(const Interval&) const = default;

private:
    TimeValue start_, end_;
};

inline constexpr Interval FOREVER(TIME_NegInfinity, TIME_PosInfinity);
inline constexpr Interval NEVER;
