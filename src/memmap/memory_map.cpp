#include "memmap/memory_map.h"

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/texts.h"
#include "ui/window.h"

namespace bp {

namespace {

constexpr std::uint8_t mcb_more = 'M';
constexpr std::uint8_t mcb_last = 'Z';
constexpr std::uint8_t psp_first_byte = 0xCD;  // INT 20h opens every PSP
constexpr std::uint16_t psp_env_word = 0x2C;
constexpr std::uint16_t env_scan_limit = 0x8000;
constexpr int first_row = 7, last_row = 18;  // the list's rows in the window

// Whether seg:off up to seg:off + len - 1 lies inside the megabyte, unwrapped.
bool in_megabyte(std::uint16_t seg, std::uint32_t off, std::uint32_t len) {
    return (std::uint32_t{seg} << 4) + off + len <= real_memory_size;
}

// The broken chain and the missing chain end alike: the map's cells are not
// kept, and the error box says nothing more.
void map_error() {
    release_window();
    prerr("");
}

}  // namespace

std::uint16_t firstpsp() {
    for (std::uint32_t s = 0; s < 0xFFFF; ++s) {
        auto seg = static_cast<std::uint16_t>(s);
        auto next = static_cast<std::uint16_t>(s + 1);
        if (peekb(seg, 0) == mcb_more && peek(seg, 1) == next && peekb(next, 0) == psp_first_byte)
            return next;
    }
    return 0;
}

int scan_mcb(std::uint16_t start_seg, std::uint16_t* next_block_seg, std::uint16_t* owner_psp) {
    auto mcb = static_cast<std::uint16_t>(start_seg - 1);
    std::uint8_t kind = peekb(mcb, 0);
    std::uint16_t size = peek(mcb, 3);
    if (kind == mcb_more) {
        *next_block_seg = static_cast<std::uint16_t>(start_seg + size + 1);
        *owner_psp = peek(mcb, 1);
        return 0x83;
    }
    if (kind == mcb_last) {
        *next_block_seg = size;
        *owner_psp = peek(mcb, 1);
        return 0x82;
    }
    return 0;
}

const char* exe_name(std::uint16_t current_psp_seg) {
    static char path[128];
    if (!in_megabyte(current_psp_seg, psp_env_word, 2)) return nullptr;
    std::uint16_t env_seg = peek(current_psp_seg, psp_env_word);
    if (env_seg == 0) return nullptr;
    for (std::uint16_t p = 0; p < env_scan_limit; ++p) {
        if (!in_megabyte(env_seg, p, 2)) return nullptr;
        if (peekb(env_seg, p) != 0 || peekb(env_seg, static_cast<std::uint16_t>(p + 1)) != 0) continue;
        std::uint16_t at = static_cast<std::uint16_t>(p + 4);  // past the second NUL and the count
        if (!in_megabyte(env_seg, at, 1)) return nullptr;
        std::size_t n = 0;
        while (n + 1 < sizeof path && in_megabyte(env_seg, at, 1)) {
            char c = static_cast<char>(peekb(env_seg, at++));
            if (!c) break;
            path[n++] = c;
        }
        path[n] = '\0';
        return path;
    }
    return nullptr;
}

void memory() {
    std::uint16_t start_seg, next_block_seg = 0, owner_psp = 0, seg_length, command_seg;
    int ret, y;
    const char* file_spec;

    make_window(4, 2, 76, 21, attr::dialog);
    gotoxy(7, 3);
    cputs(tx(text::memory_title));
    gotoxy(7, 4);
    cputs(tx(text::memory_head_1));
    gotoxy(7, 5);
    cputs(tx(text::memory_head_2));

    command_seg = peek(0, 0xBA);  // segment of vector 2Eh: the command interpreter's PSP
    start_seg = firstpsp();
    if (start_seg == 0) {
        map_error();
        return;
    }
    y = first_row;
    for (;;) {
        ret = scan_mcb(start_seg, &next_block_seg, &owner_psp);
        if (ret == 0) {
            map_error();
            return;
        }
        if (owner_psp == command_seg) file_spec = "COMMAND.COM";
        else if (owner_psp != 0) file_spec = exe_name(owner_psp);
        else file_spec = "Free block";
        seg_length = ret == 0x83 ? static_cast<std::uint16_t>(next_block_seg - start_seg) : next_block_seg;

        // The owner text stops short of the frame's right side.
        gotoxy(9, y);
        cprintf("%4X:0000           %4X        %.29Fs\n", start_seg, seg_length, file_spec);
        ++y;
        if (ret == 0x82) {
            bioskey(0);
            release_window();
            return;
        }
        start_seg = next_block_seg;
        if (y > last_row) {
            bioskey(0);
            for (int row = first_row; row <= last_row; ++row) {
                gotoxy(7, row);
                cprintf("%63s", "");  // every column a line can reach, up to the frame
            }
            y = first_row;
        }
    }
}

}  // namespace bp
