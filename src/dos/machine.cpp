// The way out and the heap of the DOS build. Heap blocks are DOS memory
// blocks (int 21h 48h/49h/4Ah): what the shell does not hold stays DOS's, so
// a child has the rest of conventional memory to load into.
#include "pc/machine.h"
#include "pc/memory.h"

#include <cstdint>
#include <cstring>

#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/console.h"

namespace bp {

namespace {

std::size_t blocks_in_use = 0;
bool exhausted = false;

void* block_pointer(std::uint16_t seg) { return real::at_linear(std::uint32_t{seg} << 4); }
std::uint16_t block_segment(void* p) { return static_cast<std::uint16_t>(real::linear_of(p) >> 4); }

// A block's size from its memory control block, the paragraph before it.
std::size_t block_size(void* p) {
    auto* mcb = static_cast<const unsigned char*>(p) - 16;
    return std::size_t{static_cast<std::uint16_t>(mcb[3] | mcb[4] << 8)} * 16;
}

}  // namespace

// A tick is 54.9 ms; 55 is near enough for pacing.
std::uint32_t clock_ms() { return *static_cast<volatile std::uint32_t*>(real::at_linear(0x46C)) * 55; }

void exit(int status) {
    key_source_exit();
    real::regs r;
    r.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
    real::dos(r);
    for (;;) {}
}

// Without the 4 GB limits neither the heap nor the video buffer can be
// reached: the screen stays as the child left it, the user screen, and the
// program ends as it refuses to start, through DOS alone.
void real::flat_mode_lost() {
    // Data, not read-only data: what lies past the stack needs the limits.
    static char why[] =
        "bluepanel: the processor no longer runs in real mode (a memory manager was\r\n"
        "started), so the 4 GB data limits cannot be set again. bluepanel ends.\r\n$";
    real::regs r;
    r.ax = 0x0900;
    r.dx = real::near_offset(why);
    real::dos(r);
    r.ax = 0x4C02;
    real::dos(r);
    for (;;) {}
}

void* malloc(std::size_t size) {
    // A DOS block holds at most 1 MB; the 16-bit count of paragraphs says so.
    if (exhausted || size > 0xFFFF0) return nullptr;
    real::regs r;
    r.ax = 0x4800;
    r.bx = paragraphs(size ? size : 1);
    if (!real::dos(r)) return nullptr;
    ++blocks_in_use;
    return block_pointer(r.ax);
}

void* calloc(std::size_t count, std::size_t size) {
    if (count && size > 65535 / count) return nullptr;
    void* p = malloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

void* realloc(void* block, std::size_t size) {
    if (!block) return malloc(size);
    if (exhausted || size > 0xFFFF0) return nullptr;
    std::size_t old = block_size(block);
    real::regs r;
    r.ax = 0x4A00;
    r.bx = paragraphs(size ? size : 1);
    // DOS 2 and 3 swap the segment into ES; the call takes it from there.
    std::uint16_t seg = block_segment(block);
    bool resized;
    asm volatile("pushw %%es\n\tmovw %[seg], %%es\n\tint $0x21\n\tsetnc %[ok]\n\tpopw %%es"
                 : [ok] "=qm"(resized), "+a"(r.ax), "+b"(r.bx)
                 : [seg] "r"(seg)
                 : "cc", "memory");
    if (resized) return block;
    void* p = malloc(size);
    if (!p) return nullptr;
    std::memcpy(p, block, old < size ? old : size);
    free(block);
    return p;
}

void free(void* block) {
    if (!block) return;
    std::uint16_t seg = block_segment(block);
    std::uint16_t ax = 0x4900;
    asm volatile("pushw %%es\n\tmovw %[seg], %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax)
                 : [seg] "r"(seg)
                 : "cc", "memory");
    --blocks_in_use;
}

std::size_t heap_blocks() { return blocks_in_use; }

void set_heap_exhausted(bool on) { exhausted = on; }

void machine_reset() {
    exhausted = false;
    console_reset();
}

}  // namespace bp
