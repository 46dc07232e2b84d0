// Which BIOS code a named key gets with its modifiers (the characters'
// codes are byte_key and modified_char_key of key_decoder.h).
#pragma once
#include <cstdint>

#include "host/terminal/key_decoder.h"

namespace bp::key_codes {

// The code of a named key (Up, F1, ...) with the modifier bits of a CSI
// parameter; 0 where the BIOS has none.
std::uint16_t named(named_key k, int mods);

}  // namespace bp::key_codes
