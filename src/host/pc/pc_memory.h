// The host's real-mode memory: the PC's first megabyte, emulated.
#pragma once
#include <cstdint>

#include "pc/memory.h"

namespace bp {

extern std::uint8_t real_memory[real_memory_size];

}  // namespace bp
