#include "game/state/Settings.h"

#include <memory>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "engine/base/Singleton.h"

namespace game {

namespace {}  // namespace

Settings* Settings::i() {
    return &engine::Singleton<Settings>::get();
}

void Settings::resetForTests() {
    engine::Singleton<Settings>::resetForTests();
}

std::string Settings::filePath() {
    return engine::FileUtils::i().writablePath() + "settings.plist";
}

Settings::Settings() {
    const std::string path = filePath();
    (void)engine::FileUtils::removeStaleTemporaries(path);  // what killed saves left behind
    // A fresh installation has no file: that is the normal case and not worth a log line. A
    // file that is there but unreadable is logged by the reader, and gives an empty map too.
    if (engine::FileUtils::isFileExist(path)) values_ = engine::plist::readMapFile(path);
}

bool Settings::getBoolValue(const std::string& key, bool def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asBool();
}

void Settings::save() {
    // The engine logs a failed write; the player is not told, and memory keeps the new value.
    (void)engine::FileUtils::writeFileAtomically(filePath(),
                                                 engine::plist::serialize(engine::Value(values_)));
}

}  // namespace game
