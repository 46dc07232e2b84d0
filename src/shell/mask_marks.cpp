#include "shell/mask_marks.h"

#include <cstdio>
#include <cstring>

#include "pc/attributes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/texts.h"
#include "shell/command_line.h"
#include "shell/state.h"
#include "ui/edit_string.h"
#include "ui/window.h"

namespace bp {

namespace {

// Code page 866: Latin and Cyrillic letters in either case.
unsigned char upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
    return c;
}

// One mask, m to end (upper case), over the whole name: '*' any run, '?'
// one character. A '*' that fails goes back to the last one and lets it
// take one more.
bool glob(const char* m, const char* end, const char* n) {
    const char* star = nullptr;
    const char* back = nullptr;
    while (*n) {
        if (m < end && (*m == '?' || *m == static_cast<char>(upper(*n)))) {
            ++m;
            ++n;
        } else if (m < end && *m == '*') {
            star = ++m;
            back = n;
        } else if (star) {
            m = star;
            n = ++back;
        } else {
            return false;
        }
    }
    while (m < end && *m == '*') ++m;
    return m == end;
}

// DOS takes a name without extension for "NAME.*" and "NAME.".
bool matches_one(const char* m, const char* end, const char* name) {
    if (glob(m, end, name)) return true;
    int cut = end - m >= 2 && end[-2] == '.' && end[-1] == '*' ? 2 : end > m && end[-1] == '.' ? 1 : 0;
    return cut && !std::strchr(name, '.') && glob(m, end - cut, name);
}

// "*.C" and the like, the masks most used: the name's end alone.
bool ends_with(const char* name, const char* tail, int len) {
    int n = static_cast<int>(std::strlen(name));
    if (n < len) return false;
    for (int k = 0; k < len; ++k)
        if (static_cast<char>(upper(static_cast<unsigned char>(name[n - len + k]))) != tail[k]) return false;
    return true;
}

// The masks read once for a whole listing: upper case, each one's bounds
// in text, whether it names directories (a trailing '\') and whether it
// has wildcards (without, it names one entry, a directory too).
struct mask_list {
    char text[64];
    struct one {
        unsigned char from, to;
        bool dirs, wild, tail;  // tail: a '*' and then no wildcard
    } masks[32];
    int count;
    bool host_shaped;  // one of them is no DOS name's shape: host names are read
};

// A mask DOS could take: at most one point, 8 characters before it and 3
// after. Any other ("*.json", "a.tar.*") is meant for host names.
bool dos_shaped(const char* m, const char* end) {
    const char* point = nullptr;
    for (const char* p = m; p < end; ++p)
        if (*p == '.') {
            if (point) return false;
            point = p;
        }
    if (!point) return end - m <= 8;
    return point - m <= 8 && end - point - 1 <= 3;
}

void read_masks(const char* masks, mask_list& l) {
    int len = 0;
    for (; masks[len] && len < 63; ++len) l.text[len] = static_cast<char>(upper(static_cast<unsigned char>(masks[len])));
    l.text[len] = 0;
    l.count = 0;
    l.host_shaped = false;
    for (int at = 0; at <= len && l.count < 32;) {
        int from = at, to;
        while (from < len && l.text[from] == ' ') ++from;
        for (to = from; to < len && l.text[to] != ',' && l.text[to] != ';';) ++to;
        at = to + 1;
        while (to > from && l.text[to - 1] == ' ') --to;
        mask_list::one& o = l.masks[l.count];
        o.dirs = to > from && (l.text[to - 1] == '\\' || l.text[to - 1] == '/');
        if (o.dirs) --to;
        if (to == from) continue;
        o.from = static_cast<unsigned char>(from);
        o.to = static_cast<unsigned char>(to);
        o.wild = false;
        for (int k = from + 1; k < to; ++k) o.wild |= l.text[k] == '*' || l.text[k] == '?';
        o.tail = l.text[from] == '*' && !o.wild && l.text[to - 1] != '.';
        o.wild |= l.text[from] == '*' || l.text[from] == '?';
        if (!dos_shaped(l.text + from, l.text + to)) l.host_shaped = true;
        ++l.count;
    }
}

bool list_matches(const mask_list& l, const char* name, bool directory) {
    for (int k = 0; k < l.count; ++k) {
        const mask_list::one& o = l.masks[k];
        bool takes = directory ? o.dirs || !o.wild : !o.dirs;
        if (!takes) continue;
        if (o.tail ? ends_with(name, l.text + o.from + 1, o.to - o.from - 1) : matches_one(l.text + o.from, l.text + o.to, name))
            return true;
    }
    return false;
}

// The entry by its listed name, and on the host, for a mask of a host
// name's shape, by the host name behind an alias ("*.json" is no mask of
// PACKAG~1.JSO). Masks of DOS's shape go by the names shown only, which
// keeps a mask over a million entries from reading a million host names.
bool entry_matches(const mask_list& l, int i) {
    const ffblk& e = files[i];
    bool directory = (e.ff_attrib & FA_DIREC) != 0;
    if (e.ff_name[0] == '.' && e.ff_name[1] == '.') return false;
    if (list_matches(l, e.ff_name, directory)) return true;
    if (!l.host_shaped || !std::strchr(e.ff_name, '~')) return false;
    char host[256];
    entry_host_name(files, numfile, i, host, sizeof host);
    return list_matches(l, host, directory);
}

}  // namespace

bool mask_matches(const char* masks, const char* name, bool directory) {
    mask_list l;
    read_masks(masks, l);
    return list_matches(l, name, directory);
}

namespace {

bool is_subject(const mask_list& l, remark_how how, int i) {
    if (how == invert_files) return !(files[i].ff_attrib & FA_DIREC);
    return entry_matches(l, i);
}

bool new_mark(bool was, bool subject, remark_how how) {
    if (!subject) return was;
    return how == invert_files ? !was : how == mark_by_mask;
}

// The mask dialog, "*.*" proposed; false when cancelled.
bool ask_mask(const char* title, char* masks) {
    std::strcpy(masks, "*.*");
    return edit_string(title, "Files matching (* ?, several apart by ; or ,):", masks) == 1;
}

void after_remark(loop_locals& L, long left) {
    if (left > 0) {
        char said[64];
        std::snprintf(said, sizeof said, tx(text::marks_left_unmarked), left);
        prerr(said);
    }
    // The post-key step redraws the panel with every mark it shows.
    textattr(attr::panel);
    L.flag = true;
}

}  // namespace

long remark(const char* masks, remark_how how) {
    mask_list l;
    read_masks(masks ? masks : "", l);
    // The marks that stay take their room first, wherever they stand.
    int room = max_marks;
    for (int k = 0; k < num_ins; ++k)
        if (new_mark(true, is_subject(l, how, ins_file[k]), how)) --room;
    int kept[max_marks];
    int n = 0, k = 0;
    long left = 0;
    for (int i = 0; i < numfile; ++i) {
        bool was = k < num_ins && ins_file[k] == i;
        if (was) ++k;
        if (!new_mark(was, is_subject(l, how, i), how)) continue;
        if (!was) {
            if (room == 0) {
                ++left;
                continue;
            }
            --room;
        }
        kept[n++] = i;
    }
    std::memcpy(ins_file, kept, sizeof(int) * static_cast<unsigned>(n));
    num_ins = n;
    return left;
}

void key_mark_mask(loop_locals& L) {
    if (L.len_comstr != 0) return key_typing(L);
    char masks[64];
    if (numfile == 0 || !ask_mask(" Mark files ", masks)) return;
    after_remark(L, remark(masks, mark_by_mask));
}

void key_unmark_mask(loop_locals& L) {
    if (L.len_comstr != 0) return key_typing(L);
    char masks[64];
    if (numfile == 0 || !ask_mask(" Unmark files ", masks)) return;
    after_remark(L, remark(masks, unmark_by_mask));
}

void key_invert_marks(loop_locals& L) {
    if (L.len_comstr != 0) return key_typing(L);
    if (numfile == 0) return;
    after_remark(L, remark(nullptr, invert_files));
}

}  // namespace bp
