// Emulated conventional memory as DOS leaves it for a program it has just
// started: the interrupt vectors, the system's own blocks, the command
// interpreter with its environment, the shell's environment and PSP, and the
// free memory up to the video area, all on one chain of memory control blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bp {

// Segment of the first memory control block of the chain.
constexpr std::uint16_t dos_first_mcb = 0x0100;
// PSP segment of the command interpreter (vector 2Eh names it).
constexpr std::uint16_t dos_command_psp = 0x0253;
// Where free memory ends: the video area begins here.
constexpr std::uint16_t dos_memory_top = 0xA000;

// Lays out the first 640 KB; the video buffer is left as it is. environment:
// host strings (UTF-8) "NAME=value"; program_path: the shell's own path in DOS
// form, code page 866.
void build_conventional_memory(const std::vector<std::string>& environment, const std::string& program_path);

}  // namespace bp
