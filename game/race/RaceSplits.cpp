/*
 * Records a run's split times and compares each with the ghost's split at the same position,
 * working in nanoseconds until text() formats a difference.
 */
#include "game/race/RaceSplits.h"

#include <cstdio>
#include <utility>

namespace game {

void RaceSplits::start(std::vector<int64_t> ghostSplits) {
    ghost_ = std::move(ghostSplits);
    times_.clear();
    ranges_ = 0;
}

std::optional<int64_t> RaceSplits::atRange(int64_t time) {
    times_.push_back(time);
    // Counted even when nothing is compared, so the index stays in step with the ranges.
    const size_t range = ranges_++;
    // The ghost's last split is its finish; the ones before it are its ranges.
    if (ghost_.size() < 2 || range >= ghost_.size() - 1) return std::nullopt;
    return time - ghost_[range];
}

std::optional<int64_t> RaceSplits::atFinish(int64_t time) {
    times_.push_back(time);
    if (ghost_.empty()) return std::nullopt;
    return time - ghost_.back();
}

std::string RaceSplits::text(int64_t difference) {
    // For -1,250,000,000 ns this gives 12 tenths, shown as 1.2 with a minus; under one tenth the
    // sign is dropped.
    const int64_t tenths = (difference < 0 ? -difference : difference) / 100'000'000;
    const char* sign = tenths == 0 ? "" : difference < 0 ? "\u2212" : "+";
    char out[48];
    std::snprintf(out, sizeof out, "%s%lld.%lld", sign, static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10));
    return out;
}

}  // namespace game
