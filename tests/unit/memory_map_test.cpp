#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/pc/pc_machine_testing.h"
#include "headless.h"
#include "memmap/memory_map.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "host/pc/pc_memory.h"

namespace bp {
namespace {

using test::char_at;
using test::screen_text;

// Memory images written the way DOS lays them out, segment by segment.
void clear_memory() { std::memset(real_memory, 0, 0xA0000); }

void set_int2e(std::uint16_t seg) {
    poke(0, 0xB8, 0x0108);
    poke(0, 0xBA, seg);
}

void put_mcb(std::uint16_t block_seg, char kind, std::uint16_t owner, std::uint16_t size) {
    auto mcb = static_cast<std::uint16_t>(block_seg - 1);
    pokeb(mcb, 0, static_cast<std::uint8_t>(kind));
    poke(mcb, 1, owner);
    poke(mcb, 3, size);
}

void put_psp(std::uint16_t psp, std::uint16_t env) {
    pokeb(psp, 0, 0xCD);
    pokeb(psp, 1, 0x20);
    poke(psp, 0x2C, env);
}

// Strings (NUL-separated, without the last NUL), their NUL, the closing NUL,
// count 1, path, NUL. No strings give the double NUL at once.
void put_env(std::uint16_t env, const std::string& strings, const std::string& path) {
    std::string block = strings + std::string("\0\0\x01\0", 4) + path + '\0';
    for (std::size_t i = 0; i < block.size(); ++i)
        pokeb(env, static_cast<std::uint16_t>(i), static_cast<unsigned char>(block[i]));
}

// A chain of n blocks from segment 0x0300 on: a self-owned PSP block first
// (the interpreter, so firstpsp starts there), then free blocks, the last 'Z'.
void chain_of(int n, std::uint16_t size = 0x10) {
    clear_memory();
    set_int2e(0x0300);
    put_mcb(0x0200, 'M', 0x0008, 0xFF);  // a system block in front, not listed
    std::uint16_t seg = 0x0300;
    for (int i = 0; i < n; ++i) {
        put_mcb(seg, i == n - 1 ? 'Z' : 'M', i == 0 ? 0x0300 : 0, size);
        if (i == 0) put_psp(seg, 0);
        seg = static_cast<std::uint16_t>(seg + size + 1);
    }
}

// Screen row of list row y (window row y + 1) and the list's columns.
int list_row(int y) { return y + 1; }
std::string line_at(int y) { return screen_text(list_row(y), 12, 72); }
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct map_run {
    bool returned = false;
    std::size_t keys_left = 0;
    std::size_t heap_after = 0;
    text_info ti_after{};
};

map_run run_map(std::size_t keys, const std::function<void(std::size_t)>& before_key = {},
                const std::function<void()>& image = {}) {
    map_run r;
    std::vector<std::uint16_t> ks(keys, bios_key::enter);
    auto out = test::run_with_keys(
        [&] {
            if (image) image();
            memory();
            r.returned = true;
            r.heap_after = heap_blocks();
            gettextinfo(&r.ti_after);
        },
        ks, before_key);
    r.keys_left = out.keys_left;
    return r;
}

TEST(MemoryMap, ListsSegmentsLengthsAndOwners) {
    auto image = [] {
        clear_memory();
        set_int2e(0x0253);
        put_mcb(0x0100, 'M', 0x0008, 0x0151);  // system, ends at 0x0252
        put_mcb(0x0253, 'M', 0x0253, 0x0100);  // the interpreter: length 101
        put_psp(0x0253, 0x0360);
        put_mcb(0x0354, 'M', 0x0400, 0x00AA);  // the shell's environment
        put_env(0x0354, std::string("PATH=C:\\DOS\0COMSPEC=C:\\COMMAND.COM", 34), "C:\\BP\\BP.EXE");
        put_mcb(0x03FF, 'M', 0x0000, 0x0000);  // an empty free block: length 1
        put_mcb(0x0400, 'M', 0x0400, 0x0100);  // the shell
        put_psp(0x0400, 0x0354);
        put_mcb(0x0501, 'Z', 0x0000, 0x0100);  // free, last: length 100
    };
    std::vector<std::string> lines;
    std::string heads[3];
    auto r = run_map(1, [&](std::size_t) {
        for (int y = 7; y <= 12; ++y) lines.push_back(rtrim(line_at(y)));
        for (int k = 0; k < 3; ++k) heads[k] = rtrim(screen_text(k + 4, 10, 72));
    }, image);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(heads[0], "                Карта оперативной памяти");
    EXPECT_EQ(heads[1], "Сегмент:смещение   Длина блока    Спецификация файла");
    EXPECT_EQ(heads[2], "  начала блока     (параграфы)    программы владельца");
    std::vector<std::string> want = {
        " 253:0000            101        COMMAND.COM",
        " 354:0000             AB        C:\\BP\\BP.EXE",
        " 3FF:0000              1        Free block",
        " 400:0000            101        C:\\BP\\BP.EXE",
        " 501:0000            100        Free block",
        "",
    };
    EXPECT_EQ(lines, want);
    // The map ends without restoring: the picture stays, the console stays narrowed.
    EXPECT_EQ(r.keys_left, 0u);
    EXPECT_EQ(r.heap_after, 0u);
    EXPECT_EQ(rtrim(line_at(7)), want[0]);
    EXPECT_EQ(r.ti_after.winleft, 4);
    EXPECT_EQ(r.ti_after.wintop, 2);
    EXPECT_EQ(r.ti_after.winright, 76);
    EXPECT_EQ(r.ti_after.winbottom, 21);
}

TEST(MemoryMap, PagesOfTwelveLines) {
    struct {
        int blocks;
        std::size_t keys;  // keys the map waits for
    } cases[] = {{2, 1}, {12, 1}, {13, 2}, {25, 3}};
    for (auto c : cases) {
        SCOPED_TRACE(c.blocks);
        std::vector<std::vector<std::string>> pages;
        auto r = run_map(c.keys + 1, [&](std::size_t) {
            std::vector<std::string> page;
            for (int y = 7; y <= 18; ++y) page.push_back(rtrim(line_at(y)));
            pages.push_back(page);
        }, [&] { chain_of(c.blocks); });
        ASSERT_TRUE(r.returned);
        EXPECT_EQ(r.keys_left, 1u);  // the extra key is left unread
        ASSERT_EQ(pages.size(), c.keys);
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (int i = 0; i < 12; ++i) {
                int block = int(p) * 12 + i;
                if (block >= c.blocks) {
                    EXPECT_EQ(pages[p][i], "") << "page " << p << " row " << i;
                    continue;
                }
                std::uint16_t seg = static_cast<std::uint16_t>(0x0300 + block * 0x11);
                char want[80];
                std::snprintf(want, sizeof want, "%4X:0000           %4X        %s", seg,
                              block == c.blocks - 1 ? 0x10 : 0x11, block == 0 ? "COMMAND.COM" : "Free block");
                EXPECT_EQ(pages[p][i], want) << "page " << p << " row " << i;
            }
    }
}

TEST(MemoryMap, LongOwnerStopsBeforeTheFrameAndLeavesNoRemnant) {
    const std::string path45 = "C:\\" + std::string(36, 'D') + "\\X.EXE";  // 45 characters
    ASSERT_EQ(path45.size(), 45u);
    std::string first_page, after_blanking;
    unsigned char frame_first = 0, frame_after = 0;
    auto r = run_map(2, [&](std::size_t i) {
        if (i == 0) {
            first_page = screen_text(list_row(8), 12, 72);
            frame_first = char_at(73, list_row(8));
        } else {
            after_blanking = screen_text(list_row(8), 10, 72);
            frame_after = char_at(73, list_row(8));
        }
    }, [&] {
        chain_of(13);
        // Block two belongs to a program with a long path.
        put_mcb(0x0311, 'M', 0x0311, 0x10);
        put_psp(0x0311, 0x0800);
        put_env(0x0800, "A=1", path45);
    });
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(first_page, " 311:0000             11        " + path45.substr(0, 29));
    EXPECT_EQ(frame_first, 0xBA);
    EXPECT_EQ(after_blanking, std::string(63, ' '));
    EXPECT_EQ(frame_after, 0xBA);
}

TEST(MemoryMap, InterpreterSegmentZeroNamesFreeBlocksCommandCom) {
    std::string second;
    run_map(1, [&](std::size_t) { second = rtrim(line_at(8)); }, [] {
        chain_of(2);
        set_int2e(0);
    });
    EXPECT_EQ(second, " 311:0000             10        COMMAND.COM");
}

TEST(MemoryMap, OwnerWithoutUsableEnvironmentShowsNull) {
    std::string line;
    run_map(1, [&](std::size_t) { line = rtrim(line_at(8)); }, [] {
        chain_of(2);
        put_mcb(0x0311, 'Z', 0x0900, 0x10);
        put_psp(0x0900, 0x1000);
        std::memset(&real_memory[0x10000], 'e', 0x8001);  // no double NUL below 32768
    });
    EXPECT_EQ(line, " 311:0000             10        (null)");
}

TEST(MemoryMap, BrokenChainOrNoChainShowsTheErrorBox) {
    struct {
        const char* what;
        std::function<void()> image;
        std::string line7;  // what the list shows once the box is gone
    } cases[] = {
        {"broken after two lines",
         [] {
             chain_of(4);
             pokeb(0x0321, 0, 'X');  // third control block
         },
         " 300:0000             11        COMMAND.COM"},
        {"no block qualifies", [] { clear_memory(); }, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string title, message, lines89;
        std::size_t heap_in_box = 99;
        auto r = run_map(1, [&](std::size_t) {
            title = screen_text(7, 35, 41);
            message = screen_text(8, 17, 61);
            heap_in_box = heap_blocks();
        }, c.image);
        ASSERT_TRUE(r.returned);
        EXPECT_EQ(r.keys_left, 0u);
        EXPECT_EQ(title, " Error ");
        EXPECT_EQ(message, std::string(45, ' '));
        EXPECT_EQ(heap_in_box, 1u);  // only the box's own cells: the map's were dropped first
        EXPECT_EQ(r.heap_after, 0u);
        EXPECT_EQ(rtrim(line_at(7)), c.line7);
        EXPECT_EQ(r.ti_after.winleft, 4);
        EXPECT_EQ(r.ti_after.winbottom, 21);
    }
}

TEST(MemoryMap, FirstpspNeedsASelfOwnedBlockThatBeginsWithAPsp) {
    clear_memory();
    EXPECT_EQ(firstpsp(), 0);
    put_mcb(0x0400, 'M', 0x0400, 0x10);  // self-owned but no PSP
    put_mcb(0x0500, 'M', 0x0600, 0x10);  // a PSP but another owner
    put_psp(0x0500, 0);
    put_mcb(0x0700, 'Z', 0x0700, 0x10);  // not 'M'
    put_psp(0x0700, 0);
    EXPECT_EQ(firstpsp(), 0);
    put_mcb(0x0800, 'M', 0x0800, 0x10);
    put_psp(0x0800, 0);
    EXPECT_EQ(firstpsp(), 0x0800);
    // The very last segment can still qualify; nothing past it is read.
    clear_memory();
    pokeb(0xFFFE, 0, 'M');
    poke(0xFFFE, 1, 0xFFFF);
    pokeb(0xFFFF, 0, 0xCD);
    EXPECT_EQ(firstpsp(), 0xFFFF);
    pokeb(0xFFFF, 0, 0);
}

TEST(MemoryMap, ScanMcbKindsAndWrap) {
    clear_memory();
    std::uint16_t next = 0x1111, owner = 0x2222;
    put_mcb(0x0500, 'M', 0x0400, 0x0100);
    EXPECT_EQ(scan_mcb(0x0500, &next, &owner), 0x83);
    EXPECT_EQ(next, 0x0601);
    EXPECT_EQ(owner, 0x0400);
    put_mcb(0x0500, 'Z', 0x0000, 0x0100);
    EXPECT_EQ(scan_mcb(0x0500, &next, &owner), 0x82);
    EXPECT_EQ(next, 0x0100);
    EXPECT_EQ(owner, 0);
    put_mcb(0xF000, 'M', 0x0001, 0x1FFF);  // sums wrap at 16 bits
    EXPECT_EQ(scan_mcb(0xF000, &next, &owner), 0x83);
    EXPECT_EQ(next, 0x1000);
    next = 0x1111;
    owner = 0x2222;
    put_mcb(0x0500, 'm', 0x0400, 0x0100);
    EXPECT_EQ(scan_mcb(0x0500, &next, &owner), 0);
    EXPECT_EQ(next, 0x1111);
    EXPECT_EQ(owner, 0x2222);
}

TEST(MemoryMap, ExeNameFindsThePathOrNothing) {
    struct {
        const char* what;
        std::function<void()> image;
        const char* want;  // null: no path
    } cases[] = {
        {"path after the strings", [] { put_env(0x1000, "A=1", "C:\\GAMES\\PLAY.EXE"); }, "C:\\GAMES\\PLAY.EXE"},
        {"empty environment opens with a double NUL",
         [] { put_env(0x1000, "", "C:\\E.COM"); },
         "C:\\E.COM"},
        {"double NUL at the last offset scanned",
         [] {
             std::memset(&real_memory[0x10000], 'e', 0x7FFF);
             real_memory[0x10000 + 0x7FFF] = 0;
             real_memory[0x10000 + 0x8000] = 0;
             std::memcpy(&real_memory[0x10000 + 0x8003], "C:\\LAST.EXE", 12);
         },
         "C:\\LAST.EXE"},
        {"double NUL just past the scan",
         [] {
             std::memset(&real_memory[0x10000], 'e', 0x8000);
             std::memcpy(&real_memory[0x10000 + 0x8004], "C:\\LATE.EXE", 12);
         },
         nullptr},
        {"environment word 0", [] { poke(0x0900, 0x2C, 0); }, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_memory();
        put_psp(0x0900, 0x1000);
        c.image();
        const char* got = exe_name(0x0900);
        if (c.want) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.want);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
}

TEST(MemoryMap, ExeNameReadsNothingPastTheMegabyte) {
    clear_memory();
    // An environment in the last paragraph with no end there; a reader that
    // wrapped to address 0 would find this decoy.
    put_psp(0x0900, 0xFFFF);
    std::memset(&real_memory[0xFFFF0], 'e', 16);
    put_env(0x0000, "", "WRAPPED");
    poke(0x0900, 0x2C, 0xFFFF);
    EXPECT_EQ(exe_name(0x0900), nullptr);
    // A PSP so high that its environment word lies past the end.
    std::memset(&real_memory[0xFFFF0], 0, 16);
    EXPECT_EQ(exe_name(0xFFFF), nullptr);
    // The path would begin past the end.
    std::memset(&real_memory[0xFFFF0], 'e', 14);
    put_psp(0x0900, 0xFFFF);
    EXPECT_EQ(exe_name(0x0900), nullptr);
}

}  // namespace
}  // namespace bp
