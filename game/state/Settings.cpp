#include "game/state/Settings.h"

#include <cstring>
#include <memory>
#include <optional>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/Singleton.h"
#include "game/state/KeptFile.h"
#include "game/state/SaveFailures.h"

namespace game {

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
    // A fresh installation has no file: that is the normal case and not worth a log line.
    if (!engine::FileUtils::isFileExist(path)) return;
    const std::optional<std::string> text = engine::FileUtils::readFile(path);
    std::optional<engine::ValueMap> values = text ? engine::plist::parseMap(*text, path) : std::nullopt;
    if (values) {
        values_ = std::move(*values);
        return;
    }
    keepUnreadable(path);
}

// An unreadable file is kept for recovery, as the profile is, instead of being replaced by the
// first change; when it cannot be moved, this run saves nothing, so it stays as it is.
void Settings::keepUnreadable(const std::string& path) {
    int error = 0;
    if (std::optional<std::string> kept = keepAside(path, path + ".bad-", error)) {
        engine::log("[EE] Can't read the settings %s; kept them as %s and use the defaults", path.c_str(),
                    kept->c_str());
        keptAs_ = *kept;
        return;
    }
    engine::log(
        "[EE] Can't read the settings %s and can't move them aside (%s); changes are not saved in this run",
        path.c_str(), error ? std::strerror(error) : "no free name");
    savesBlocked_ = true;
}

bool Settings::getBoolValue(const std::string& key, bool def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asBool();
}

std::string Settings::getStringValue(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    return it == values_.end() || it->second.getType() != engine::Value::Type::String ? def
                                                                                      : it->second.asString();
}

double Settings::getDoubleValue(const std::string& key, double def) const {
    auto it = values_.find(key);
    return it == values_.end() || !it->second.isNumber() ? def : it->second.asDouble();
}

void Settings::save() {
    if (savesBlocked_) return;
    // The engine logs a failed write and memory keeps the new value; the player is told once
    // per run (SaveFailures), since the change is gone at the next start.
    if (!engine::FileUtils::writeFileAtomically(filePath(), engine::plist::serialize(engine::Value(values_))))
        SaveFailures::report();
}

}  // namespace game
