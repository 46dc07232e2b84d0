// A child's terminal: the emulator's state drawing into cells kept as the
// video buffer keeps them, with the marks the PC's attribute byte has no
// room for beside them, and what of them has changed since they were last
// put into the video buffer. The rows are reached through pointers, so that
// scrolling a region the width of the screen (every line feed at the bottom)
// turns the pointers round and clears one row instead of moving the cells.
#pragma once
#include <vterm.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/child/child_keys.h"
#include "host/child/output_watch.h"
#include "host/pc/front_end.h"
#include "pc/video.h"

namespace bp {

// Keys and terminal replies waiting for a child that does not read them.
constexpr std::size_t max_pending_input = 64 * 1024;

class child_screen {
public:
    // The child's terminal is the last rows of the PC's screen, as many as
    // the terminal in front shows.
    explicit child_screen(int rows = screen_rows);

    // The rows the child's terminal has; set_rows gives it as many as the
    // terminal in front shows now, keeping each cell where it is on the
    // PC's screen (the cursor with it).
    int rows() const { return screen_rows - top_; }
    void set_rows(int rows);

    // The child starts on the screen as it is, with the cursor where the
    // console left it, so that its output continues there and scrolls it.
    void load_video_buffer();

    // The child's output.
    void write(std::string_view bytes);

    // Cells changed, the cursor moved or the modes the front end follows
    // changed: each is drawn.
    bool dirty() const { return dirty_from_ <= dirty_to_ || cursor_moved_ || modes_changed_; }

    // Where the keys typed meanwhile go, to be encoded for the child.
    key_sink& keys() { return keys_; }

    // Puts the changed rows into the video buffer (their marks beside it)
    // and the cursor on the console, and tells the front end (when given)
    // the child's cursor and mouse modes.
    void copy_to_video_buffer(bool all_rows, front_end* front);

    // A child that ends on its alternate screen leaves the user the normal
    // one, as the terminal would once the program is gone.
    void leave_alternate_screen();

    // A child whose output ended in the last column has the terminal's
    // cursor waiting there to wrap; on the PC it has already gone to the
    // next line, scrolling at the bottom. One more glyph shows which it is;
    // the emulator's cells are not looked at again afterwards.
    void wrap_pending_cursor();

    // Answers of the terminal and encoded keys, for the child to read.
    std::string& replies() { return replies_; }

private:
    struct child_row {
        texel_struct cells[screen_cols];
        unsigned char marks[screen_cols];
    };
    struct vterm_free_deleter {
        void operator()(VTerm* vt) const { vterm_free(vt); }
    };

    void feed(std::string_view bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
    void take_event(const output_event& e, std::size_t replies_before);
    void give_repeat_a_character();
    void answer_mode_request(std::size_t replies_before);
    // The emulator's row r is the PC's row top_ + r.
    child_row& row(int r) { return *rows_[shown_][top_ + r]; }
    void touch(int from, int to_excl);
    void clear(VTermRect rect);
    void update_pen();

    static child_screen& self(void* user) { return *static_cast<child_screen*>(user); }
    static int on_putglyph(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int on_movecursor(VTermPos pos, VTermPos, int, void* user);
    static int on_scrollrect(VTermRect rect, int downward, int rightward, void* user);
    static int on_moverect(VTermRect dest, VTermRect src, void* user);
    static int on_erase(VTermRect rect, int, void* user);
    static int on_initpen(void* user);
    static int on_setpenattr(VTermAttr attr, VTermValue* val, void* user);
    static int on_settermprop(VTermProp prop, VTermValue* val, void* user);
    static int on_bell(void*);
    static int on_resize(int rows, int cols, VTermPos* delta, void* user);
    static void on_output(const char* s, std::size_t len, void* user);

    std::unique_ptr<VTerm, vterm_free_deleter> vt_;
    VTermState* state_ = nullptr;
    output_watch watch_;
    // The primary screen and the alternate one.
    child_row cells_[2][screen_rows] = {};
    child_row* rows_[2][screen_rows] = {};
    int shown_ = 0;
    int top_ = 0;  // the PC row of the emulator's first
    bool screen_reversed_ = false;  // DECSCNM
    VTermColor pen_fg_{}, pen_bg_{};
    bool pen_bold_ = false, pen_reverse_ = false, pen_concealed_ = false;
    unsigned char pen_attr_ = 0x07, pen_marks_ = 0, pen_look_ = 0;
    unsigned char erase_attr_ = 0x07;  // of cells erased or scrolled in
    int dirty_from_ = screen_rows, dirty_to_ = -1;
    VTermPos cursor_{0, 0};
    bool cursor_moved_ = false;
    bool modes_changed_ = false;  // cursor visibility or mouse mode, not yet handed on
    bool cursor_visible_ = true;
    int mouse_mode_ = VTERM_PROP_MOUSE_NONE;
    std::string replies_;
    std::string letter_start_;  // the child's last bytes: a UTF-8 letter begun
    child_keys keys_{vt_.get(), replies_};  // its encoded keys join the replies
};

}  // namespace bp
