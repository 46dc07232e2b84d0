// The DOS test machine's key source: key codes from a file, and the video
// buffer written to a file at every key wait and at exit, so that a test on
// the host can read the screens the program showed in a DOS emulator.
//
// Command tail: KEYS SCREENS [VECTOR|-] [CALLS]. KEYS holds 16-bit key codes,
// little-endian, one handed out per wait; SCREENS gets one record of 4000
// bytes (the 80 x 25 cells, character and attribute) per wait and one at exit.
// A wait after the last key ends the run with status 3, as the host's
// headless machine halts there. VECTOR gets vectors 0Ch, 0Dh, 23h and 24h as
// the shell runs with them (offset, segment each). CALLS gets the DOS calls
// the shell makes (dos_calls.S).
//
// Marks in KEYS act when the key before them has been handed out, while the
// program is busy with it:
//   FF01h code  the key is typed: it waits, and the program may look at it
//   FF02h       Ctrl-Break: DOS meets it at the program's next call
//   FF03h       the program's next write meets a disk error ("fail" allowed)
//   FF04h state the shift state (int 16h function 2) from now on
//   FF05h       as FF03h, where "fail" is not allowed (only retry and ignore)
//   FF06h       at the next wait, the chain of memory blocks goes to CALLS as
//               DOS holds it: a record (as dos_calls.S writes them) called
//               FFFFh for each block: AX its memory control block's segment,
//               BX the owner, CX the size in paragraphs, DX the type ('M',
//               'Z' for the last)
#include <cstring>

#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video.h"

extern "C" {
// Written in assembly, which takes its argument from the stack (the build
// passes arguments in registers elsewhere).
__attribute__((regparm(0))) void dos_calls_on(unsigned handle);
void dos_calls_off();
extern volatile unsigned char dos_calls_quiet, dos_calls_break, dos_calls_critical;
}

namespace bp {

namespace {

// The image's 64 KB are the program's: keys are read one at a time from the
// open file, and the screen goes out a few rows at a time.
std::uint16_t keys_in = 0xFFFF, screens = 0xFFFF, calls = 0xFFFF;  // DOS handles
char screen_copy[160];  // one row
bool dumped_last = false;

constexpr std::uint16_t mark_typed = 0xFF01, mark_break = 0xFF02, mark_disk_error = 0xFF03, mark_shifts = 0xFF04,
                        mark_disk_error_no_fail = 0xFF05, mark_chain = 0xFF06;
bool chain_at_next_wait = false;
std::uint16_t waiting[8];  // typed while the program was busy, in order
unsigned waiting_count = 0;
int shifts = 0;
std::uint16_t next_key;  // read ahead, to see the marks behind a key
bool have_next = false;

// The key source's own DOS calls are not the shell's.
struct quiet {
    quiet() { dos_calls_quiet = 1; }
    ~quiet() { dos_calls_quiet = 0; }
};

void fail(const char* why) {
    // The texts lie past the stack, where DOS cannot reach them.
    static char near[64];
    real::regs r;
    r.ax = 0x0900;
    r.dx = real::near_offset(real::near_copy(near, sizeof near, why));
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
    static std::uint16_t vector[8];
    const std::uint16_t at[] = {0x30, 0x34, 0x8C, 0x90};
    for (int i = 0; i < 4; ++i) {
        vector[2 * i] = peek(0, at[i]);
        vector[2 * i + 1] = peek(0, static_cast<std::uint16_t>(at[i] + 2));
    }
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

// The next word of the key file; false at its end.
bool read_word(std::uint16_t& word) {
    static std::uint16_t w;
    real::regs r;
    r.ax = 0x3F00;
    r.bx = keys_in;
    r.cx = sizeof w;
    r.dx = real::near_offset(&w);
    if (!real::dos(r)) fail("BPTEST: cannot read the key file\r\n$");
    if (r.ax != sizeof w) return false;
    word = w;
    return true;
}

// The key after the marks; what the marks say is done now.
bool read_key(std::uint16_t& key) {
    std::uint16_t word, arg;
    for (;;) {
        if (!read_word(word)) return false;
        if (word == mark_typed && read_word(arg)) {
            if (waiting_count < sizeof waiting / sizeof waiting[0]) waiting[waiting_count++] = arg;
        } else if (word == mark_break) {
            dos_calls_break = 1;
        } else if (word == mark_disk_error) {
            dos_calls_critical = 0x3F;  // a write to the data area; fail, retry, ignore
        } else if (word == mark_disk_error_no_fail) {
            dos_calls_critical = 0x37;  // retry and ignore only
        } else if (word == mark_chain) {
            chain_at_next_wait = true;
        } else if (word == mark_shifts && read_word(arg)) {
            shifts = arg;
        } else {
            key = word;
            return true;
        }
    }
}

// The first memory control block: the word before DOS's list of lists.
std::uint16_t first_block() {
    std::uint16_t es, bx;
    asm volatile("pushw %%es\n\tmovb $0x52, %%ah\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(es), "=b"(bx)
                 :
                 : "ax", "cc", "memory");
    return peek(es, static_cast<std::uint16_t>(bx - 2));
}

void write_chain() {
    static std::uint16_t record[6];
    std::uint16_t seg = first_block();
    for (int n = 0; n < 64; ++n) {
        record[0] = 0xFFFF;
        record[1] = seg;
        record[2] = peek(seg, 1);
        record[3] = peek(seg, 3);
        record[4] = peekb(seg, 0);
        record[5] = 0;
        real::regs r;
        r.ax = 0x4000;
        r.bx = calls;
        r.cx = sizeof record;
        r.dx = real::near_offset(record);
        real::dos(r);
        if (record[4] != 'M') return;
        seg = static_cast<std::uint16_t>(seg + record[3] + 1);
    }
}

std::uint16_t take_waiting() {
    std::uint16_t key = waiting[0];
    for (unsigned i = 1; i < waiting_count; ++i) waiting[i - 1] = waiting[i];
    --waiting_count;
    return key;
}

}  // namespace

void key_source_start() {
    quiet q;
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
    if (name[0] && std::strcmp(name, "-") != 0) write_vector(name);
    tail_word(3, name);
    if (name[0]) {
        r = {};
        r.ax = 0x3C00;
        r.dx = real::near_offset(name);
        if (!real::dos(r)) fail("BPTEST: cannot create the calls file\r\n$");
        calls = r.ax;
        dos_calls_on(calls);
    }
    have_next = read_key(next_key);

    // The machine as the host's headless one starts: a blank screen in
    // light grey on black, the cursor top left.
    for (auto& row : *screen_ptr)
        for (auto& cell : row) cell = {' ', 0x07};
    console_set_cursor(0, 0);
}

// A key typed while the program was busy is taken without a wait, as the
// BIOS hands out what its buffer holds; otherwise the key of the next wait.
std::uint16_t key_source_take() {
    quiet q;
    if (waiting_count) return take_waiting();
    dump();
    if (chain_at_next_wait && calls != 0xFFFF) write_chain();
    chain_at_next_wait = false;
    if (!have_next) {
        dumped_last = true;
        exit(3);
    }
    std::uint16_t key = next_key;
    have_next = read_key(next_key);
    return key;
}

bool key_source_peek(std::uint16_t& code) {
    if (!waiting_count) return false;
    code = waiting[0];
    return true;
}

// The scripted keys have no mouse.
bool key_source_take_any(std::uint16_t& code, mouse_event&) {
    code = key_source_take();
    return false;
}

int key_source_shifts() { return shifts; }

void key_source_exit() {
    quiet q;
    if (calls != 0xFFFF) dos_calls_off();
    if (!dumped_last) dump();
    real::regs r;
    r.ax = 0x3E00;
    r.bx = screens;
    real::dos(r);
    if (calls == 0xFFFF) return;
    r.ax = 0x3E00;
    r.bx = calls;
    real::dos(r);
}

}  // namespace bp
