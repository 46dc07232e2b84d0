// Emulated conventional memory: the PC's first megabyte, addressed by segment
// and offset. The video buffer lives at B800:0000 inside it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bp {

constexpr std::size_t real_memory_size = std::size_t{1} << 20;
extern std::uint8_t real_memory[real_memory_size];

// Linear address of seg:off; wraps at one megabyte as a real-mode PC does.
constexpr std::uint32_t linear(std::uint16_t seg, std::uint16_t off) {
    return ((std::uint32_t{seg} << 4) + off) & (real_memory_size - 1);
}

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off);
std::uint16_t peek(std::uint16_t seg, std::uint16_t off);  // little-endian word
void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v);
void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t v);

}  // namespace bp
