/*
 * Draws the panel into the left 40 columns of the text screen. put_win lays the frame,
 * sel_num_file works out which entry ends the page, and putdir fills the cells from the shared
 * files array, blanking those past the end. Drawing also rewrites the case of names in that array,
 * so pr_cur_str, which prints a stored name as it stands, relies on putdir having run over the
 * entry. Except for pr_cur_str, the output takes whatever text attribute the caller has set.
 */
#include "panel/panel.h"

#include <cstdio>
#include <cstring>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "shell/state.h"

namespace bp {

namespace {

// After conversion each line is exactly 40 bytes, one per column. Without _866 a box character
// would take three UTF-8 bytes and push the rest of the line to the right.
const char* const full_frame[4] = {
    "╔════════════╤═════════╤════════╤══════╗"_866,
    "║    Name    │  Size   │  Date  │ Time ║"_866,
    "║            │         │        │      ║"_866,
    "╚════════════╧═════════╧════════╧══════╝"_866,
};
const char* const brief_frame[4] = {
    "╔════════════╤════════════╤════════════╗"_866,
    "║    Name    │    Name    │    Name    ║"_866,
    "║            │            │            ║"_866,
    "╚════════════╧════════════╧════════════╝"_866,
};

// A packed DOS date and time, low half the time, high half the date.
struct ftime {
    unsigned ft_tsec, ft_min, ft_hour, ft_day, ft_month, ft_year;
};

// Date 0x586F with time 0x6DAF unpacks to day 15, month 3, year 44 (2024, counted from 1980),
// 13:45 and 15 two-second steps. The initialiser follows the field order of ftime, so the two must
// change together.
ftime unpack(const ffblk& f) {
    unsigned long t = (static_cast<unsigned long>(f.ff_fdate) << 16) | f.ff_ftime;
    return {static_cast<unsigned>(t & 0x1F), static_cast<unsigned>((t >> 5) & 0x3F),
            static_cast<unsigned>((t >> 11) & 0x1F), static_cast<unsigned>((t >> 16) & 0x1F),
            static_cast<unsigned>((t >> 21) & 0x0F), static_cast<unsigned>((t >> 25) & 0x7F)};
}

bool is_dir(const ffblk& f) { return f.ff_attrib & FA_DIREC; }

// Directories show in upper case, files in lower case; the array keeps it.
void convert_case(ffblk& f) {
    // Only ASCII letters change; Cyrillic bytes stay as they are. A second pass over the same name
    // changes nothing, so redrawing is harmless.
    for (char* p = f.ff_name; *p; ++p) {
        if (is_dir(f) && *p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        if (!is_dir(f) && *p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
}

void put_full_entry(ffblk& f) {
    convert_case(f);
    if (is_dir(f)) {
        const char* label = std::strcmp(f.ff_name, "..") == 0 ? "UP--DIR" : "SUB-DIR";
        cprintf("%-12s│ %7s │"_866, f.ff_name, label);
    } else {
        char size[10];
        format_size(ffblk_size(f), size);
        cprintf("%-12s│%9s│"_866, f.ff_name, size);
    }
    ftime t = unpack(f);
    // Two-digit years keep the column at 8 characters past 1999.
    cprintf("%2u.%02u.%02u│ %2u.%02u"_866, t.ft_day, t.ft_month, (t.ft_year + 80) % 100, t.ft_hour,
            t.ft_min);
}

}  // namespace

// Fills nine characters plus the NUL. 1000000000 has ten digits, so it becomes (1000000000 + 512)
// / 1024 = 976563 and prints as "  976563K"; adding half the scale rounds to the nearest unit.
void format_size(unsigned long long size, char out[10]) {
    static const char units[] = "KMGTPE";
    if (size <= 999999999ull) {
        std::snprintf(out, 10, "%9llu", size);
        return;
    }
    unsigned long long scale = 1024;
    for (const char* u = units; *u; ++u, scale *= 1024) {
        unsigned long long v = (size + scale / 2) / scale;
        // The unit letter takes one of the nine columns, which leaves eight for digits.
        if (v <= 99999999ull) {
            std::snprintf(out, 10, "%8llu%c", v, *u);
            return;
        }
    }
    std::snprintf(out, 10, "%9s", "huge");
}

void put_win(int mode) {
    const char* const* lines = mode == 1 ? full_frame : brief_frame;
    gotoxy(1, 1);
    cputs(lines[0]);
    gotoxy(1, 2);
    cputs(lines[1]);
    for (int row = 3; row <= 22; ++row) {
        gotoxy(1, row);
        cputs(lines[2]);
    }
    gotoxy(1, 23);
    cputs(lines[3]);
}

// Gives the index of the last visible entry, inclusive. An empty directory gives -1, which makes
// putdir blank every cell.
int sel_num_file(int first_file, int mode, int numfile) {
    int w = mode == 1 ? page_full : page_brief;
    if (numfile - first_file - 1 < w) return numfile - 1;
    return first_file + w - 1;
}

void putdir(int first_file, int last_file, int mode) {
    if (mode == 1) {
        for (int i = 0; i < 19; ++i) {
            gotoxy(2, i + 3);
            int j = first_file + i;
            if (j > last_file) cputs("            │         │        │      "_866);
            else put_full_entry(files[j]);
        }
        return;
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 19; ++i) {
            // Entries run down a column before moving right, and columns are 13 apart: 12 for the
            // name, one for the separator. With j = 1 and i = 2, entry first_file + 21 lands at
            // column 15, row 5.
            gotoxy(13 * j + 2, i + 3);
            int p = first_file + 19 * j + i;
            if (p > last_file) {
                cputs("            ");
            } else {
                convert_case(files[p]);
                cprintf("%-12s", files[p].ff_name);
            }
        }
}

// The entry must lie in the visible range, since nothing here checks it. Offset 25 gives column 25
// / 19 * 13 + 2 = 15 and row 25 % 19 + 3 = 9; offsets below 19 stay in column 2, where the full
// view has its names.
void pr_cur_str(int attr, int first_file, int file) {
    textattr(attr);
    int i = file - first_file;
    gotoxy((i / 19) * 13 + 2, (i % 19) + 3);
    cprintf("%-12s", files[file].ff_name);
    textattr(attr::panel);
}

}  // namespace bp
