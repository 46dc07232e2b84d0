// Real-mode memory of the DOS build: the first megabyte itself, read through
// FS (peek and poke take any segment), and the colour text buffer at
// B800:0000 as a flat pointer.
#include "pc/memory.h"
#include "pc/video.h"
#include "dos/real.h"

namespace bp {

screen_array* screen_ptr = nullptr;

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) {
    std::uint8_t v;
    std::uint32_t o = off;
    asm volatile("movw %[seg], %%fs\n\tmovb %%fs:(%[off]), %[v]" : [v] "=q"(v) : [seg] "r"(seg), [off] "r"(o) : "memory");
    return v;
}

void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v) {
    std::uint32_t o = off;
    asm volatile("movw %[seg], %%fs\n\tmovb %[v], %%fs:(%[off])" : : [seg] "r"(seg), [off] "r"(o), [v] "q"(v) : "memory");
}

// The console draws straight into the adapter's memory.
void video_reset() { screen_ptr = static_cast<screen_array*>(real::at_linear(0xB8000)); }

}  // namespace bp
