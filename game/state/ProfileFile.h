#pragma once
// The profile's file, "user.plist" in the writable folder: the profile map read from it at
// start, the track ghosts held beside the map, and the saves that write both back. `User`
// (game/state/User.h) owns one and keeps the typed access and the rules; this is the file
// side alone.
//
// Contents
//   1. What is read when        load at construction, ghosts deferred until first asked for
//   2. What a save guarantees   copy at save(), ordered writes, atomic replace, the last wins
//   3. When the file changes under the profile
//
// 1. Reading. The constructor reads the whole file once; nothing reloads it. First it removes
// the temporary files that interrupted saves of earlier runs left beside it
// (engine::FileUtils::removeStaleTemporaries). A missing file gives an empty map. A file that
// exists but is not a readable dictionary is kept for recovery: renamed beside itself to
// "user.plist.bad-YYYYMMDD-HHMMSS" (local time; "-2", "-3", ... appended when that name is
// taken, never replacing a kept file), one "[EE]" line names the kept copy, and the map starts
// empty. When it cannot be renamed, one "[EE]" line
// says so and this run never saves (savesBlocked()), so the player's file is not replaced.
//   Ghosts are nearly all of a large profile's text, so the load finds each track entry's
// "ghost" list in the text (game/state/GhostScan.h) without reading its samples and reads
// only the rest. A ghost is read on its first ghost(key). Until then saves write its text back
// exactly as it was loaded, so a profile this program wrote comes out byte for byte the same.
// A file whose layout the scan does not recognise (comments, CDATA, a "ghost" list in an
// unexpected place, ...) is read in full, as any other property list; its ghosts are then read
// at load. Either way the track entries of map() have no "ghost" key: ghosts are only reached
// through ghost() and setGhost(), held as shared immutable paths so that a save does not copy
// thousands of samples.
//   A deferred ghost whose text turns out unreadable reads as an empty path: the property-list
// reader logs one "[EE]" line naming the track, the text is kept for recovery beside the
// profile as "user.plist.bad-ghost-<key>-YYYYMMDD-HHMMSS" (named as above), one "[II]" line
// names that file, the ghost is left out and the profile is saved. When the text cannot be
// kept aside, one more "[EE]" line says so and the text stays in the saves exactly as loaded
// (still no ghost for the game), so nothing is lost.
//
// 2. Saving. save() takes a compact copy of the map (game/state/FlatValue.h; a few
// microseconds for a usual profile) and of the ghost table (shared, not copied) and queues the
// write on the engine's I/O worker (engine/platform/IoQueue.h), behind every earlier save; it
// returns at once. The worker never sees the live map. A save that arrives while a write still
// waits replaces its copy, so a burst is written once, with its newest copy, and the last save
// always lands. The file is replaced atomically (engine::FileUtils::writeFileAtomically): it
// always holds one whole profile. A failed write is logged there and otherwise ignored; the
// map in memory stays authoritative and the next save writes it all.
//   A ghost not yet read goes back into the file as its loaded text only when the scan of the
// text written finds it there again (checked on the worker), so that the next load defers it
// again: read in full, one unreadable ghost would make the whole file unreadable. Otherwise
// (never seen in practice) the save reads the unread ghosts from their text and leaves out those
// that cannot be read, each with the reader's "[EE]" line naming the track; the rest is written.
//
// 3. Changes under the profile. Where the system allows it the loaded text is mapped, not
// copied (game/state/LoadedText.h). The profile's own saves rename a new file over
// "user.plist" and leave the mapped one as it was. Another program that rewrites the file in
// place while the game runs is noticed (size or modification time changed) before the text is
// used, by a save on the worker or by ghost() on the main thread, whichever meets it first:
// one "[EE]" line says so, the ghosts not yet read from that text read as no ghost from then
// on, and every save is still written, with everything else (coins, characters, tracks, the
// stored competition, the ghosts already read or set) and without those ghosts (the game
// downloads a track's ghost again when it needs one). Only the file as loaded can change under
// the profile: the first save replaces it with a new one that no other program has open. A
// file replaced by renaming changes nothing either: the mapped text is the one that was loaded.
//
// 4. Limits. A profile is bounded so that a hostile or damaged file cannot take the memory a
// file many times its size would (real play stays far below every limit: a race's ghost is
// 800-2,100 samples, about 300 KB of text, and a profile without its ghosts a few KB):
//   kMaxFileBytes     the whole file; a larger one is not read
//   kMaxRestBytes     the profile without its ghosts; a larger one is not read either
//   kMaxGhostPoints   samples in one ghost (GhostPath::kMaxPoints, over an hour of racing)
//   kMaxGhostBytes    the text of one ghost
//   kMaxGhosts        ghosts in one profile
//   kMaxGhostsBytes   the text of all ghosts together
// A file over the first two is kept aside and an empty profile starts, as for an unreadable
// file (one "[EE]" says which limit). Ghosts over the others are left out, the rest of the
// profile is kept: one "[EE]" at load for those the load can tell by their text (by size, in
// the text's order, the later ones past the count or the total), and one "[EE]" for a ghost
// that turns out to have too many samples when it is read; setGhost refuses such a ghost too.
// The game downloads a track's ghost again when it has none.
//
// Threads: every call on the main thread. The I/O worker only reads the copies save() gave it
// and the immutable loaded text.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Value.h"
#include "game/race/GhostPath.h"
#include "game/state/GhostScan.h"

namespace game {

class LoadedText;

class ProfileFile {
public:
    static constexpr size_t kMaxFileBytes = 256u << 20;
    static constexpr size_t kMaxRestBytes = 4u << 20;
    static constexpr size_t kMaxGhostPoints = GhostPath::kMaxPoints;
    static constexpr size_t kMaxGhostBytes = 16u << 20;
    static constexpr size_t kMaxGhosts = 1000;
    static constexpr size_t kMaxGhostsBytes = 128u << 20;

    /// Reads the profile file at path (a full path), as described above.
    explicit ProfileFile(std::string path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const std::string& path() const { return path_; }

    /// The profile map: the file's content without the tracks' "ghost" lists. The owner reads
    /// and changes it freely; a change reaches the file with the next save().
    engine::ValueMap& map() { return map_; }
    const engine::ValueMap& map() const { return map_; }

    /// The ghost stored under the track key (a decimal integer, as under "tracks"); an empty
    /// path when there is none. A deferred ghost is read now, once (see 1. and 3.).
    GhostPath ghost(const std::string& key);
    /// Replaces the ghost under key (an empty path is kept, and written as an empty list). A
    /// path of more than kMaxGhostPoints samples is refused (one "[EE]"; the old ghost stays).
    /// Does not save.
    void setGhost(const std::string& key, const GhostPath& path);
    /// Forgets every ghost (sign-out removes the tracks). Does not save.
    void clearGhosts();

    /// Queues a write of the map and the ghosts as they are now (see 2.).
    void save();
    /// True when the unreadable file found at load could not be kept aside: save() then writes
    /// nothing for the rest of the run.
    bool savesBlocked() const { return savesBlocked_; }
    /// Where the unreadable file found at load was kept; empty when there was none.
    const std::string& keptAs() const { return keptAs_; }

    /// For tests: how many ghosts still wait unread in the loaded text.
    size_t deferredGhostCount() const;

private:
    struct SaveSlot;
    // One ghost: read, or still the text it had in the loaded file. Immutable once in a table.
    struct StoredGhost {
        std::shared_ptr<const GhostPath> path;   // read; null while deferred
        std::shared_ptr<const LoadedText> file;  // deferred: the loaded file's text
        std::string_view text;                   // deferred: its "<array>...</array>" in file
        bool unreadable = false;                 // deferred text that cannot be read; written as it was
    };
    using GhostTable = std::map<std::string, StoredGhost>;

    void load();
    bool loadDeferringGhosts(const std::shared_ptr<const LoadedText>& text);
    static void liftGhosts(engine::ValueMap& profile, GhostTable& table);
    GhostPath readDeferredGhost(const std::string& key);
    bool keepUnreadableGhost(const std::string& key, std::string_view text);
    bool moveAside(const std::string& why = "");
    /// The spans within the limits of 4.; logs the ghosts left out.
    std::vector<ghostscan::Span> ghostsWithinLimits(const std::vector<ghostscan::Span>& spans) const;
    static void runQueuedWrite(const std::shared_ptr<SaveSlot>& slot);
    void dropDeferredGhosts();
    static bool deferredTextsIntact(const GhostTable& ghosts, const std::string& path);
    static std::string profileText(const std::string& flatProfile, const GhostTable& ghosts,
                                   const std::string& path);
    static std::string documentText(const std::string& flatProfile, const GhostTable& ghosts,
                                    bool withDeferred, const std::string& path);

    const std::string path_;
    engine::ValueMap map_;  // main thread only
    // Ghosts by track key; replaced as a whole on change (copy on write, also when a deferred
    // ghost is read) so that a save only shares it. Main thread; the worker reads the
    // immutable tables it was given.
    std::shared_ptr<const GhostTable> ghosts_;
    bool limitRefused_ = false;           // the load kept the file aside for a limit of 4.
    bool savesBlocked_ = false;           // an unreadable file could not be moved aside: keep it
    std::string keptAs_;                  // where the unreadable file was moved, or empty
    size_t saveSizeHint_ = 0;             // a little more than the last copy's size
    std::shared_ptr<SaveSlot> saveSlot_;  // shared with the queued write tasks
};

}  // namespace game
