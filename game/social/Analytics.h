#pragma once

namespace game {
// The analytics plug-in: initialised once at launch. The desktop build sends nothing and says
// so once in the log.

class Analytics {
public:
    static void init();
};

}  // namespace game
