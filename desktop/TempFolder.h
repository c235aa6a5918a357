#pragma once
// Fresh private folders under the system's temporary folder ($TMPDIR, else /tmp), for the
// driver's default writable folder and the asset link. Any thread.

#include <optional>
#include <string>

namespace desktop {

/// Makes a new, empty folder of mode 0700 named "<prefix>-XXXXXX" and returns its path (no
/// trailing '/'); nothing when it cannot be made.
std::optional<std::string> makeTempFolder(const std::string& prefix);
/// Removes the folder and everything in it (links are removed, not followed). Errors are
/// ignored: it is the caller's own scratch space.
void removeFolder(const std::string& path);

}  // namespace desktop
