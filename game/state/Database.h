#pragma once
// Read-only access to the two data files that ship with the game: the shooting parameters
// "res/data/shoot.plist" and the track catalogue "res/data/tracks.plist". Each file is read
// the first time it is asked for and kept from then on; a file that is missing or yields an
// empty dictionary is read again at the next call (a missing file is not reported here - the
// catalogue callers report the missing "list"). Nothing is ever written back.
//
// Singleton, created empty on first use, never destroyed. Main thread only.

#include <string>

#include "engine/base/Singleton.h"
#include "engine/base/Value.h"

namespace game {

/// A view of the "wind_corr" dictionary of shoot.plist: the horizontal shift, in screen points,
/// added to the shot point for each wind level -2..2 (positive to the right). Copied by value;
/// valid as long as the dictionary it was made from (the Database's lives for the process).
class DbShootWindcorr {
public:
    explicit DbShootWindcorr(const engine::ValueMap& windCorr) : map_(&windCorr) {}

    /// The shift for a wind level: the entry under "-2", "-1", "1" or "2" for those levels and
    /// under "0" for every other level (0 included), converted to float. 0 when the entry is
    /// missing (the shipped file has all five).
    float value(int wind) const;

private:
    const engine::ValueMap* map_;
};

/// A view of the root dictionary of shoot.plist. Copied by value; valid as long as the
/// dictionary it was made from.
class DbShoot {
public:
    explicit DbShoot(const engine::ValueMap& root) : map_(&root) {}

    /// The wind correction table ("wind_corr"); a view of an empty table when the key is
    /// missing or is no dictionary (every level then reads 0).
    DbShootWindcorr wind_corr() const;  // NOLINT(readability-identifier-naming): named after the key
    /// The hit radius of a target divided by half the width of its marker image
    /// ("target_radius_to_width_2") as float; 0 when the key is missing.
    float target_radius_to_width_2() const;  // NOLINT(readability-identifier-naming): the key's name

private:
    const engine::ValueMap* map_;
};

class Database {
public:
    static Database* i();

    /// The root dictionary of tracks.plist, loaded on the first call that finds it empty. The
    /// reference stays valid for the process (later loads fill the same dictionary).
    const engine::ValueMap& tracks();
    /// A view of the root dictionary of shoot.plist, loaded like tracks().
    DbShoot shoot();

    /// The catalogue array "list" of tracks.plist, or nullptr after one log line:
    ///   [EE] Internal data format error: tracks.plist don't contains key at path "/list".
    ///   [EE] Internal data format error: tracks.plist contains at path "/list" not a Vector.
    /// Every caller that uses the list goes through here and does nothing on nullptr. Loads
    /// tracks.plist like tracks(). The pointer stays valid until the next load (that is, for
    /// as long as the catalogue has been loaded once).
    const engine::ValueVector* trackList();

    /// Drops the tables, so that the next i() reads the files again. Tests only.
    static void resetForTests();

private:
    friend class engine::Singleton<Database>;
    Database() = default;

    engine::ValueMap tracks_;
    engine::ValueMap shoot_;
};

}  // namespace game
