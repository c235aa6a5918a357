#pragma once
// The player's switches (music, sound effects and tips) and where the servers are, kept in
// "settings.plist" in the engine's writable folder (a property-list dictionary):
//
//   key              default   read by
//   "music_enabled"  true      the music (game/state/Music.h); the settings screen
//   "sound_enabled"  true      isSoundEnabled(): every sound-effect operation; the settings screen
//   "quest_enabled"  true      isQuestEnabled(): the tip before training and shooting practice
//   "base_url_v1"    "http://127.0.0.1:8750/api/v1/"   the site's server (game/server/RequestBase.h)
//   "base_url_v2"    "http://127.0.0.1:8750/v2/"       the game's API server
//   "server_timeout_seconds"  60   connect and read time-out of every server request
//
// The file is read once, by the first i(), after the temporary files that interrupted saves of
// earlier runs left beside it are removed; a missing file gives an empty dictionary, so every
// switch reads as on. A file that cannot be read as a dictionary is kept for recovery, as the
// profile is: renamed beside itself to "settings.plist.bad-YYYYMMDD-HHMMSS" (one "[EE]" line
// names it, keptAs() tells where) and the switches start on; when it cannot be moved, this run
// saves nothing, so the first change never replaces the player's file. The file is created by the first
// change; every change rewrites the whole dictionary at once, replacing the file atomically
// (a crash leaves the old file or the new one, never half of one). A failed write is not
// reported to the player: the engine logs it and the value in memory stays changed.
//
// Main thread only.

#include <string>

#include "engine/base/Singleton.h"
#include "engine/base/Value.h"

namespace game {

class Settings {
public:
    /// The single Settings, reading the file on the first call.
    static Settings* i();
    /// For tests only: forgets the loaded switches, so that the next i() reads the file again
    /// from the writable folder as it is then.
    static void resetForTests();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// The value under key converted to boolean (the value's own rules), or def when absent.
    bool getBoolValue(const std::string& key, bool def) const;
    /// The string under key, or def when absent or of another kind.
    std::string getStringValue(const std::string& key, const std::string& def) const;
    /// The number under key, or def when absent or not a number.
    double getDoubleValue(const std::string& key, double def) const;
    bool isSoundEnabled() const { return getBoolValue("sound_enabled", true); }
    bool isQuestEnabled() const { return getBoolValue("quest_enabled", true); }

    /// Stores value under key (added, or replacing any earlier value of any kind), then save().
    template <typename T>
    void setValue(const std::string& key, const T& value) {
        values_[key] = engine::Value(value);
        save();
    }
    void setMusicEnabled(bool on) { setValue<bool>("music_enabled", on); }
    void setSoundEnabled(bool on) { setValue<bool>("sound_enabled", on); }
    void setQuestEnabled(bool on) { setValue<bool>("quest_enabled", on); }

    /// Writes the whole dictionary to "settings.plist" in the writable folder, replacing the file.
    void save();

    /// The full path of the file: the writable folder followed by "settings.plist".
    static std::string filePath();
    /// Where the unreadable file found at the first i() was kept; empty when there was none.
    const std::string& keptAs() const { return keptAs_; }

private:
    void keepUnreadable(const std::string& path);
    friend class engine::Singleton<Settings>;
    Settings();

    engine::ValueMap values_;    // the content of "settings.plist"
    std::string keptAs_;         // where an unreadable file was moved, or empty
    bool savesBlocked_ = false;  // an unreadable file could not be moved: leave it alone
};

}  // namespace game
