#include "pc/machine.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace bp {

namespace {
// Blocks handed out, so that a new run of the machine starts with an empty heap.
std::unordered_set<void*>& blocks() {
    // Never destroyed, so that blocks still in use at exit stay reachable.
    static auto* b = new std::unordered_set<void*>;
    return *b;
}
bool exhausted = false;
}  // namespace

void exit(int status) { throw program_exit{status}; }

std::uint32_t clock_ms() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void* malloc(std::size_t size) {
    if (exhausted) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) blocks().insert(p);
    return p;
}

void* calloc(std::size_t count, std::size_t size) {
    if (exhausted || (size && count > 65535 / size)) return nullptr;
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (p) blocks().insert(p);
    return p;
}

void* realloc(void* block, std::size_t size) {
    if (!block) return malloc(size);
    if (exhausted) return nullptr;
    // Forgotten first: once the block has moved its old address means nothing.
    blocks().erase(block);
    void* p = std::realloc(block, size ? size : 1);
    blocks().insert(p ? p : block);  // a failed realloc leaves the block as it was
    return p;
}

void free(void* block) {
    if (block && blocks().erase(block)) std::free(block);
}

std::size_t heap_blocks() { return blocks().size(); }

void set_heap_exhausted(bool on) { exhausted = on; }

void machine_reset() {
    video_reset();
    console_reset();
    keyboard_reset();
    exhausted = false;
    for (void* p : blocks()) std::free(p);
    blocks().clear();
}

}  // namespace bp
