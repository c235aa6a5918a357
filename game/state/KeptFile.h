#pragma once
// Keeping an unreadable file of the player's for recovery instead of letting the next save
// replace it: the profile, its ghosts and the settings all do it this way. Any thread.

#include <optional>
#include <string>

namespace game {

/// Moves the file at from to base + the local time ("YYYYMMDD-HHMMSS"), or to the first free
/// one of that name with "-2", "-3", ... "-100" appended, never replacing a file. Returns the
/// name taken, or nothing with error set to errno (0 when every name is taken).
std::optional<std::string> keepAside(const std::string& from, const std::string& base, int& error);

}  // namespace game
