/*
 * Shows a race time as two-digit minutes and seconds; configure() must run before setTime(),
 * because it finds the two labels that setTime() writes.
 */
#include "game/race/TrackTimer.h"

#include "game/app/NodeText.h"

namespace game {

// The table has 60 entries, so an index must be a remainder of 60 taken from a non-negative
// number.
const char* const TrackTimer::kDigits[60] = {
    "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
    "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44",
    "45", "46", "47", "48", "49", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59"};

TrackTimer* TrackTimer::create() {
    return engine::createAutoreleased<TrackTimer>();
}

void TrackTimer::configure() {
    txtMin_ = findDescendant("txtMin");
    txtSec_ = findDescendant("txtSec");
}

void TrackTimer::setTime(long seconds) {
    // A negative remainder would index before the table.
    if (seconds < 0) seconds = 0;
    setNodeText(txtSec_, kDigits[seconds % 60]);
    // Hours drop out here: 3600 seconds gives 60 minutes, and 60 % 60 shows "00".
    setNodeText(txtMin_, kDigits[(seconds / 60) % 60]);
}

}  // namespace game
