// Real-mode memory: the PC's first megabyte, addressed by segment and
// offset (emulated on the host, host/pc/pc_memory.h). The video buffer lives at
// B800:0000 inside it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bp {

constexpr std::size_t real_memory_size = std::size_t{1} << 20;

// Linear address of seg:off; wraps at one megabyte as a real-mode PC does.
constexpr std::uint32_t linear(std::uint16_t seg, std::uint16_t off) {
    return ((std::uint32_t{seg} << 4) + off) & (real_memory_size - 1);
}

// Paragraphs (16 bytes each) that hold this many bytes.
constexpr std::uint16_t paragraphs(std::size_t bytes) { return static_cast<std::uint16_t>((bytes + 15) / 16); }

// Bytes, each machine its own way; words of two bytes over them, once.

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off);
std::uint16_t peek(std::uint16_t seg, std::uint16_t off);  // little-endian word
void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v);
void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t v);

}  // namespace bp
