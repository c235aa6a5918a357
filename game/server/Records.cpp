#include "game/server/Records.h"

#include <cmath>
#include <limits>

float moraleFromSportingSpirit(int sportingSpirit) { return static_cast<float>(sportingSpirit) / 100.0f; }

int sportingSpiritFromMorale(float morale) {
    // Computed in double so that 0.755f (stored as 0.75499999...) truncates to 75 as the
    // server expects, and clamped because converting an out-of-range float is undefined.
    const double hundredths = std::trunc(static_cast<double>(morale) * 100.0);
    if (std::isnan(hundredths)) return 0;
    if (hundredths >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (hundredths <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(hundredths);
}
