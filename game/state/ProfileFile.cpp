#include "game/state/ProfileFile.h"

// Contents
//   1. Loading    2. Ghosts    3. Keeping unreadable files aside    4. Saving

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/System.h"
#include "engine/platform/IoQueue.h"
#include "game/state/FlatValue.h"
#include "game/state/GhostScan.h"
#include "game/state/KeptFile.h"
#include "game/state/LoadedText.h"
#include "game/state/SaveFailures.h"

namespace game {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// A map entry of the map under key, created (replacing a value of another kind) when needed.
ValueMap& childMap(ValueMap& map, const std::string& key) {
    return map[key].asValueMap();
}

// False once another program has changed the loaded file in place; the first caller to find
// that, on either thread, logs it.
bool stillIntact(const LoadedText& text, const std::string& path) {
    if (text.intact()) return true;
    if (text.claimChangeReport()) {
        engine::log(
            "[EE] Another program changed the profile %s while it was loaded; the ghosts not yet read "
            "from it are left out of the profile",
            path.c_str());
    }
    return false;
}

}  // namespace

// The newest copy waiting for the worker. A burst of saves replaces it; one queued task writes
// whatever is newest when it runs, so the last save of a burst is always the one on disk.
struct ProfileFile::SaveSlot {
    // One save: the profile as it was at save() (flat form) and the ghosts of that moment.
    struct Copy {
        std::string profile;
        std::shared_ptr<const GhostTable> ghosts;  // immutable once shared
    };

    explicit SaveSlot(std::string file) : path(std::move(file)) {}
    const std::string path;       // fixed before the first task is posted
    std::mutex mutex;             // guards pending and taskQueued
    std::optional<Copy> pending;  // newest copy not yet taken by the worker
    bool taskQueued = false;      // a write task is queued and has not taken pending yet
};

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path)),
      ghosts_(std::make_shared<const GhostTable>()),
      saveSlot_(std::make_shared<SaveSlot>(path_)) {
    load();
}

ProfileFile::~ProfileFile() = default;

// ---- 1. Loading ------------------------------------------------------------------------------

namespace {

std::string megabytes(size_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

void ProfileFile::load() {
    (void)engine::FileUtils::removeStaleTemporaries(path_);  // what killed saves left behind
    if (!engine::FileUtils::isFileExist(path_)) return;      // a fresh install
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path_, ec);
    if (!ec && size > kMaxFileBytes) {
        if (!moveAside("it is " + megabytes(size) + ", more than the " + megabytes(kMaxFileBytes) +
                       " a profile may hold"))
            savesBlocked_ = true;
        return;
    }
    if (std::shared_ptr<const LoadedText> text = LoadedText::read(path_)) {
        if (loadDeferringGhosts(text) || limitRefused_) return;
        // Read in full, a text costs several times its size: only a small one is.
        if (text->text().size() > kMaxRestBytes) {
            if (!moveAside("it is " + megabytes(text->text().size()) + ", more than the " +
                           megabytes(kMaxRestBytes) + " a profile may hold without its ghosts"))
                savesBlocked_ = true;
            return;
        }
        // The whole text, ghosts and all: the scan did not recognise its layout, found no ghost
        // to defer, or the rest of the profile did not read (then this refuses it too).
        if (std::optional<ValueMap> map = engine::plist::parseMap(std::string(text->text()), path_)) {
            auto table = std::make_shared<GhostTable>();
            liftGhosts(*map, *table);
            map_ = std::move(*map);
            ghosts_ = std::move(table);
            return;
        }
    }
    // Unreadable: start empty, but keep the player's file for recovery instead of letting the
    // next save replace it.
    if (!moveAside()) savesBlocked_ = true;
}

bool ProfileFile::loadDeferringGhosts(const std::shared_ptr<const LoadedText>& text) {
    const std::optional<std::vector<ghostscan::Span>> spans = ghostscan::findGhosts(text->text());
    if (!spans || spans->empty()) return false;
    size_t ghostBytes = 0;
    for (const ghostscan::Span& span : *spans) ghostBytes += span.end - span.array;
    const size_t restBytes = text->text().size() - ghostBytes;
    if (restBytes > kMaxRestBytes) {
        limitRefused_ = true;
        if (!moveAside("without its ghosts it is " + megabytes(restBytes) + ", more than the " +
                       megabytes(kMaxRestBytes) + " a profile may hold without its ghosts"))
            savesBlocked_ = true;
        return false;
    }
    std::optional<ValueMap> map = engine::plist::parseMap(ghostscan::withoutGhosts(text->text(), *spans),
                                                          path_ + " without its ghosts");
    if (!map) return false;
    // Every ghost found belongs to a track entry the reader found, which has no other ghost.
    auto tracksIt = map->find("tracks");
    if (tracksIt == map->end() || tracksIt->second.getType() != Value::Type::Map) return false;
    const ValueMap& tracks = tracksIt->second.asValueMap();
    for (const ghostscan::Span& span : *spans) {
        auto entry = tracks.find(span.key);
        if (entry == tracks.end() || entry->second.getType() != Value::Type::Map ||
            entry->second.asValueMap().count("ghost"))
            return false;
    }
    auto table = std::make_shared<GhostTable>();
    liftGhosts(*map, *table);  // ghosts written in full where the scan left them (empty lists)
    for (const ghostscan::Span& span : ghostsWithinLimits(*spans)) {
        const std::string_view ghostText = text->text().substr(span.array, span.end - span.array);
        if (!table->emplace(span.key, StoredGhost{nullptr, text, ghostText, false}).second) return false;
    }
    map_ = std::move(*map);
    ghosts_ = std::move(table);
    return true;
}

std::vector<ghostscan::Span> ProfileFile::ghostsWithinLimits(
    const std::vector<ghostscan::Span>& spans) const {
    std::vector<ghostscan::Span> kept;
    size_t tooLarge = 0, pastTheRest = 0, total = 0;
    for (const ghostscan::Span& span : spans) {
        const size_t bytes = span.end - span.array;
        if (bytes > kMaxGhostBytes) {
            ++tooLarge;
        } else if (kept.size() >= kMaxGhosts || total + bytes > kMaxGhostsBytes) {
            ++pastTheRest;
        } else {
            total += bytes;
            kept.push_back(span);
        }
    }
    if (tooLarge + pastTheRest > 0) {
        engine::log(
            "[EE] The profile %s holds ghosts past its limits: %zu of more than %s of text each, %zu past "
            "%zu ghosts or %s in all; they are left out and the rest of the profile is kept",
            path_.c_str(), tooLarge, megabytes(kMaxGhostBytes).c_str(), pastTheRest, kMaxGhosts,
            megabytes(kMaxGhostsBytes).c_str());
    }
    return kept;
}

void ProfileFile::liftGhosts(ValueMap& profile, GhostTable& table) {
    auto tracksIt = profile.find("tracks");
    if (tracksIt == profile.end() || tracksIt->second.getType() != Value::Type::Map) return;
    for (auto& [key, entry] : tracksIt->second.asValueMap()) {
        if (entry.getType() != Value::Type::Map) continue;
        ValueMap& track = entry.asValueMap();
        auto ghostIt = track.find("ghost");
        if (ghostIt == track.end()) continue;
        table[key] =
            StoredGhost{std::make_shared<const GhostPath>(GhostPath::create(ghostIt->second.asValueVector())),
                        nullptr,
                        {},
                        false};
        track.erase(ghostIt);
    }
}

// ---- 2. Ghosts -------------------------------------------------------------------------------

GhostPath ProfileFile::ghost(const std::string& key) {
    auto it = ghosts_->find(key);
    if (it == ghosts_->end() || it->second.unreadable) return GhostPath();
    return it->second.path ? *it->second.path : readDeferredGhost(key);
}

GhostPath ProfileFile::readDeferredGhost(const std::string& key) {
    // Copied out of the loaded text, which is checked before (a file cut shorter would fault)
    // and after (a change while copying).
    const StoredGhost& deferred = ghosts_->at(key);
    std::string text;
    if (stillIntact(*deferred.file, path_)) text.assign(deferred.text);
    if (!stillIntact(*deferred.file, path_)) {
        dropDeferredGhosts();
        return GhostPath();
    }
    auto table = std::make_shared<GhostTable>(*ghosts_);
    StoredGhost& ghost = (*table)[key];
    // The reader's refusal line names the track through the source.
    const std::optional<ValueVector> list =
        engine::plist::parseVector(text, path_ + " (ghost of track " + key + ")");
    GhostPath path;
    bool dropped = false;
    if (list && list->size() > kMaxGhostPoints) {
        engine::log(
            "[EE] The ghost of track %s in the profile %s has %zu samples, more than the %zu a ghost may "
            "hold; it is left out",
            key.c_str(), path_.c_str(), list->size(), kMaxGhostPoints);
        table->erase(key);
        dropped = true;
    } else if (list) {
        path = GhostPath::create(*list);
        ghost = StoredGhost{std::make_shared<const GhostPath>(path), nullptr, {}, false};
    } else if (keepUnreadableGhost(key, text)) {
        table->erase(key);
        dropped = true;
    } else {
        ghost.unreadable = true;  // written back as it was, so nothing is lost
    }
    ghosts_ = std::move(table);
    // Once its text is safe beside the profile, the file should stop holding what the reader
    // refuses; without this save the next start would find and keep the same text again.
    if (dropped) save();
    return path;
}

// Their text is gone with the change: what it held can no longer be told from what the other
// program wrote. The saves already leave them out; this makes every later read say so too.
void ProfileFile::dropDeferredGhosts() {
    auto table = std::make_shared<GhostTable>(*ghosts_);
    for (auto it = table->begin(); it != table->end();)
        it = it->second.path ? std::next(it) : table->erase(it);
    ghosts_ = std::move(table);
}

void ProfileFile::setGhost(const std::string& key, const GhostPath& path) {
    if (path.points.size() > kMaxGhostPoints) {
        engine::log("[EE] A ghost of %zu samples for track %s is refused: a ghost may hold %zu",
                    path.points.size(), key.c_str(), kMaxGhostPoints);
        return;
    }
    auto table = std::make_shared<GhostTable>(*ghosts_);
    (*table)[key] = StoredGhost{std::make_shared<const GhostPath>(path), nullptr, {}, false};
    ghosts_ = std::move(table);
}

void ProfileFile::clearGhosts() {
    ghosts_ = std::make_shared<const GhostTable>();
}

size_t ProfileFile::deferredGhostCount() const {
    return static_cast<size_t>(std::count_if(ghosts_->begin(), ghosts_->end(), [](const auto& entry) {
        return !entry.second.path && !entry.second.unreadable;
    }));
}

// ---- 3. Keeping unreadable files aside -------------------------------------------------------

bool ProfileFile::moveAside(const std::string& why) {
    const std::string reason = why.empty() ? "" : " (" + why + ")";
    int error = 0;
    if (std::optional<std::string> kept = keepAside(path_, path_ + ".bad-", error)) {
        engine::log("[EE] Can't read the profile %s%s; kept it as %s and started an empty profile",
                    path_.c_str(), reason.c_str(), kept->c_str());
        keptAs_ = *kept;
        return true;
    }
    engine::log(
        "[EE] Can't read the profile %s%s and can't move it aside (%s); started an empty "
        "profile that is not saved in this run",
        path_.c_str(), reason.c_str(), error ? std::strerror(error) : "no free name");
    return false;
}

bool ProfileFile::keepUnreadableGhost(const std::string& key, std::string_view text) {
    const std::string temporary = path_ + ".bad-ghost.tmp";
    // Written whole under a temporary name first, so a kept file is never half a ghost.
    const char* reason = "its copy could not be written";  // the file utilities have logged why
    if (engine::FileUtils::writeFileAtomically(temporary, std::string(text))) {
        int error = 0;
        if (std::optional<std::string> kept =
                keepAside(temporary, path_ + ".bad-ghost-" + key + "-", error)) {
            engine::log("[II] Kept the unreadable ghost of track %s as %s and left it out of the profile",
                        key.c_str(), kept->c_str());
            return true;
        }
        ::unlink(temporary.c_str());
        reason = error ? std::strerror(error) : "no free name";
    }
    engine::log(
        "[EE] Can't keep the unreadable ghost of track %s aside (%s); it stays in the profile as it was",
        key.c_str(), reason);
    return false;
}

// ---- 4. Saving -------------------------------------------------------------------------------

void ProfileFile::save() {
    if (savesBlocked_) return;
    SaveSlot::Copy copy;
    flatvalue::write(map_, copy.profile, saveSizeHint_);  // sized to allocate once
    saveSizeHint_ = copy.profile.size() + copy.profile.size() / 8;
    copy.ghosts = ghosts_;
    std::optional<SaveSlot::Copy> replaced;  // dropped after the lock is released
    bool postTask = false;
    {
        std::lock_guard<std::mutex> lock(saveSlot_->mutex);
        replaced = std::exchange(saveSlot_->pending, std::move(copy));
        postTask = !saveSlot_->taskQueued;
        saveSlot_->taskQueued = true;
    }
    // The task shares the slot, so a task still queued when this file is dropped (tests
    // reset the profile) writes safely.
    if (postTask) engine::IoQueue::i().post([slot = saveSlot_] { runQueuedWrite(slot); });
}

void ProfileFile::runQueuedWrite(const std::shared_ptr<SaveSlot>& slot) {
    std::optional<SaveSlot::Copy> copy;
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        copy = std::exchange(slot->pending, std::nullopt);
        slot->taskQueued = false;
    }
    if (!copy) return;
    // A failure is logged by the file utilities; the old file stays whole and the profile in
    // memory stays authoritative. The player is told once per run (SaveFailures).
    if (!engine::FileUtils::writeFileAtomically(slot->path,
                                                profileText(copy->profile, *copy->ghosts, slot->path)))
        SaveFailures::report();
}

namespace {

// A deferred ghost goes into the document as a string placeholder, which the written text then
// replaces with the ghost's own text. The placeholders are found by the DEL byte that starts
// them (the writer keeps it as it is); there is one per deferred ghost, numbered in the order
// the writer meets them (both go by sorted track key).
constexpr char kPlaceholderMark = '\x7f';
constexpr std::string_view kPlaceholderOpen = "<string>";
constexpr std::string_view kPlaceholderWord = "ghost ";
constexpr std::string_view kPlaceholderClose = "</string>";

// A deferred ghost as it goes into a written text: its track key and its text as loaded.
struct DeferredText {
    std::string_view key;
    std::string_view text;
};

std::string ghostPlaceholder(size_t index) {
    return kPlaceholderMark + std::string(kPlaceholderWord) + std::to_string(index);
}

// The text with each placeholder replaced by its ghost's text, or nothing when the placeholders
// found are not exactly 0, 1, ..., n - 1 in order (a string of the profile that equals one).
std::optional<std::string> spliceGhosts(const std::string& text, const std::vector<DeferredText>& ghosts) {
    size_t size = text.size();
    for (const DeferredText& ghost : ghosts) size += ghost.text.size();
    std::string out;
    out.reserve(size);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* copied = begin;  // text before this is in out
    size_t next = 0;             // the placeholder expected next
    for (const char* p = begin;
         (p = static_cast<const char*>(std::memchr(p, kPlaceholderMark, static_cast<size_t>(end - p))));
         ++p) {
        auto follows = [&](const char* at, std::string_view s) {
            return static_cast<size_t>(end - at) >= s.size() && std::memcmp(at, s.data(), s.size()) == 0;
        };
        const char* open = p - kPlaceholderOpen.size();
        if (p - begin < static_cast<std::ptrdiff_t>(kPlaceholderOpen.size()) ||
            !follows(open, kPlaceholderOpen) || !follows(p + 1, kPlaceholderWord))
            continue;  // a DEL of some other text
        const char* digits = p + 1 + kPlaceholderWord.size();
        size_t index = 0;
        auto [after, ec] = std::from_chars(digits, end, index);
        if (ec != std::errc() || !follows(after, kPlaceholderClose)) continue;
        if (next >= ghosts.size() || index != next) return std::nullopt;
        out.append(copied, open);
        out.append(ghosts[next++].text);
        copied = after + kPlaceholderClose.size();
        p = copied - 1;
    }
    if (next != ghosts.size()) return std::nullopt;
    out.append(copied, end);
    return out;
}

// Whether the next load defers every deferred ghost of `ghosts` again, the text being written
// with them. Only then may an unread ghost go back into the file as it was loaded: were the file
// read in full instead, one unreadable ghost would make the reader refuse the whole profile.
// The scan takes everything the writer writes; this makes sure it does. It scans the text with
// an empty list in each deferred ghost's place, which the scan treats as it treats the ghost's
// own text (a span it found at load: "<array>", nothing it looks for, then the first
// "</array>"), so the check costs a scan of the profile without its ghosts.
bool defersAgain(const std::string& textWithPlaceholders, const std::vector<DeferredText>& ghosts) {
    static constexpr std::string_view kEmptyList = "<array></array>";
    std::vector<DeferredText> empty = ghosts;
    for (DeferredText& ghost : empty) ghost.text = kEmptyList;
    const std::optional<std::string> text = spliceGhosts(textWithPlaceholders, empty);
    if (!text) return false;
    const std::optional<std::vector<ghostscan::Span>> spans = ghostscan::findGhosts(*text);
    if (!spans) return false;
    size_t next = 0;  // both in text order
    for (const ghostscan::Span& span : *spans) {
        if (next < empty.size() && span.key == empty[next].key && span.end - span.array == kEmptyList.size())
            ++next;
    }
    return next == empty.size();
}

}  // namespace

// Deferred ghosts are written while the loaded text they lie in is intact: it is checked before
// it is read and again after it was copied into the document (the deferred ghosts of one load
// share it: one check each). Once it is not, they are left out and the rest is written.
std::string ProfileFile::profileText(const std::string& flatProfile, const GhostTable& ghosts,
                                     const std::string& path) {
    for (;;) {
        const bool withDeferred = deferredTextsIntact(ghosts, path);
        std::string text = documentText(flatProfile, ghosts, withDeferred, path);
        // A change while copying: once more without them (a change is for ever, so this ends).
        if (!withDeferred || deferredTextsIntact(ghosts, path)) return text;
    }
}

bool ProfileFile::deferredTextsIntact(const GhostTable& ghosts, const std::string& path) {
    const LoadedText* checked = nullptr;
    for (const auto& entry : ghosts) {
        const LoadedText* file = entry.second.path ? nullptr : entry.second.file.get();
        if (!file || file == checked) continue;
        if (!stillIntact(*file, path)) return false;
        checked = file;
    }
    return true;
}

std::string ProfileFile::documentText(const std::string& flatProfile, const GhostTable& ghosts,
                                      bool withDeferred, const std::string& path) {
    std::vector<DeferredText> deferred;
    // With placeholders for the deferred ghosts, or with the deferred ghosts read.
    auto document = [&](bool placeholders) {
        Value root = flatvalue::read(flatProfile);
        deferred.clear();
        if (ghosts.empty()) return root;
        ValueMap& tracks = childMap(root.asValueMap(), "tracks");
        for (const auto& [key, ghost] : ghosts) {
            if (ghost.path) {
                childMap(tracks, key)["ghost"] = Value(ghost.path->asValueVector());
            } else if (!withDeferred) {
                continue;
            } else if (placeholders) {
                childMap(tracks, key)["ghost"] = Value(ghostPlaceholder(deferred.size()));
                deferred.push_back(DeferredText{key, ghost.text});
            } else if (std::optional<ValueVector> list = engine::plist::parseVector(
                           std::string(ghost.text),
                           path + " (ghost of track " + key + ", left out of the save)")) {
                childMap(tracks, key)["ghost"] = Value(GhostPath::create(*list).asValueVector());
            }
        }
        return root;
    };
    std::string text = engine::plist::serialize(document(true));
    if (deferred.empty()) return text;
    if (defersAgain(text, deferred)) {
        if (std::optional<std::string> spliced = spliceGhosts(text, deferred)) return std::move(*spliced);
    }
    // Some string of the profile reads like a placeholder, or the next load would not defer
    // the ghosts (neither happens in practice): write the deferred ghosts the slow way, read
    // from their text, and leave out those that cannot be read.
    return engine::plist::serialize(document(false));
}

}  // namespace game
