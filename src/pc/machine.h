// Power, heap and clock of the virtual PC: the far heap the shell allocates
// from, the way out of the program, and a clock for pacing long work.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bp {

// Thrown by exit(): whoever runs the machine catches it, puts the terminal
// back and ends with the status.
struct program_exit {
    int status;
};

[[noreturn]] void exit(int status);

// Far heap. Blocks are tracked so that a new run starts with an empty heap.
void* malloc(std::size_t size);
void* calloc(std::size_t count, std::size_t size);  // fails past 65535 bytes
void* realloc(void* block, std::size_t size);
void free(void* block);
std::size_t heap_blocks();  // blocks in use
// While set, every allocation fails as on a full far heap, the state a
// program meets when DOS has no memory left; machine_reset clears it.
void set_heap_exhausted(bool on);

// Milliseconds on a clock that only goes forward (the count wraps, and on
// DOS goes back to 0 at midnight: take differences, unsigned), cheap to
// read: on the host the monotonic clock, on DOS the BIOS's timer ticks at
// 0040:006C, 18.2 a second, so that it moves in steps of 55 ms.
std::uint32_t clock_ms();

// Power-on state: video buffer, console, keyboard and heap as new.
void machine_reset();

}  // namespace bp
