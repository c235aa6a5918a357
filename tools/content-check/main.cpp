// content_check FILE...: reads each property list with the engine's own reader, as the game
// will at run time, and fails the content build for a list that the game would not load:
// not well-formed, not a dictionary at its root, or empty (the game treats an empty
// dictionary as a missing file). The reader's own "[EE]" line says what is wrong.

#include <cstdio>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"

namespace {

bool check(const std::string& path) {
    const auto text = engine::FileUtils::readFile(path);
    if (!text) {
        std::fprintf(stderr, "content_check: cannot read %s\n", path.c_str());
        return false;
    }
    const auto root = engine::plist::parseMap(*text, path);
    if (!root) {
        std::fprintf(stderr, "content_check: %s is not a property list with a dictionary at its root\n",
                     path.c_str());
        return false;
    }
    if (root->empty()) {
        std::fprintf(stderr, "content_check: %s holds an empty dictionary\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: content_check FILE.plist...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) ok = check(argv[i]) && ok;
    return ok ? 0 : 1;
}
