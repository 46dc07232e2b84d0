#include "pc/memory.h"

namespace bp {

std::uint8_t real_memory[real_memory_size];

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) { return real_memory[linear(seg, off)]; }

std::uint16_t peek(std::uint16_t seg, std::uint16_t off) {
    // The high byte may wrap to another paragraph's start; read each byte on its own.
    return static_cast<std::uint16_t>(peekb(seg, off) | (peekb(seg, static_cast<std::uint16_t>(off + 1)) << 8));
}

void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { real_memory[linear(seg, off)] = v; }

void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
    pokeb(seg, off, static_cast<std::uint8_t>(v & 0xFF));
    pokeb(seg, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(v >> 8));
}

}  // namespace bp
