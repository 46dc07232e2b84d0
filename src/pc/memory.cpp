#include "pc/memory.h"

namespace bp {

// The high byte may wrap to another paragraph's start: each byte on its own.
std::uint16_t peek(std::uint16_t seg, std::uint16_t off) {
    return static_cast<std::uint16_t>(peekb(seg, off) | (peekb(seg, static_cast<std::uint16_t>(off + 1)) << 8));
}

void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
    pokeb(seg, off, static_cast<std::uint8_t>(v & 0xFF));
    pokeb(seg, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(v >> 8));
}

}  // namespace bp
