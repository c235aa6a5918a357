#include "game/server/Records.h"

#include <cmath>
#include <limits>

namespace game {

float moraleFromSportingSpirit(int sportingSpirit) {
    return static_cast<float>(sportingSpirit) / 100.0f;
}

int sportingSpiritFromMorale(float morale) {
    // A downloaded 29 comes back as 0.29f, which is 0.28999999...; plain truncation would
    // upload 28 and lose a hundredth on every sign-in. A nudge far below one hundredth but far
    // above float error keeps whole hundredths whole, while 0.755 still truncates to 75.
    const double scaled = static_cast<double>(morale) * 100.0;
    const double hundredths = std::trunc(scaled + std::copysign(1e-3, scaled));
    if (std::isnan(hundredths)) return 0;
    // Clamped because converting an out-of-range double is undefined.
    if (hundredths >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (hundredths <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(hundredths);
}

}  // namespace game
