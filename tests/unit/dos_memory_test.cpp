/*
 * Builds the conventional memory image of a DOS machine and reads it back the way a DOS program
 * would, through control blocks, interrupt vectors and program prefixes. The walk starts at the
 * first control block; the shell is found by its place before the last block, and its prefix leads
 * to its environment. All of this lives in one shared simulated memory, so after each new build
 * the chain must be walked again before a segment is used. The last test looks at the same image
 * through the memory map on the screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "memmap/memory_map.h"
#include "pc/cp866.h"
#include "host/pc/pc_dos_memory.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video.h"

namespace bp {
namespace {

using test::screen_text;

// The segment is that of the memory itself, one paragraph past its control block, and the size is
// in paragraphs of 16 bytes. Owner 0 means free, 8 the system, otherwise the owning program's
// segment. The kind is 'M' when another block follows and 'Z' for the last.
struct block {
    std::uint16_t seg, size, owner;
    char kind;
};

// Walks the chain from its first control block, checking every link.
std::vector<block> walk_chain() {
    std::vector<block> out;
    std::uint16_t mcb = dos_first_mcb;
    // A damaged chain could run in a circle; the limit ends the walk, and the tests that expect a
    // 'Z' at the end then fail.
    for (int guard = 0; guard < 100; ++guard) {
        block b{static_cast<std::uint16_t>(mcb + 1), peek(mcb, 3), peek(mcb, 1), static_cast<char>(peekb(mcb, 0))};
        out.push_back(b);
        // A block of a wrong kind also ends the walk, but it is already in the list for the test
        // to see.
        if (b.kind != 'M') break;
        // The next control block lies right behind the memory: one at 1000h with size 20h has its
        // memory at 1001h, and the next is at 1021h.
        mcb = static_cast<std::uint16_t>(b.seg + b.size);
    }
    return out;
}

// The environment strings of a block, up to the double NUL.
std::vector<std::string> env_strings(std::uint16_t env) {
    std::vector<std::string> out;
    std::string cur;
    for (std::uint16_t p = 0; p < 0x8000; ++p) {
        char c = static_cast<char>(peekb(env, p));
        if (c) {
            cur += c;
            continue;
        }
        // A NUL with nothing collected is the second of the pair: "A=1", NUL, "B=2", NUL, NUL
        // gives two strings.
        if (cur.empty()) break;
        out.push_back(cur);
        cur.clear();
    }
    return out;
}

const std::string shell_path = "C:\\WORK\\BLUEPANEL.EXE";

TEST(DosMemory, ChainRunsFromTheSystemToTheLastFreeBlock) {
    machine_reset();
    build_conventional_memory({"HOME=/root", "TERM=xterm"}, shell_path);
    std::vector<block> chain = walk_chain();
    // Blocks are also indexed from the end below, up to the third last, so a short chain must stop
    // the test here.
    ASSERT_GE(chain.size(), 5u);
    EXPECT_EQ(chain.back().kind, 'Z');
    EXPECT_EQ(chain.back().owner, 0);
    // The sizes add up to the top of memory exactly, with no gap and no overrun.
    EXPECT_EQ(chain.back().seg + chain.back().size, dos_memory_top);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) EXPECT_EQ(chain[i].kind, 'M') << i;

    // System blocks come first, then the interpreter, which vector 2Eh names.
    std::uint16_t command = peek(0, 0xBA);
    // Vector 2Eh lies at 2Eh * 4 = B8h with its offset word first, so its segment is at BAh.
    EXPECT_EQ(firstpsp(), command);
    std::size_t k = 0;
    while (chain[k].seg != command) {
        EXPECT_EQ(chain[k].owner, 0x0008);
        ++k;
    }
    ASSERT_GE(k, 1u);
    EXPECT_EQ(chain[k].owner, command);
    // CDh 20h is INT 20h, the instruction that opens a program segment prefix; the word at 2Ch in
    // the prefix is the environment's segment.
    EXPECT_EQ(peekb(command, 0), 0xCD);
    EXPECT_EQ(peekb(command, 1), 0x20);
    std::vector<std::string> comspec = env_strings(peek(command, 0x2C));
    ASSERT_FALSE(comspec.empty());
    EXPECT_EQ(comspec[0], "COMSPEC=C:\\COMMAND.COM");

    // The shell's own block is self-owned, and its environment block is its.
    const block& shell = chain[chain.size() - 2];
    EXPECT_EQ(shell.owner, shell.seg);
    EXPECT_EQ(peekb(shell.seg, 0), 0xCD);
    std::uint16_t env = peek(shell.seg, 0x2C);
    EXPECT_EQ(chain[chain.size() - 3].seg, env);
    EXPECT_EQ(chain[chain.size() - 3].owner, shell.seg);
    ASSERT_NE(exe_name(shell.seg), nullptr);
    EXPECT_EQ(std::string(exe_name(shell.seg)), shell_path);

    // Every other vector points somewhere harmless.
    std::uint16_t seg = peek(0, 0x21 * 4 + 2), off = peek(0, 0x21 * 4);
    // CFh is IRET: an interrupt through this vector returns at once. Vector 21h stands as the
    // sample.
    EXPECT_EQ(peekb(seg, off), 0xCF);
}

TEST(DosMemory, ShellEnvironmentKeepsWhatConvertsAndFits) {
    machine_reset();
    build_conventional_memory({"PATH=/usr/bin", "", "GREETING=привет", "EMOJI=\xF0\x9F\x98\x80", "LANG=C"}, shell_path);
    std::vector<block> chain = walk_chain();
    std::uint16_t shell = chain[chain.size() - 2].seg;
    std::vector<std::string> strings = env_strings(peek(shell, 0x2C));
    // The empty string is dropped, as it would read as the end of the environment. The emoji has
    // no CP866 character, so its whole string goes, while LANG after it stays.
    std::vector<std::string> want = {"PATH=/usr/bin", std::string("GREETING=") + "привет"_866, "LANG=C"};
    EXPECT_EQ(strings, want);
    EXPECT_EQ(std::string(exe_name(shell)), shell_path);

    // Far more than 32 KB: as many as fit, and the path is still found.
    std::vector<std::string> big;
    // Each string takes about 1005 bytes with its NUL, so some 32 of the 100 fit in 32 KB; the
    // bounds below leave room around that.
    for (int i = 0; i < 100; ++i) {
        std::string v = "V";
        v += std::to_string(i);
        v += '=';
        v.append(1000, 'x');
        big.push_back(v);
    }
    build_conventional_memory(big, shell_path);
    chain = walk_chain();
    ASSERT_EQ(chain.back().kind, 'Z');
    shell = chain[chain.size() - 2].seg;
    strings = env_strings(peek(shell, 0x2C));
    EXPECT_GE(strings.size(), 30u);
    EXPECT_LT(strings.size(), 100u);
    ASSERT_NE(exe_name(shell), nullptr);
    EXPECT_EQ(std::string(exe_name(shell)), shell_path);

    // No strings at all: the path can still be found.
    build_conventional_memory({}, shell_path);
    chain = walk_chain();
    shell = chain[chain.size() - 2].seg;
    ASSERT_NE(exe_name(shell), nullptr);
    EXPECT_EQ(std::string(exe_name(shell)), shell_path);
}

TEST(DosMemory, MapOfTheBuiltImageAndTheScreenKept) {
    std::vector<std::string> owners;
    bool screen_kept = false;
    test::run_with_keys(
        [&] {
            // The array counts rows from 0 and screen_text from 1, so index 24 is row 25.
            for (int x = 0; x < 80; ++x) (*screen_ptr)[24][x] = {'#', 0x1E};
            build_conventional_memory({"HOME=/root"}, shell_path);
            // Read before memory() runs, since the map draws on the same screen.
            screen_kept = test::screen_text(25, 1, 80) == std::string(80, '#') && test::attr_at(80, 25) == 0x1E;
            memory();
        },
        {bios_key::enter, bios_key::enter}, [&](std::size_t i) {
            // Only the first look at the screen is read; later ones would add the owners again.
            if (i) return;
            for (int row = 8; row <= 19; ++row) {
                std::string owner = screen_text(row, 44, 72);
                while (!owner.empty() && owner.back() == ' ') owner.pop_back();
                if (!owner.empty()) owners.push_back(owner);
            }
        });
    EXPECT_TRUE(screen_kept);
    // In memory order: the interpreter's two blocks, the shell's environment and program, then the
    // free rest.
    std::vector<std::string> want = {"COMMAND.COM", "COMMAND.COM", shell_path, shell_path, "Free block"};
    EXPECT_EQ(owners, want);
}

}  // namespace
}  // namespace bp
