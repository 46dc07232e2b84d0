#include "viewer/view_search.h"


#include "pc/cp866.h"
#include "pc/file_text.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/texts.h"
#include "ui/edit_string.h"
#include "ui/window.h"
#include "viewer/view_file.h"
#include "viewer/view_state.h"

namespace bp {

namespace {

char find_text[64];  // the text last searched for in this file, proposed the next time

constexpr long esc_check_bytes = 1L << 20;  // a search looks for Esc this often

// The bytes the text takes at pos, in either case of each character as
// the file spells it; 0 where it does not stand there.
int match_here(long pos) {
    long q = pos;
    for (const char* p = find_text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p), forms[2] = {c, cp866_other_case(c)};
        int len = 0;
        for (unsigned char form : forms) {
            unsigned char bytes[4];
            int n = file_spelling(form, bytes), k = 0;
            while (k < n && view_byte(q + k) == bytes[k]) ++k;
            if (n > 0 && k == n) {
                len = n;
                break;
            }
        }
        if (len == 0) return 0;
        q += len;
    }
    return static_cast<int>(q - pos);
}

// A long search says so, and Esc stops it.
struct search_watch {
    long unchecked = 0;
    bool shown = false;
    bool stopped() {
        if (!shown) {
            out_str(tx(text::view_searching));
            present();
            shown = true;
        }
        unchecked = 0;
        if (bioskey(1) != bios_key::esc) return false;
        bioskey(0);
        return true;
    }
};

constexpr long search_stopped = -2;

// The first byte each case of a character is spelled with.
void first_bytes(unsigned char c, unsigned char* firsts) {
    unsigned char bytes[4];
    firsts[0] = file_spelling(c, bytes) ? bytes[0] : 0;
    firsts[1] = file_spelling(cp866_other_case(c), bytes) ? bytes[0] : 0;
}

// The first match at from or after it; -1 for none, search_stopped when
// Esc stopped the search.
long find_from(long from) {
    unsigned char firsts[2];
    first_bytes(static_cast<unsigned char>(find_text[0]), firsts);
    unsigned char first0 = firsts[0], first1 = firsts[1];
    search_watch watch;
    long found = -1;
    for (long p = from; p < view_size;) {
        int avail;
        const unsigned char* s = view_span(p, &avail);
        if (!s) break;
        int k = 0;
        while (k < avail && s[k] != first0 && s[k] != first1) ++k;
        p += k;
        watch.unchecked += k;
        if (watch.unchecked >= esc_check_bytes && watch.stopped()) {
            found = search_stopped;
            break;
        }
        if (k == avail) continue;
        if (int len = match_here(p)) {
            found = p;
            match_len = len;
            break;
        }
        ++p;
    }
    if (watch.shown) close_window();
    return found;
}

bool search_from(long from) {
    long at = find_from(from);
    if (at == search_stopped) return false;
    if (at < 0) {
        prerr_about(tx(text::view_not_found), find_text);
        return false;
    }
    match_at = at;
    return true;
}

}  // namespace

bool search_asked() {
    if (edit_string(tx(text::view_search_title), tx(text::view_search_prompt), find_text) == 0 || !find_text[0])
        return false;
    return search_from(view_top);
}

// Whether the last match is on the screen.
bool match_in_sight() {
    if (match_at < 0 || match_at < view_top) return false;
    return match_at < (view_hex ? view_top + long{view_rows} * hex_width : view_rows_at[view_rows]);
}

bool search_next() {
    if (!find_text[0]) return search_asked();
    return search_from(match_in_sight() ? match_at + 1 : view_top);
}

void search_forget() { find_text[0] = '\0'; }

}  // namespace bp
