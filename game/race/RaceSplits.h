#pragma once
// Split times of a race against its ghost: the race clock when the skier reaches each range
// and at the finish, and how far ahead of or behind the ghost's own run it is there, when the
// ghost is a run whose splits are known (the player's own best run, game/state/OwnRuns.h). A
// plain value: the race scene feeds it and shows what it answers (kShownFor seconds, red when
// behind, green when ahead). Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class RaceSplits {
public:
    static constexpr float kShownFor = 2.0f;  ///< seconds a split stays on the screen

    /// A fresh race against a ghost with these splits (the race clock, ns, at each range and
    /// at the finish, the finish last); empty: a ghost without splits, nothing is compared.
    void start(std::vector<int64_t> ghostSplits);
    /// The race run again from the start: the times so far are dropped, the ghost's kept.
    void restart() {
        times_.clear();
        ranges_ = 0;
    }

    /// The skier reached the next range at `time` (ns): recorded; the difference to the
    /// ghost's split at the same range (positive: behind), when the ghost reached one more
    /// range than its finish.
    std::optional<int64_t> atRange(int64_t time);
    /// The finish at `time`: recorded; the difference to the ghost's finish, when known.
    std::optional<int64_t> atFinish(int64_t time);

    /// Every split recorded, in order (the finish last once reached).
    const std::vector<int64_t>& times() const { return times_; }

    /// "+0.8" behind, "−1.2" ahead, "0.0" level: seconds with tenths, cut toward zero.
    static std::string text(int64_t difference);

private:
    std::vector<int64_t> ghost_;
    std::vector<int64_t> times_;
    size_t ranges_ = 0;  // ranges reached in this run
};

}  // namespace game
