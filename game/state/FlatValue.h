#pragma once
// A compact copy of a value tree in one byte string, for handing the profile to the I/O worker.
//
// save() runs on the main thread after every setter, so the copy it takes must be cheap:
// writing the flat form is a single walk with no allocation per node (one buffer, sized from
// a hint), a few microseconds for a usual profile. The worker turns it back into values.
// The bytes never leave the process and have no fixed layout beyond this pair of calls.
//
// Layout: a tag byte, then for integers and reals their bytes, for strings a 32-bit length
// and the bytes, for vectors a 32-bit count and the elements, for maps a 32-bit count and for
// each entry the key (as a string) and the value.
//
// Threads: no shared state; any thread.

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace game::flatvalue {

/// Replaces out with the flat form of map. sizeHint is the expected size in bytes (the last
/// copy's, a little more): the buffer is allocated once at that size and grows only when the
/// copy is larger.
void write(const engine::ValueMap& map, std::string& out, size_t sizeHint);

/// The value written by write() (a map). Bytes that end early give what was read up to there,
/// never a read past the end.
engine::Value read(const std::string& data);

}  // namespace game::flatvalue
