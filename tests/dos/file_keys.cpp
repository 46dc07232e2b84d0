// The DOS test machine's key source: key codes from a file, and the video
// buffer written to a file at every key wait and at exit, so that a test on
// the host can read the screens the program showed in a DOS emulator.
//
// Command tail: KEYS SCREENS [VECTOR]. KEYS holds 16-bit key codes,
// little-endian; SCREENS gets one record of 4000 bytes (the 80 x 25 cells,
// character and attribute) per wait and one at exit. A wait after the last
// key ends the run with status 3, as the host's headless machine halts there.
// VECTOR gets vector 0Dh as the shell runs with it (offset, segment).
#include <cstring>

#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video.h"

namespace bp {

namespace {

// The image's 64 KB are the program's: keys are read one at a time from the
// open file, and the screen goes out a few rows at a time.
std::uint16_t keys_in = 0xFFFF, screens = 0xFFFF;  // DOS handles
char screen_copy[160];  // one row
bool dumped_last = false;

void fail(const char* why) {
    real::regs r;
    r.ax = 0x0900;
    r.dx = real::near_offset(why);
    real::dos(r);
    r.ax = 0x4C04;
    real::dos(r);
}

// Words of the command tail at PSP:80h.
void tail_word(int n, char* out) {
    int len = peekb(real::image_segment(), 0x80), at = 0, k = 0;
    for (int w = 0; w <= n; ++w) {
        while (at < len && peekb(real::image_segment(), static_cast<std::uint16_t>(0x81 + at)) == ' ') ++at;
        k = 0;
        while (at < len && k < 63) {
            char c = static_cast<char>(peekb(real::image_segment(), static_cast<std::uint16_t>(0x81 + at)));
            if (c == ' ' || c == '\r') break;
            if (w == n) out[k++] = c;
            ++at;
        }
    }
    out[k] = 0;
}

void dump() {
    // DOS writes from DS:DX: the cells go through a buffer in the image.
    const char* cells = reinterpret_cast<const char*>(screen_ptr);
    for (unsigned at = 0; at < 4000; at += sizeof screen_copy) {
        std::memcpy(screen_copy, cells + at, sizeof screen_copy);
        real::regs r;
        r.ax = 0x4000;
        r.bx = screens;
        r.cx = sizeof screen_copy;
        r.dx = real::near_offset(screen_copy);
        if (!real::dos(r) || r.ax != sizeof screen_copy) fail("BPTEST: cannot write the screens\r\n$");
    }
}

void write_vector(const char* name) {
    static std::uint16_t vector[2];
    vector[0] = peek(0, 0x34);
    vector[1] = peek(0, 0x36);
    real::regs r;
    r.ax = 0x3C00;
    r.dx = real::near_offset(name);
    if (!real::dos(r)) fail("BPTEST: cannot create the vector file\r\n$");
    r.bx = r.ax;
    r.ax = 0x4000;
    r.cx = sizeof vector;
    r.dx = real::near_offset(vector);
    if (!real::dos(r)) fail("BPTEST: cannot write the vector file\r\n$");
    r.ax = 0x3E00;
    real::dos(r);
}

}  // namespace

void key_source_start() {
    static char name[64];
    tail_word(0, name);
    real::regs r;
    r.ax = 0x3D00;
    r.dx = real::near_offset(name);
    if (!real::dos(r)) fail("BPTEST: cannot open the key file\r\n$");
    keys_in = r.ax;

    tail_word(1, name);
    r = {};
    r.ax = 0x3C00;
    r.dx = real::near_offset(name);
    if (!real::dos(r)) fail("BPTEST: cannot create the screens file\r\n$");
    screens = r.ax;
    tail_word(2, name);
    if (name[0]) write_vector(name);

    // The machine as the host's headless one starts: a blank screen in
    // light grey on black, the cursor top left.
    for (auto& row : *screen_ptr)
        for (auto& cell : row) cell = {' ', 0x07};
    console_set_cursor(0, 0);
}

std::uint16_t key_source_take() {
    static std::uint16_t key;
    dump();
    real::regs r;
    r.ax = 0x3F00;
    r.bx = keys_in;
    r.cx = sizeof key;
    r.dx = real::near_offset(&key);
    if (!real::dos(r)) fail("BPTEST: cannot read the key file\r\n$");
    if (r.ax != sizeof key) {
        dumped_last = true;
        exit(3);
    }
    return key;
}

// Keys come one a wait: none is ever waiting, so none is drained as typed ahead.
bool key_source_peek(std::uint16_t&) { return false; }

int key_source_shifts() { return 0; }

void key_source_exit() {
    if (!dumped_last) dump();
    real::regs r;
    r.ax = 0x3E00;
    r.bx = screens;
    real::dos(r);
}

}  // namespace bp
