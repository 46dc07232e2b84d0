// Children of the DOS build: DOS exec (int 21h 4B00h) of the interpreter
// COMSPEC names, with "/C" and the command, or of a program file as named.
// The child's output starts at the hardware cursor and what it leaves there
// is where the console goes on.
#include "pc/process.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "dos/environment.h"
#include "dos/real.h"
#include "pc/console.h"
#include "pc/program_file.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/texts.h"

namespace bp {

namespace {

#pragma pack(push, 1)
struct exec_block {
    std::uint16_t environment;  // 0: the child gets a copy of ours
    std::uint16_t tail_off, tail_seg;
    std::uint16_t fcb1_off, fcb1_seg;
    std::uint16_t fcb2_off, fcb2_seg;
};
#pragma pack(pop)

char program[128];
// PSP:80h as DOS keeps it: the count, at most 126 characters, the CR.
unsigned char tail[128];
constexpr std::size_t max_tail = sizeof tail - 2;
exec_block block;

// Our own environment holds COMSPEC; empty when unset.
bool comspec(char* out, std::size_t size) { return environment_value("COMSPEC", out, size); }

// False, with nothing set, for a text DOS cannot take.
bool set_tail(const char* text) {
    std::size_t n = std::strlen(text);
    if (n > max_tail) {
        errno = EINVAL_DOS;
        return false;
    }
    tail[0] = static_cast<unsigned char>(n);
    std::memcpy(tail + 1, text, n);
    tail[n + 1] = '\r';
    return true;
}

// Runs program with tail; the child's exit code, or -1 with errno.
int run_child() {
    std::uint16_t seg = real::image_segment();
    block.environment = 0;
    block.tail_off = real::near_offset(tail);
    block.tail_seg = seg;
    block.fcb1_off = 0x5C;
    block.fcb1_seg = seg;
    block.fcb2_off = 0x6C;
    block.fcb2_seg = seg;
    int col, row;
    console_cursor(col, row);
    present();  // the hardware cursor is where the child starts writing
    int result = real::dos_exec(real::near_offset(program), real::near_offset(&block));
    // A child that switched the processor's modes may have left real-mode
    // limits behind, or a memory manager that keeps us from setting them.
    if (!real::flat_mode_on()) real::flat_mode_lost();
    real::regs r;
    r.ax = 0x0300;
    r.bx = 0;
    real::interrupt<0x10>(r);
    console_set_cursor(r.dx & 0xFF, r.dx >> 8);
    if (result < 0) {
        real::set_dos_error(static_cast<std::uint16_t>(-result));
        return -1;
    }
    r = {};
    r.ax = 0x4D00;
    real::dos(r);
    return r.ax & 0xFF;
}

bool extension_is(const char* name, const char* ext) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    for (int i = 0; ext[i] || dot[i + 1]; ++i) {
        char c = dot[i + 1];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != ext[i]) return false;
    }
    return true;
}

}  // namespace

int system(const char* cmd) {
    char interpreter[128];
    bool there = comspec(interpreter, sizeof interpreter);
    if (!cmd) return there ? 1 : 0;
    // "/C ", then at most 123 characters: the whole tail DOS takes.
    if (!there || std::strlen(cmd) > max_tail - 3) {
        errno = ENOENT_DOS;
        return -1;
    }
    std::strcpy(program, interpreter);
    char text[max_tail + 1] = "";
    if (*cmd) {
        std::strcpy(text, "/C ");
        std::strcat(text, cmd);
    }
    set_tail(text);
    return run_child();
}

// The DOS names on the line are the entries' own: nothing to tell the interpreter.
int system_words(const char* cmd, const entry_word*, int) { return system(cmd); }

int spawnl(int, const char* path, const char* arg0, ...) {
    char text[max_tail + 1] = "";
    bool fits = true;
    va_list ap;
    va_start(ap, arg0);  // arg0 is not passed, as on DOS
    for (const char* a = va_arg(ap, const char*); a; a = va_arg(ap, const char*)) {
        fits = fits && std::strlen(text) + 1 + std::strlen(a) <= max_tail;
        if (!fits) continue;
        std::strcat(text, " ");
        std::strcat(text, a);
    }
    va_end(ap);
    // Arguments cut short would name something else: not run.
    if (!fits || !set_tail(text)) {
        errno = EINVAL_DOS;
        return -1;
    }
    if (std::strlen(path) > 120) {
        errno = ENOENT_DOS;
        return -1;
    }
    if (find_program_file(path, program, [](const char* name) { return access(name, 0) == 0; }))
        return run_child();
    errno = ENOENT_DOS;
    return -1;
}

const char* interpreter_notice() {
    char interpreter[128];
    if (comspec(interpreter, sizeof interpreter)) return nullptr;
    return tx(text::no_comspec);
}

// The editor is edit.exe of the current directory, as spawnl runs it; its
// absence is the problem, not the file it was to open.
const char* editor_problem() {
    if (access("edit.exe", 0) == 0) return nullptr;
    return tx(text::no_edit_exe);
}

// On DOS a program is a .COM, .EXE or .BAT file that is there.
int entry_program(const char* dos_name) {
    ffblk f;
    if (findfirst(dos_name, &f, FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_ARCH) != 0) {
        errno = ENOENT_DOS;
        return -1;
    }
    if (!extension_is(dos_name, "COM") && !extension_is(dos_name, "EXE") && !extension_is(dos_name, "BAT")) {
        errno = EACCES_DOS;
        return -1;
    }
    return 0;
}

int run_entry(const char* dos_name) {
    if (entry_program(dos_name) != 0) return -1;
    // A batch file needs the interpreter; a program runs itself.
    if (extension_is(dos_name, "BAT")) return system(dos_name);
    return spawnl(0, dos_name, dos_name, nullptr);
}

}  // namespace bp
