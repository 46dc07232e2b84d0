#include "host/child/child_screen.h"
#include "host/pc/front_end.h"

#include <algorithm>
#include <cstring>

#include "host/pc/cell_marks.h"
#include "host/child/child_colours.h"
#include "host/text/nearest_glyph.h"
#include "pc/console.h"

namespace bp {

namespace {

// Counts from 0 while the sequence counts from 1: column 0, row 0 gives "1;1".
std::string cursor_to(int col, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// Foreground and background swapped, brightness with each.
unsigned char reversed(unsigned char attr) { return static_cast<unsigned char>(attr << 4 | attr >> 4); }

// Beside a cell's marks, what the reverse screen changes in it: bold on the
// default foreground brightens it only where it is not drawn as the
// background, as xterm draws it.
enum : unsigned char { look_bold_default = 0x40, look_bold_default_reversed = 0x80, shown_marks = 0x0F };

bool is_default(const VTermColor& c) { return VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c); }

unsigned char screen_reversed_attr(unsigned char attr, unsigned char marks) {
    attr = reversed(attr);
    if (marks & look_bold_default) attr ^= 0x80;
    if (marks & look_bold_default_reversed) attr ^= 0x08;
    return attr;
}

}  // namespace

child_screen::child_screen(int rows)
    : vt_(vterm_new(std::clamp(rows, 1, screen_rows), screen_cols)), top_(screen_rows - std::clamp(rows, 1, screen_rows)) {
    vterm_set_utf8(vt_.get(), 1);
    state_ = vterm_obtain_state(vt_.get());
    static const VTermStateCallbacks callbacks = {
        &child_screen::on_putglyph, &child_screen::on_movecursor, &child_screen::on_scrollrect,
        &child_screen::on_moverect, &child_screen::on_erase,      &child_screen::on_initpen,
        &child_screen::on_setpenattr, &child_screen::on_settermprop, &child_screen::on_bell,
        &child_screen::on_resize,    nullptr,
    };
    for (int b = 0; b < 2; ++b)
        for (int r = 0; r < screen_rows; ++r) {
            rows_[b][r] = &cells_[b][r];
            std::fill(std::begin(cells_[b][r].cells), std::end(cells_[b][r].cells), texel_struct{' ', 0x07});
        }
    vterm_state_set_callbacks(state_, &callbacks, this);
    vterm_state_set_bold_highbright(state_, 0);
    vterm_state_reset(state_, 1);
    give_repeat_a_character();
    vterm_output_set_callback(vt_.get(), &child_screen::on_output, this);
}

// libvterm 0.1.4 loops for ever on a REP (CSI n b) that comes before any
// character was drawn (printf '\033[b' as a program's first output hung the
// shell). One blank drawn and the emulator reset again leave everything as
// it was, but REP has a character to repeat.
void child_screen::give_repeat_a_character() {
    child_row& top = row(0);
    child_row first = top;
    VTermPos cursor = cursor_;  // the reset homes it without a word
    int from = dirty_from_, to = dirty_to_;
    bool moved = cursor_moved_, modes = modes_changed_;
    feed(" ");
    vterm_state_reset(state_, 1);
    top = first;
    cursor_ = cursor;
    dirty_from_ = from;
    dirty_to_ = to;
    cursor_moved_ = moved;
    modes_changed_ = modes;
}

void child_screen::load_video_buffer() {
    for (int r = 0; r < screen_rows; ++r) {
        std::memcpy(rows_[0][r]->cells, (*screen_ptr)[r], sizeof(screen_array) / screen_rows);
        for (int c = 0; c < screen_cols; ++c)
            rows_[0][r]->marks[c] = marks_of(cell_marks, r, c, (*screen_ptr)[r][c]);
    }
    int col, r;
    console_cursor(col, r);
    write(cursor_to(col, std::max(r - top_, 0)));
    // The load itself changed nothing on the screen, and the modes are
    // the front end's own until the child sets some.
    dirty_from_ = screen_rows;
    dirty_to_ = -1;
    cursor_moved_ = modes_changed_ = false;
}

namespace {

// The bytes at the end that begin a UTF-8 letter still missing the rest.
std::size_t unfinished_letter(std::string_view s) {
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        auto b = static_cast<unsigned char>(s[s.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation: look further back
        std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        return len > back ? back : 0;
    }
    return 0;
}

}  // namespace

void child_screen::write(std::string_view bytes) {
    // libvterm 0.1.4 draws a letter cut between two writes (a read of the
    // child's output ended inside it) as U+FFFD: its start waits here for
    // the rest.
    std::string joined;
    if (!letter_start_.empty()) {
        joined = letter_start_;
        joined += bytes;
        bytes = joined;
    }
    std::size_t unfinished = unfinished_letter(bytes);
    letter_start_.assign(bytes.substr(bytes.size() - unfinished));
    bytes.remove_suffix(unfinished);
    for (;;) {
        std::size_t replies_before = replies_.size();
        output_event e = watch_.next(bytes);
        if (e.kind == output_event::none) break;
        if (e.kind == output_event::surplus_parameter) {  // the separator is left out
            feed(bytes.substr(0, e.length - 1));
            bytes.remove_prefix(e.length);
            continue;
        }
        feed(bytes.substr(0, e.length));
        take_event(e, replies_before);
        bytes.remove_prefix(e.length);
    }
    feed(bytes);
}

// Does what the emulator leaves out, just after the sequence that asks.
void child_screen::take_event(const output_event& e, std::size_t replies_before) {
    switch (e.kind) {
    case output_event::column_switch: feed(column_switch_effect); break;
    case output_event::conceal_on:
    case output_event::conceal_off:
        pen_concealed_ = e.kind == output_event::conceal_on;
        update_pen();
        break;
    case output_event::cursor_restored: feed(watch_.saved_charsets()); break;
    case output_event::private_modes: {
        // The emulator took the first mode; each again, one by one (taking
        // a mode twice changes nothing).
        std::string modes = watch_.modes_one_by_one();
        write(modes);
        break;
    }
    case output_event::cursor_report: {
        // The emulator's answer counts from the screen's top: in origin mode
        // it is given again, from the top margin.
        if (!watch_.origin_mode()) break;
        std::size_t at = replies_.rfind("\x1b[");
        if (at == std::string::npos || at < replies_before || replies_.back() != 'R') break;
        replies_.erase(at);
        replies_ += "\x1b[" + std::to_string(cursor_.row - watch_.top_margin() + 1) + ";" +
                    std::to_string(cursor_.col + 1) + "R";
        break;
    }
    case output_event::mode_request: answer_mode_request(replies_before); break;
    case output_event::tertiary_attributes: replies_ += "\x1bP!|00000000\x1b\\"; break;
    case output_event::version_request: replies_ += "\x1bP>|bluepanel(" BP_VERSION ")\x1b\\"; break;
    case output_event::colour_query: {
        // The PC's: light grey on black.
        const char* rgb = watch_.queried_colour() == 10 ? "aaaa/aaaa/aaaa" : "0000/0000/0000";
        replies_ += "\x1b]" + std::to_string(watch_.queried_colour()) + ";rgb:" + rgb + watch_.query_end();
        break;
    }
    case output_event::parameters_request:
        // As xterm answers: no parity, 8 bits, 38400 baud both ways (the
        // pseudo-terminal's own), clock multiplier 1, no option flags.
        replies_ += "\x1b[" + std::to_string(watch_.parameters_asked() + 2) + ";1;1;128;128;1;0x";
        break;
    case output_event::charset:
    case output_event::surplus_parameter:  // never fed: see write
    case output_event::none: break;
    }
}

// The emulator answers the modes it keeps; those kept here beside it (the
// alternate screen, 80 or 132 columns and whether they may switch) are
// answered again: set 1, reset 2.
void child_screen::answer_mode_request(std::size_t replies_before) {
    if (!watch_.requested_private()) return;
    int mode = watch_.requested_mode(), value = 0;
    switch (mode) {
    case 47: case 1047: case 1049: value = shown_ == 1 ? 1 : 2; break;
    case 3: value = 2; break;  // always 80 columns
    case 40: value = watch_.columns_allowed() ? 1 : 2; break;
    default: return;
    }
    std::size_t at = replies_.rfind("\x1b[?");
    if (at != std::string::npos && at >= replies_before && replies_.back() == 'y') replies_.erase(at);
    replies_ += "\x1b[?" + std::to_string(mode) + ";" + std::to_string(value) + "$y";
}

void child_screen::set_rows(int rows) {
    rows = std::clamp(rows, 1, screen_rows);
    if (rows != this->rows()) vterm_set_size(vt_.get(), rows, screen_cols);
}

void child_screen::copy_to_video_buffer(bool all_rows, front_end* front) {
    if (front && modes_changed_) front->child_modes(cursor_visible_, mouse_mode_);
    modes_changed_ = false;
    int from = all_rows ? 0 : dirty_from_, to = all_rows ? screen_rows - 1 : dirty_to_;
    for (int r = from; r <= to; ++r) {
        const child_row& src = *rows_[shown_][r];
        texel_struct* video = (*screen_ptr)[r];
        if (screen_reversed_)
            for (int c = 0; c < screen_cols; ++c)
                video[c] = {src.cells[c].ch, screen_reversed_attr(src.cells[c].attr, src.marks[c])};
        else
            std::memcpy(video, src.cells, sizeof src.cells);
        for (int c = 0; c < screen_cols; ++c)
            cell_marks[r][c] = {video[c], static_cast<unsigned char>(src.marks[c] & shown_marks)};
    }
    dirty_from_ = screen_rows;
    dirty_to_ = -1;
    cursor_moved_ = false;
    console_set_cursor(std::min(cursor_.col, screen_cols - 1), std::min(top_ + cursor_.row, screen_rows - 1));
}

void child_screen::leave_alternate_screen() {
    letter_start_.clear();  // the child has ended: nothing completes it
    if (shown_ == 1) write("\x1b[?1049l");
}

void child_screen::wrap_pending_cursor() {
    letter_start_.clear();
    VTermPos before = cursor_;
    if (before.col != screen_cols - 1) return;
    write("X");
    if (cursor_.col != 1) return;
    if (top_ + before.row == screen_rows - 1) {
        for (int r = 0; r + 1 < screen_rows; ++r)
            for (int c = 0; c < screen_cols; ++c) {
                (*screen_ptr)[r][c] = (*screen_ptr)[r + 1][c];
                cell_marks[r][c] = cell_marks[r + 1][c];
            }
        for (int c = 0; c < screen_cols; ++c) (*screen_ptr)[screen_rows - 1][c] = {' ', 0x07};
        console_set_cursor(0, screen_rows - 1);
    } else {
        console_set_cursor(0, top_ + before.row + 1);
    }
}

// PC rows.
void child_screen::touch(int from, int to_excl) {
    dirty_from_ = std::min(dirty_from_, from);
    dirty_to_ = std::max(dirty_to_, to_excl - 1);
}

void child_screen::clear(VTermRect rect) {
    rect.end_row = std::min(rect.end_row, rows());
    rect.end_col = std::min(rect.end_col, screen_cols);
    for (int r = rect.start_row; r < rect.end_row; ++r) {
        child_row& cr = row(r);
        std::fill(cr.cells + rect.start_col, cr.cells + rect.end_col, texel_struct{' ', erase_attr_});
        std::fill(cr.marks + rect.start_col, cr.marks + rect.end_col, 0);
    }
    touch(top_ + rect.start_row, top_ + rect.end_row);
}

// The default colours are the PC's light grey on black, and stay visible
// on any other: default text on light grey or white is black, black text on
// the default background has light grey under it. Bold brightens the
// foreground before reverse swaps it into the background, whose brightness
// the attribute's top bit keeps; only the default foreground, as xterm
// draws it, is not brightened where it is the background. Concealed text is
// drawn in its background colour. Erasing takes the background alone.
void child_screen::update_pen() {
    bool default_fg = is_default(pen_fg_), default_bg = is_default(pen_bg_);
    int fg = default_fg ? 7 : pc_colour(pen_fg_), bg = default_bg ? 0 : pc_colour(pen_bg_);
    bool light_bg = !default_bg && (bg & 7) == 7;
    erase_attr_ = static_cast<unsigned char>(bg << 4 | (light_bg ? 0 : 7));
    if (default_fg && light_bg) fg = 0;
    if (default_bg && !default_fg && fg == 0) bg = 7;
    pen_look_ = 0;
    if (pen_bold_ && default_fg) pen_look_ = pen_reverse_ ? look_bold_default_reversed : look_bold_default;
    if (pen_bold_ && !(default_fg && pen_reverse_)) fg |= 8;
    if (pen_reverse_) std::swap(fg, bg);
    if (pen_concealed_) fg = bg;
    pen_attr_ = static_cast<unsigned char>(bg << 4 | fg);
}

int child_screen::on_putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    auto& s = self(user);
    if (pos.row < 0 || pos.row >= s.rows() || pos.col < 0 || pos.col >= screen_cols) return 0;
    child_row& r = s.row(pos.row);
    unsigned char marks = s.pen_concealed_ ? 0 : s.pen_marks_ | s.pen_look_;
    char32_t ch = info->chars[0];
    if (ch == '_' && s.watch_.line_drawing()) ch = ' ';  // the line-drawing set's blank
    r.cells[pos.col] = {nearest_cp866(ch, ch ? info->chars[1] : 0), s.pen_attr_};
    r.marks[pos.col] = marks;
    // The right half of a wide character is a blank of the same colours.
    for (int col = pos.col + 1; col < pos.col + info->width && col < screen_cols; ++col) {
        r.cells[col] = {' ', s.pen_attr_};
        r.marks[col] = marks;
    }
    s.touch(s.top_ + pos.row, s.top_ + pos.row + 1);
    return 1;
}

int child_screen::on_movecursor(VTermPos pos, VTermPos, int, void* user) {
    auto& s = self(user);
    if (pos.row != s.cursor_.row || pos.col != s.cursor_.col) s.cursor_moved_ = true;
    s.cursor_ = pos;
    return 1;
}

// Regions the width of the screen are turned round by their row pointers;
// the emulator moves and erases narrower ones itself. Where the child's
// terminal is shorter than the PC's screen, what scrolls off its top goes on
// into the rows above it, as on a screen of 25 rows.
int child_screen::on_scrollrect(VTermRect rect, int downward, int rightward, void* user) {
    auto& s = self(user);
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != screen_cols) return 0;
    if (downward > 0 && rect.start_row == 0 && s.shown_ == 0) rect.start_row = -s.top_;
    int height = rect.end_row - rect.start_row;
    if (height <= 0) return 0;
    if (downward >= height || -downward >= height) {
        s.clear(rect);
        return 1;
    }
    child_row** rows = s.rows_[s.shown_] + s.top_;  // by the emulator's rows
    if (downward > 0) {
        std::rotate(rows + rect.start_row, rows + rect.start_row + downward, rows + rect.end_row);
        s.clear({rect.end_row - downward, rect.end_row, 0, screen_cols});
    } else if (downward < 0) {
        std::rotate(rows + rect.start_row, rows + rect.end_row + downward, rows + rect.end_row);
        s.clear({rect.start_row, rect.start_row - downward, 0, screen_cols});
    }
    s.touch(s.top_ + rect.start_row, s.top_ + rect.end_row);
    return 1;
}

int child_screen::on_moverect(VTermRect dest, VTermRect src, void* user) {
    auto& s = self(user);
    auto width = static_cast<std::size_t>(src.end_col - src.start_col);
    // Rows are taken in the order that does not overwrite a row still to be moved.
    bool upward = dest.start_row <= src.start_row;
    int height = src.end_row - src.start_row;
    for (int i = 0; i < height; ++i) {
        int k = upward ? i : height - 1 - i;
        child_row &to = s.row(dest.start_row + k), &from = s.row(src.start_row + k);
        std::memmove(to.cells + dest.start_col, from.cells + src.start_col, width * sizeof(texel_struct));
        std::memmove(to.marks + dest.start_col, from.marks + src.start_col, width);
    }
    s.touch(s.top_ + dest.start_row, s.top_ + dest.end_row);
    return 1;
}

int child_screen::on_erase(VTermRect rect, int, void* user) {
    self(user).clear(rect);
    return 1;
}

int child_screen::on_initpen(void* user) {
    auto& s = self(user);
    vterm_state_get_default_colors(s.state_, &s.pen_fg_, &s.pen_bg_);
    s.pen_bold_ = s.pen_reverse_ = false;
    s.pen_marks_ = 0;
    s.update_pen();
    return 1;
}

int child_screen::on_setpenattr(VTermAttr attr, VTermValue* val, void* user) {
    auto& s = self(user);
    // The attribute byte is filled by two 4-bit colours, so these styles are kept beside it as
    // bits.
    auto mark = [&](unsigned char m, bool on) {
        s.pen_marks_ = static_cast<unsigned char>(on ? s.pen_marks_ | m : s.pen_marks_ & ~m);
    };
    switch (attr) {
    case VTERM_ATTR_BOLD: s.pen_bold_ = val->boolean; break;
    case VTERM_ATTR_REVERSE: s.pen_reverse_ = val->boolean; break;
    case VTERM_ATTR_FOREGROUND: s.pen_fg_ = val->color; break;
    case VTERM_ATTR_BACKGROUND: s.pen_bg_ = val->color; break;
    // Underline comes as a number for its style; any style but 0 sets the same mark.
    case VTERM_ATTR_UNDERLINE: mark(mark_underline, val->number != 0); break;
    case VTERM_ATTR_ITALIC: mark(mark_italic, val->boolean); break;
    case VTERM_ATTR_STRIKE: mark(mark_strike, val->boolean); break;
    case VTERM_ATTR_BLINK: mark(mark_blink, val->boolean); break;
    default: return 1;
    }
    s.update_pen();
    return 1;
}

int child_screen::on_settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto& s = self(user);
    switch (prop) {
    case VTERM_PROP_ALTSCREEN:
        // Entering, the emulator clears the alternate screen itself;
        // leaving shows the primary one again as it was.
        s.shown_ = val->boolean ? 1 : 0;
        // The two buffers may differ in any row, so the whole screen is due for copying.
        s.touch(0, screen_rows);
        break;
    case VTERM_PROP_REVERSE:
        s.screen_reversed_ = val->boolean;
        s.touch(0, screen_rows);
        break;
    case VTERM_PROP_CURSORVISIBLE:
        s.cursor_visible_ = val->boolean;
        s.modes_changed_ = true;
        break;
    case VTERM_PROP_MOUSE:
        s.mouse_mode_ = val->number;
        // The keys need the mode at once, to drop or encode reports; the front end hears of it at
        // the next copy.
        s.keys_.set_mouse_mode(val->number);
        s.modes_changed_ = true;
        break;
    default: break;
    }
    return 1;
}

// The terminal in front grew or shrank by its bottom rows: every cell keeps
// its place on the PC's screen, the cursor with it, and the emulator's first
// row is another of the PC's.
int child_screen::on_resize(int rows, int, VTermPos* delta, void* user) {
    auto& s = self(user);
    int top = screen_rows - rows;
    delta->row = std::max(s.top_ - top, -s.cursor_.row);
    s.top_ = top;
    s.touch(0, screen_rows);
    return 1;
}

int child_screen::on_bell(void*) {
    putch(7);
    return 1;
}

// Answers the terminal gives the child (cursor reports, device attributes).
void child_screen::on_output(const char* s, std::size_t len, void* user) {
    auto& r = self(user).replies_;
    // A piece that would pass the limit is dropped whole, so that the child is not sent the
    // beginning of a sequence without its end. Encoded keys arrive here too and share the limit.
    if (r.size() + len <= max_pending_input) r.append(s, len);
}

}  // namespace bp
