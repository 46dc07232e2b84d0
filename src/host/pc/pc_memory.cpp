/*
 * Holds the emulated memory as one array, indexed by the linear address of segment and offset.
 */
#include "host/pc/pc_memory.h"

namespace bp {

std::uint8_t real_memory[real_memory_size];

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) { return real_memory[linear(seg, off)]; }

void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { real_memory[linear(seg, off)] = v; }

}  // namespace bp
