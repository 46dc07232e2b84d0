/*
 * Lays the screen array over emulated memory at B800:0000 and blanks it on reset.
 */
#include "pc/video.h"

#include "host/pc/pc_memory.h"

namespace bp {

screen_array* screen_ptr = reinterpret_cast<screen_array*>(&real_memory[linear(0xB800, 0)]);

void video_reset() {
    for (auto& row : *screen_ptr)
        for (auto& cell : row) cell = {' ', 0x07};
}

}  // namespace bp
