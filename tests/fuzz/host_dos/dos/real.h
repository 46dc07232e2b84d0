// The DOS build's real-mode header as the host sees it, for compiling the
// DOS build's environment reader into a fuzz target: the program's segment
// is where the target put its PSP in the host's emulated memory.
#pragma once
#include <cstdint>

namespace bp::real {

extern std::uint16_t fuzz_image_segment;
inline std::uint16_t image_segment() { return fuzz_image_segment; }

}  // namespace bp::real
