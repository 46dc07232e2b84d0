// The memory map: the DOS memory-control-block chain, read straight from
// real-mode memory, listed page by page in a pop-up window.
#pragma once
#include <cstdint>

namespace bp {

// Block segment of the first block whose control block names as owner the
// PSP the block begins with; 0 when no block below FFFFh qualifies.
std::uint16_t firstpsp();
// Reads the control block in front of start_seg: 0x83 for 'M' (next block
// segment and owner filled), 0x82 for 'Z' (block size and owner filled),
// 0 for a broken chain (outputs left alone).
int scan_mcb(std::uint16_t start_seg, std::uint16_t* next_block_seg, std::uint16_t* owner_psp);
// The program path in the environment of the PSP at current_psp_seg, or null
// when that PSP has no usable environment. The text is a copy, valid until
// the next call.
const char* exe_name(std::uint16_t current_psp_seg);
// Shows the map; ends with the console still in the map's window and the
// screen left for the caller to redraw.
void memory();

}  // namespace bp
