#include "server/RunCheck.h"

namespace server {

std::string checkRun(const Courses& courses, const ClaimedRun& run) {
    if (!courses.has(run.trackId)) return "unknown track";
    if (run.ghost.empty()) return "no ghost";
    return "ok";
}

}  // namespace server
