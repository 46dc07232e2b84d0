// Prints the bytes the terminal view's writer sends for each key of four
// walks through the shell (Down inside the page, Down past the page edge in
// a 1500-entry directory of similar names, typed characters, Esc clearing
// three characters), next to the floor of each change: every changed run of
// cells written once, with one cursor move, a combined colour code where its
// colour changes, and the move back to the cursor.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/terminal/screen_writer.h"
#include "pc/console.h"
#include "host/text/cp866_text.h"
#include "pc/video.h"
#include "shell/main_loop.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace {

using bp::screen_array;

struct frame {
    screen_array cells;
    int row, col;
};

// The terminal's pen is taken to hold the colour of the cell left of the
// cursor, the last one written before it moved there.
std::size_t floor_bytes(const frame& a, const frame& b) {
    std::size_t n = 0;
    int row = a.row, col = a.col;
    int pen = a.col > 0 ? a.cells[a.row][a.col - 1].attr : -1;
    for (int r = 0; r < bp::screen_rows; ++r)
        for (int c = 0; c < bp::screen_cols;) {
            auto same = [&](int x) {
                return a.cells[r][x].ch == b.cells[r][x].ch && a.cells[r][x].attr == b.cells[r][x].attr;
            };
            if (same(c)) {
                ++c;
                continue;
            }
            n += static_cast<std::size_t>(bp::cursor_move_bytes(row, col, r, c));
            for (; c < bp::screen_cols && !same(c); ++c) {
                if (b.cells[r][c].attr != pen) n += 8;  // ESC [ f g ; b g m
                pen = b.cells[r][c].attr;
                std::string g;
                bp::append_utf8(g, bp::cp866_glyph[b.cells[r][c].ch]);
                n += g.size();
            }
            row = c == bp::screen_cols ? -1 : r;
            col = c == bp::screen_cols ? -1 : c;
        }
    return n + static_cast<std::size_t>(bp::cursor_move_bytes(row, col, b.row, b.col));
}

// The frames the shell shows before each key and after the last one.
std::vector<frame> frames_of(std::vector<std::uint16_t> keys) {
    std::vector<frame> frames;
    auto grab = [&] {
        frame f;
        std::memcpy(&f.cells, bp::screen_ptr, sizeof f.cells);
        bp::console_cursor(f.col, f.row);
        frames.push_back(f);
    };
    keys.push_back(bp::bios_key::f1);  // one more wait shows the last key's screen
    bp::test::run_with_keys([] { bp::main(); }, keys, [&](std::size_t) { grab(); });
    return frames;
}

void walk(const char* title, const std::vector<std::uint16_t>& lead, const std::vector<std::uint16_t>& measured) {
    std::vector<std::uint16_t> keys = lead;
    keys.insert(keys.end(), measured.begin(), measured.end());
    std::vector<frame> f = frames_of(keys);
    bp::screen_writer w(256, false);
    std::string out;
    w.update(f[0].cells, f[0].row, f[0].col, out);  // the terminal shows the first frame
    std::printf("%s\n", title);
    // Replay frame by frame: what the writer sends for each key.
    for (std::size_t i = 1; i < f.size(); ++i) {
        std::string bytes;
        w.update(f[i].cells, f[i].row, f[i].col, bytes);
        if (i <= lead.size()) continue;
        std::size_t fl = floor_bytes(f[i - 1], f[i]);
        std::printf("  key %zu: %4zu bytes, floor %4zu, ratio %.2f\n", i - lead.size(), bytes.size(), fl,
                    fl ? static_cast<double>(bytes.size()) / static_cast<double>(fl) : 0.0);
    }
}

}  // namespace

int main() {
    using namespace bp;
    if (!test::use_own_interpreter()) ::setenv("COMSPEC", "/bin/false", 1);
    test::temp_dir small, big;
    for (int i = 0; i < 10; ++i) small.file("FILE" + std::to_string(i) + ".TXT", "x");
    for (int i = 0; i < 1500; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "report_2024_%04d.txt", i);
        int fd = ::open((big / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
    test::mount_drives({&small}, small.path());
    walk("Down inside the page (10 files):", {}, std::vector<std::uint16_t>(5, bios_key::down));
    walk("Typed characters (\"echo\"):", {}, test::key_text("echo"));
    walk("Esc clearing three characters:", test::key_text("abc"), {bios_key::esc});
    test::mount_drives({&big}, big.path());
    walk("Down past the page edge (1500 similar names):", std::vector<std::uint16_t>(19, bios_key::down),
         std::vector<std::uint16_t>(5, bios_key::down));
    return 0;
}
