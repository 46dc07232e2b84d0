#include "host/pc/pc_dos_memory.h"

#include <cstring>

#include "host/text/cp866_text.h"
#include "host/pc/pc_memory.h"

namespace bp {

namespace {

constexpr std::uint16_t system_owner = 0x0008;    // DOS marks its own blocks so
constexpr std::uint16_t bios_segment = 0xF000;
constexpr std::uint16_t bios_iret = 0xFF53;       // every vector the shell does not care about
constexpr std::uint16_t command_psp_size = 0x00BD;
constexpr std::uint16_t command_env_size = 0x0020;
constexpr std::uint16_t shell_psp_size = 0x1800;  // 96 KB: code, data and the far heap's start
constexpr std::size_t env_limit = 32768;

void write_mcb(std::uint16_t mcb, char kind, std::uint16_t owner, std::uint16_t size) {
    pokeb(mcb, 0, static_cast<std::uint8_t>(kind));
    poke(mcb, 1, owner);
    poke(mcb, 3, size);
}

void write_bytes(std::uint16_t seg, std::uint16_t off, const std::string& bytes) {
    for (unsigned char c : bytes) pokeb(seg, off++, c);
}

void write_psp(std::uint16_t psp, std::uint16_t parent, std::uint16_t env) {
    pokeb(psp, 0, 0xCD);  // INT 20h
    pokeb(psp, 1, 0x20);
    poke(psp, 2, dos_memory_top);  // first segment past the program's memory
    poke(psp, 0x16, parent);
    poke(psp, 0x2C, env);
    pokeb(psp, 0x80, 0);     // empty command tail
    pokeb(psp, 0x81, 0x0D);
}

// Strings, the NUL that ends them, the count word 1 and the program path.
// With no strings at all the environment still opens with a double NUL, so
// that the path behind it can be found.
std::string environment_block(const std::vector<std::string>& strings, const std::string& path) {
    std::string block;
    for (const std::string& s : strings) block += s + '\0';
    if (block.empty()) block += '\0';
    block += '\0';
    block += '\x01';
    block += '\0';
    block += path;
    block += '\0';
    return block;
}

std::vector<std::string> dos_environment(const std::vector<std::string>& environment, std::size_t path_len) {
    std::vector<std::string> out;
    std::size_t used = 0;
    const std::size_t tail = 1 + 2 + path_len + 1;  // NUL, count, path, NUL
    for (const std::string& s : environment) {
        std::string dos;
        // An empty string would end the environment early.
        if (s.empty() || !utf8_to_cp866(s, dos) || std::memchr(dos.data(), 0, dos.size())) continue;
        if (used + dos.size() + 1 + tail > env_limit) continue;
        used += dos.size() + 1;
        out.push_back(std::move(dos));
    }
    return out;
}

}  // namespace

void build_conventional_memory(const std::vector<std::string>& environment, const std::string& program_path) {
    std::memset(real_memory, 0, std::size_t{dos_memory_top} << 4);
    pokeb(bios_segment, bios_iret, 0xCF);  // IRET
    for (std::uint16_t v = 0; v < 256; ++v) {
        poke(0, static_cast<std::uint16_t>(v * 4), bios_iret);
        poke(0, static_cast<std::uint16_t>(v * 4 + 2), bios_segment);
    }
    poke(0, 0x2E * 4, 0x0108);  // the interpreter's entry for INT 2Eh
    poke(0, 0x2E * 4 + 2, dos_command_psp);
    poke(0x0040, 0x13, dos_memory_top / 64);  // conventional memory in KB

    // The system's blocks: buffers, files and device drivers.
    std::uint16_t mcb = dos_first_mcb;
    write_mcb(mcb, 'M', system_owner, 0x0100);
    mcb = static_cast<std::uint16_t>(mcb + 0x0100 + 1);
    std::uint16_t sys2 = static_cast<std::uint16_t>(dos_command_psp - 1 - mcb - 1);
    write_mcb(mcb, 'M', system_owner, sys2);
    mcb = static_cast<std::uint16_t>(mcb + sys2 + 1);

    // The command interpreter and its environment.
    std::uint16_t command_env = static_cast<std::uint16_t>(dos_command_psp + command_psp_size + 1);
    write_mcb(mcb, 'M', dos_command_psp, command_psp_size);
    write_psp(dos_command_psp, dos_command_psp, command_env);
    write_mcb(static_cast<std::uint16_t>(command_env - 1), 'M', dos_command_psp, command_env_size);
    write_bytes(command_env, 0,
                environment_block({"COMSPEC=C:\\COMMAND.COM", "PROMPT=$P$G", "PATH=C:\\DOS"},
                                  "C:\\COMMAND.COM"));

    // The shell: its environment, then its PSP block.
    std::string env = environment_block(dos_environment(environment, program_path.size()), program_path);
    std::uint16_t env_size = paragraphs(env.size());
    std::uint16_t shell_env = static_cast<std::uint16_t>(command_env + command_env_size + 1);
    std::uint16_t shell_psp = static_cast<std::uint16_t>(shell_env + env_size + 1);
    write_mcb(static_cast<std::uint16_t>(shell_env - 1), 'M', shell_psp, env_size);
    write_bytes(shell_env, 0, env);
    write_mcb(static_cast<std::uint16_t>(shell_psp - 1), 'M', shell_psp, shell_psp_size);
    write_psp(shell_psp, dos_command_psp, shell_env);

    // What is left, up to the video area.
    std::uint16_t free_seg = static_cast<std::uint16_t>(shell_psp + shell_psp_size + 1);
    write_mcb(static_cast<std::uint16_t>(free_seg - 1), 'Z', 0, static_cast<std::uint16_t>(dos_memory_top - free_seg));
}

}  // namespace bp
