// The far heap of the host's virtual PC looked at and pressed: the blocks in
// use, and a heap that fails every allocation, as a program finds it when
// DOS has no memory left (machine_reset clears it).
#pragma once
#include <cstddef>

namespace bp {

std::size_t heap_blocks();
void set_heap_exhausted(bool on);

}  // namespace bp
