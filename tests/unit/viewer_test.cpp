// The file viewer on the headless machine: the whole shell runs, Alt-F3
// opens the cursor file, and the screens are read cell by cell at every
// key wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/attributes.h"
#include "pc/texts.h"
#include "pc/video.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

using namespace bios_key;

using screen = std::vector<texel_struct>;

screen video_now() { return screen(&(*screen_ptr)[0][0], &(*screen_ptr)[0][0] + screen_rows * screen_cols); }

// The screen at each key wait (before key i is handed out), then the last.
struct walk {
    std::vector<screen> at;
    std::vector<std::string> boxes;
};

walk run_walk(std::vector<std::uint16_t> script) {
    walk w;
    error_boxes boxes;
    auto watch = boxes.watch();
    run_with_keys([] { bp::main(); }, std::move(script), [&](std::size_t i) {
        w.at.push_back(video_now());
        watch(i);
    });
    w.at.push_back(video_now());
    w.boxes = boxes.seen;
    return w;
}

// Row r of a screen as UTF-8 (through the headless reader, which reads the
// video buffer now: the screen is put back first).
std::string row_of(const screen& s, int row, int from = 1, int to = 80) {
    screen now = video_now();
    std::copy(s.begin(), s.end(), &(*screen_ptr)[0][0]);
    std::string out = screen_text(row, from, to);
    std::copy(now.begin(), now.end(), &(*screen_ptr)[0][0]);
    return out;
}

unsigned char attr_of(const screen& s, int col, int row) { return s[(row - 1) * screen_cols + col - 1].attr; }
unsigned char char_of(const screen& s, int col, int row) { return s[(row - 1) * screen_cols + col - 1].ch; }


// Numbered lines "line 0000" ... of a file.
std::string numbered(int n) {
    std::string s;
    char line[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "line %04d\n", i);
        s += line;
    }
    return s;
}

class Viewer : public ::testing::Test {
protected:
    void mount() { mount_drives({&root}, root.path()); }
    temp_dir root;
};

TEST_F(Viewer, OpensOnTheWholeScreenAndEscGivesThePanelBackExactly) {
    root.file("a.txt", "first line\nsecond\n");
    root.dir("zdir");
    mount();
    for (std::uint16_t open : {alt_f3, shift_f3}) {
        walk w = run_walk({open, esc, down, open, f10});
        SCOPED_TRACE(open);
        ASSERT_EQ(w.at.size(), 6u);
        const screen& panel = w.at[0];
        const screen& viewer = w.at[1];
        EXPECT_EQ(row_of(viewer, 1, 1, 8), " a.txt  ");
        EXPECT_EQ(trim(row_of(viewer, 1, 48)), "Text 0/18 100%");
        EXPECT_EQ(attr_of(viewer, 1, 1), attr::dialog);
        EXPECT_EQ(trim_end(row_of(viewer, 2)), "first line");
        EXPECT_EQ(trim_end(row_of(viewer, 3)), "second");
        EXPECT_EQ(trim_end(row_of(viewer, 4)), "");
        EXPECT_EQ(attr_of(viewer, 1, 2), attr::panel);
        EXPECT_EQ(row_of(viewer, 25), "1      2       3       4Hex    5       6       7Search 8Next   9       10Quit   ");
        EXPECT_EQ(attr_of(viewer, 1, 25), attr::key_number);
        EXPECT_EQ(attr_of(viewer, 26, 25), attr::key_bar);
        // Esc: the panel as it was, cell for cell.
        EXPECT_TRUE(w.at[2] == panel);
        // On a directory the key does nothing.
        EXPECT_TRUE(w.at[4] == w.at[3]);
    }
}

TEST_F(Viewer, F10EndsTheViewerNotTheShell) {
    root.file("a.txt", "x\n");
    mount();
    walk w = run_walk({alt_f3, f10, down});
    ASSERT_EQ(w.at.size(), 4u);
    EXPECT_TRUE(w.at[2] == w.at[0]);
}

// A table of key walks over 100 numbered lines: the first and last rows
// shown after them, and the place in the title.
TEST_F(Viewer, MovesByLineScreenAndToEitherEnd) {
    root.file("n.txt", numbered(100));
    mount();
    struct move_case {
        const char* name;
        std::vector<std::uint16_t> moves;
        const char* top;
        const char* bottom;
        const char* place;
    } cases[] = {
        {"opened", {}, "line 0000", "line 0022", "Text 0/1000  23%"},
        {"down two", {down, down}, "line 0002", "line 0024", "Text 20/1000  25%"},
        {"up at the top stays", {up}, "line 0000", "line 0022", "Text 0/1000  23%"},
        {"page down", {pgdn}, "line 0023", "line 0045", "Text 230/1000  46%"},
        {"page down, page up", {pgdn, pgdn, pgup}, "line 0023", "line 0045", "Text 230/1000  46%"},
        {"end", {end}, "line 0077", "line 0099", "Text 770/1000 100%"},
        {"end, down stays", {end, down}, "line 0077", "line 0099", "Text 770/1000 100%"},
        {"page down stops at the last screen", {pgdn, pgdn, pgdn, pgdn, pgdn}, "line 0077", "line 0099",
         "Text 770/1000 100%"},
        {"end, up", {end, up}, "line 0076", "line 0098", "Text 760/1000  99%"},
        {"end, home", {end, home}, "line 0000", "line 0022", "Text 0/1000  23%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        walk w = run_walk(keys({{alt_f3}, c.moves}));
        const screen& s = w.at.back();
        EXPECT_EQ(trim_end(row_of(s, 2)), c.top);
        EXPECT_EQ(trim_end(row_of(s, 24)), c.bottom);
        EXPECT_EQ(trim(row_of(s, 1, 48)), c.place);
    }
}

TEST_F(Viewer, TabsExpandControlCharactersShowLongLinesScroll) {
    std::string long_line;
    for (int i = 0; i < 30; ++i) long_line += "col" + std::to_string(100 + i).substr(1) + "-";  // "col00-col01-..."
    std::string body = std::string("a\tb\tc\r\nbell\x07 bs\x08 nul") + '\0' + " esc\x1b[2J end\n" + long_line + "\nlast\r";
    root.file("c.txt", body);
    mount();
    walk w = run_walk({alt_f3, right, right, left});
    const screen& s = w.at[1];
    // Tabs to columns 9 and 17; the CR of CR LF is no character.
    EXPECT_EQ(trim_end(row_of(s, 2)), "a       b       c");
    // Each control byte is its own cell, as the adapter pictures it; nothing
    // acts on it (the screen is not cleared, the rows stay apart).
    EXPECT_EQ(char_of(s, 5, 3), 0x07);
    EXPECT_EQ(char_of(s, 9, 3), 0x08);
    EXPECT_EQ(char_of(s, 14, 3), 0x00);
    EXPECT_EQ(char_of(s, 19, 3), 0x1B);
    EXPECT_EQ(row_of(s, 3, 20, 27), "[2J end ");
    // The long line is cut at the screen's edge; a lone CR shows.
    EXPECT_EQ(row_of(s, 4), long_line.substr(0, 80));
    EXPECT_EQ(char_of(s, 5, 5), '\r');
    // Right by 20 columns twice, Left once.
    EXPECT_EQ(row_of(w.at[2], 4), long_line.substr(20, 80));
    EXPECT_EQ(row_of(w.at[3], 4), long_line.substr(40, 80));
    EXPECT_EQ(row_of(w.at[4], 4), long_line.substr(20, 80));
    EXPECT_EQ(trim_end(row_of(w.at[4], 2)), "");  // "a       b       c" is all left of column 21
}

TEST_F(Viewer, HexViewShowsOffsetBytesAndCharacters) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i & 0xFF);
    bytes.replace(0, 5, "Hello");
    root.file("h.bin", bytes);
    mount();
    walk w = run_walk({alt_f3, f4, down, end, f4});
    const screen& hex = w.at[2];
    EXPECT_EQ(row_of(hex, 2, 1, 61), "0000000000  48 65 6C 6C 6F 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ");
    EXPECT_EQ(row_of(hex, 2, 62, 66), "Hello");
    EXPECT_EQ(char_of(hex, 72, 2), 0x0A);  // a line feed is a character here
    EXPECT_EQ(row_of(hex, 25, 25, 31), "Text   ");
    EXPECT_EQ(trim(row_of(hex, 1, 48)), "Hex  0/1000  36%");
    EXPECT_EQ(row_of(w.at[3], 2, 1, 14), "0000000010  10");
    // End: 63 rows of 16 (the last holds 8 bytes), 23 of them shown.
    const screen& end_screen = w.at[4];
    EXPECT_EQ(row_of(end_screen, 2, 1, 10), "0000000280");
    EXPECT_EQ(trim_end(row_of(end_screen, 24, 1, 61)), "00000003E0  E0 E1 E2 E3 E4 E5 E6 E7");
    EXPECT_EQ(trim(row_of(end_screen, 1, 48)), "Hex  640/1000 100%");
    // Back to text: the line that holds the first byte shown.
    EXPECT_EQ(trim(row_of(w.at[5], 1, 48)).substr(0, 9), "Text 523/");
}

TEST_F(Viewer, SearchFindsInEitherCaseAndThenTheNextMatch) {
    std::string text = numbered(60);
    text.replace(text.find("line 0030"), 9, "a Needle!");
    text.replace(text.find("line 0050"), 9, "NEEDLE...");
    root.file("s.txt", text);
    mount();
    walk w = run_walk(keys({{alt_f3, f7}, key_text("needle"), {enter, f8, f8, key_char('x'), home, f8}}));
    // After Enter: the match's line first, the match marked.
    const screen& first = w.at[9];
    EXPECT_EQ(trim_end(row_of(first, 2)), "a Needle!");
    for (int col = 1; col <= 10; ++col)
        EXPECT_EQ(attr_of(first, col, 2), col >= 3 && col <= 8 ? attr::cursor_bar : attr::panel) << col;
    const screen& next = w.at[10];
    EXPECT_EQ(trim_end(row_of(next, 2)), "NEEDLE...");
    EXPECT_EQ(attr_of(next, 6, 2), attr::cursor_bar);
    // No third: the box says so, and the view stays on the last match.
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0], "Не найдено: needle");
    EXPECT_EQ(trim_end(row_of(w.at[12], 2)), "NEEDLE...");
    // Away from the last match, the next search starts from what is shown.
    EXPECT_EQ(trim_end(row_of(w.at[13], 2)), "line 0000");
    EXPECT_EQ(trim_end(row_of(w.at[14], 2)), "a Needle!");
}

TEST_F(Viewer, Utf8IsShownByItsNearestGlyphsAndSearchedAsTyped) {
    root.file("u.txt", "Привет, мир — naïve “quotes” ✓\nвторая строка: МИР\n");
    mount();
    walk w = run_walk(keys({{alt_f3, f7}, std::vector<std::uint16_t>{0x32AC, 0x17A8, 0x13E0},
                            {enter, f8}}));
    EXPECT_EQ(trim_end(row_of(w.at[1], 2)), "Привет, мир - naive \"quotes\" √");
    EXPECT_EQ(trim_end(row_of(w.at[1], 3)), "вторая строка: МИР");
    // "мир" typed in code page 866 finds "мир", then "МИР".
    const screen& found = w.at[6];
    EXPECT_EQ(attr_of(found, 9, 2), attr::cursor_bar);
    EXPECT_EQ(attr_of(found, 11, 2), attr::cursor_bar);
    EXPECT_EQ(attr_of(found, 12, 2), attr::panel);
    const screen& again = w.at[7];
    EXPECT_EQ(trim_end(row_of(again, 2)), "вторая строка: МИР");
    EXPECT_EQ(attr_of(again, 16, 2), attr::cursor_bar);
}

TEST_F(Viewer, AFileThatCannotBeReadGetsTheErrorBox) {
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
    root.file("gone.txt", "soon gone");
    mount();
    // The pipe is no file to read; the other goes after the listing showed it.
    walk w;
    {
        error_boxes boxes;
        auto watch = boxes.watch();
        run_with_keys([] { bp::main(); }, {alt_f3, f1, down, alt_f3, f1}, [&](std::size_t i) {
            if (i == 0) ::unlink((root / "gone.txt").c_str());
            w.at.push_back(video_now());
            watch(i);
        });
        w.boxes = boxes.seen;
    }
    ASSERT_EQ(w.boxes.size(), 2u);
    EXPECT_EQ(w.boxes[0], "Файл исчез или изменён: gone.txt");
    EXPECT_EQ(w.boxes[1], "Нельзя прочитать файл pipe");
    // After the box, the panel as it was.
    EXPECT_TRUE(w.at[2] == w.at[0]);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// F1's second page lists the viewer's keys; a key closes it and the panel
// is as it was.
TEST_F(Viewer, HelpTurnsToThePageOfTheViewersKeys) {
    root.file("a.txt", "x\n");
    mount();
    walk w = run_walk({f1, pgdn, down, f10});
    ASSERT_EQ(w.at.size(), 5u);
    EXPECT_EQ(row_of(w.at[1], 2, 57, 68), " PgDn - ещё ");
    EXPECT_EQ(trim_end(row_of(w.at[2], 3, 8, 71)), "Alt-F3     просмотр текущего файла (и Shift-F3); в просмотре:");
    EXPECT_EQ(trim_end(row_of(w.at[2], 9, 8, 71)), "Esc F10    назад к панели");
    EXPECT_EQ(trim_end(row_of(w.at[2], 10, 8, 71)), "Мышь       щелчок, двойной (Enter), правой (отметка), колесо");
    EXPECT_EQ(trim_end(row_of(w.at[2], 13, 8, 71)), "Alt-.      показать скрытые записи или снова скрыть их");
    EXPECT_EQ(trim_end(row_of(w.at[2], 3 + help_page2_lines, 8, 71)), "");  // nothing of the first page left below
    EXPECT_TRUE(w.at[3] == w.at[0]);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A file of 4 GB (sparse: only its ends are written) opens, and End shows
// its last lines; the offsets are past what 32 bits hold.
TEST_F(Viewer, AFileOf4GbOpensAndShowsItsEnd) {
    constexpr long long size = (4LL << 30) + 100;
    {
        std::string path = root / "big.log";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("the first line\n", f);
        ASSERT_EQ(::ftruncate(::fileno(f), size - 20), 0);
        ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
        std::fputs("\nthe very last line\n", f);
        std::fclose(f);
    }
    mount();
    walk w = run_walk({alt_f3, end, f4, end});
    EXPECT_EQ(trim_end(row_of(w.at[1], 2)), "the first line");
    EXPECT_EQ(trim_end(row_of(w.at[2], 24)), "the very last line");
    // 22 rows of zeros above it, each a piece of 4096 bytes of the one long line.
    EXPECT_EQ(trim(row_of(w.at[2], 1, 48)), "Text 4294877264/4294967396 100%");
    // The hex view's last row: its offset in ten digits.
    EXPECT_EQ(row_of(w.at.back(), 24, 1, 10), "0100000060");
}

// Keys as the terminal sends them: Alt-F3 in its CSI form opens the viewer.
TEST_F(Viewer, AltF3FromTheTerminalOpensIt) {
    root.file("a.txt", "from the terminal\n");
    mount();
    run_with_reads([] { bp::main(); }, {"\x1b[1;3R"});
    EXPECT_EQ(trim_end(screen_text(2)), "from the terminal");
    EXPECT_EQ(screen_text(1, 1, 7), " a.txt ");
}

// Esc typed while a long search runs stops it: no box, the view stays.
TEST_F(Viewer, EscStopsALongSearch) {
    {
        FILE* f = std::fopen((root / "zeros.dat").c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(::ftruncate(::fileno(f), 64LL << 20), 0);
        std::fclose(f);
    }
    mount();
    walk w;
    error_boxes boxes;
    auto watch = boxes.watch();
    std::vector<std::uint16_t> script = keys({{alt_f3, f7}, key_text("x"), {enter, down}});
    run_with_keys([] { bp::main(); }, script, [&](std::size_t i) {
        if (i == 3) type_ahead(esc);  // while Enter's search runs
        w.at.push_back(video_now());
        watch(i);
    });
    EXPECT_TRUE(boxes.seen.empty());
    ASSERT_EQ(w.at.size(), 5u);
    // After the stopped search, the viewer waits for Down as it was.
    EXPECT_EQ(trim(row_of(w.at[4], 1, 48)), "Text 0/67108864   0%");
    EXPECT_EQ(attr_of(w.at[4], 30, 12), attr::panel);  // no notice left over
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A log that grows while it is viewed: End takes the new size. Until the
// end is shown, the place says less than 100%.
TEST_F(Viewer, EndShowsWhatALogGrewBy) {
    auto lines = [](int from, int to) {
        std::string s;
        for (int i = from; i < to; ++i) s += "l " + std::to_string(10 + i) + "\n";  // 5 bytes each
        return s;
    };
    root.file("grow.log", lines(0, 30));
    mount();
    walk w;
    run_with_keys([] { bp::main(); }, {alt_f3, end}, [&](std::size_t i) {
        if (i == 1) {
            FILE* f = std::fopen((root / "grow.log").c_str(), "ab");
            std::fputs(lines(30, 40).c_str(), f);
            std::fclose(f);
        }
        w.at.push_back(video_now());
    });
    w.at.push_back(video_now());
    EXPECT_EQ(trim(row_of(w.at[1], 1, 48)), "Text 0/150  99%");
    EXPECT_EQ(trim_end(row_of(w.at[2], 24)), "l 49");
    EXPECT_EQ(trim(row_of(w.at[2], 1, 48)), "Text 85/200 100%");
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A match 55 letters along a Cyrillic line (110 bytes of UTF-8) is shown
// where its letters stand, with no scroll to the right.
TEST_F(Viewer, AMatchAlongAUtf8LineIsInSight) {
    std::string line;
    for (int i = 0; i < 55; ++i) line += "ж";
    root.file("r.txt", "first\n" + line + "цель\n");
    mount();
    // "цель" typed in code page 866.
    walk w = run_walk(keys({{alt_f3, f7}, std::vector<std::uint16_t>{0x00E6, 0x00A5, 0x00AB, 0x00EC}, {enter}}));
    const screen& found = w.at.back();
    EXPECT_EQ(trim_end(row_of(found, 2)), line + "цель");
    EXPECT_EQ(attr_of(found, 56, 2), attr::cursor_bar);
    EXPECT_EQ(attr_of(found, 55, 2), attr::panel);
}

}  // namespace
}  // namespace bp::test
