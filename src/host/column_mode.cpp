/*
 * Runs a child's output through a small escape-sequence state machine, one byte at a time. The
 * state and the collected body stay in the object between calls, so a sequence cut in two by a
 * write is still recognised. The caller must therefore pass every byte once and in order, going on
 * after the length returned.
 */
#include "host/column_mode.h"

namespace bp {

namespace {
constexpr char esc = 0x1B;
constexpr std::size_t longest_body = 32;  // longer is noise, not a mode change
}  // namespace

std::size_t column_mode_watch::next_switch(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == esc) {
            // An ESC in the middle of a sequence drops it and begins a new one.
            state_ = escape;
            continue;
        }
        if (c == 0x18 || c == 0x1A) {  // CAN and SUB cancel a sequence
            state_ = ground;
            continue;
        }
        switch (state_) {
        case ground: break;
        case escape:
            state_ = c == '[' ? csi : ground;
            body_.clear();
            break;
        case csi:
            if (c >= 0x20 && c <= 0x3F) {
                if (body_.size() < longest_body) body_ += c;
            } else if (c >= 0x40 && c <= 0x7E) {
                state_ = ground;
                if (is_switch(c)) return i + 1;
            }  // control bytes inside a sequence act and leave it going on
            break;
        }
    }
    return std::string_view::npos;
}

bool column_mode_watch::is_switch(char final) const {
    if ((final != 'h' && final != 'l') || body_.empty() || body_[0] != '?') return false;
    std::string_view params = std::string_view(body_).substr(1);
    // Whole parameters are compared: "?7;3" yields "7", then "3" and matches, while "?33" does
    // not.
    while (!params.empty()) {
        std::size_t semi = params.find(';');
        if (params.substr(0, semi) == "3") return true;
        if (semi == std::string_view::npos) break;
        params.remove_prefix(semi + 1);
    }
    return false;
}

}  // namespace bp
