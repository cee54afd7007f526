#pragma once
// The game's own byte scrambler for its local text files (the save, the player-made levels, the
// autosave and the published-level cache). It keeps the files from being read or edited at a
// glance; it is no protection against a determined reader and holds no secret.
//
// Layout: a 10-byte header of random bytes, then the data after two passes: a mask pass keyed by
// the header and the position, then a chaining pass, so that the same text never gives the same
// bytes twice and a changed byte changes everything after it.
#include <cstddef>
#include <optional>

#include "engine/crypto/Bytes.h"

namespace game::ByteScrambler {

inline constexpr std::size_t kHeaderSize = 10;

engine::Bytes Scramble(engine::ByteView data);
// nullopt when the input is shorter than the header (no file this program wrote).
std::optional<engine::Bytes> Unscramble(engine::ByteView scrambled);

}  // namespace game::ByteScrambler
