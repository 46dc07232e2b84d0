#include "host/child/output_watch.h"

#include <string>
#include <vector>

namespace bp {

namespace {
constexpr char esc = 0x1B;
constexpr std::size_t longest_body = 64;  // longer is noise, not a mode change
constexpr int emulator_parameters = 16;   // libvterm 0.1.4's CSI_ARGS_MAX

// The numeric parameters of a CSI body (sub-parameters after ':' belong to
// their parameter and are skipped); a missing one is -1.
std::vector<int> numbers(std::string_view body) {
    // Starts with one missing entry, so the result is never empty and callers may read params[0]
    // unchecked: "" gives {-1}, ";5" gives {-1, 5}.
    std::vector<int> out(1, -1);
    bool sub = false;
    for (char c : body) {
        if (c == ';') {
            out.push_back(-1);
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9' && !sub) {
            int& v = out.back();
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            // Capping at each digit keeps the next multiplication far from int overflow, however
            // many digits come.
            if (v > 100000) v = 100000;
        }
    }
    return out;
}

bool has(const std::vector<int>& params, int v) {
    for (int p : params)
        if (p == v) return true;
    return false;
}
}  // namespace

output_event output_watch::next(std::string_view bytes) {
    drawn_ = now_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (surplus_separator(static_cast<unsigned char>(c))) return {output_event::surplus_parameter, i + 1};
        output_event::kind_type found = output_event::none;
        if (c == esc && state_ == osc) {
            state_ = osc_escape;
            continue;
        }
        if (state_ == osc_escape) {
            state_ = ground;
            if (c == '\\') {
                found = end_osc(false);
                if (found != output_event::none) return {found, i + 1};
                continue;
            }
            state_ = escape;  // the string ended with another sequence
        }
        if (c == esc) {
            state_ = escape;
            continue;
        }
        if (c == 0x18 || c == 0x1A) {  // CAN and SUB cancel a sequence
            state_ = ground;
            continue;
        }
        switch (state_) {
        case ground:
            if (c == 0x0E || c == 0x0F) {
                now_.shifted = c == 0x0E;
                found = output_event::charset;
            }
            break;
        case osc:
            if (c == 0x07) {
                state_ = ground;
                found = end_osc(true);
            } else if (body_.size() < longest_body) {
                body_ += c;
            }
            break;
        case osc_escape: break;  // taken above
        case escape:
            state_ = ground;
            body_.clear();
            if (c == '[') {
                state_ = csi;
            } else if (c == ']') {
                state_ = osc;
            } else if (c == '(' || c == ')') {
                designating_ = c == ')';
                state_ = designate;
            } else if (c >= 0x20 && c <= 0x2F) {
                state_ = escape_intermediate;
            } else if (c == '7') {
                saved_ = now_;
            } else if (c == '8') {
                now_ = saved_;
                found = output_event::cursor_restored;
            } else if (c == 'c') {
                reset();
                allow_columns_ = false;
                found = output_event::conceal_off;
            }
            break;
        case escape_intermediate:
            if (c >= 0x30 && c <= 0x7E) state_ = ground;
            break;
        case designate:
            if (c >= 0x30 && c <= 0x7E) {
                now_.g[designating_] = c;
                state_ = ground;
                found = output_event::charset;
            } else if (c < 0x20 || c > 0x2F) {
                state_ = ground;
            }
            break;
        case csi:
            if (c >= 0x20 && c <= 0x3F) {
                if (body_.size() < longest_body) body_ += c;
            } else if (c >= 0x40 && c <= 0x7E) {
                state_ = ground;
                found = end_csi(c);
            }  // control bytes inside a sequence act and leave it going on
            break;
        }
        if (found != output_event::none) return {found, i + 1};
    }
    return {};
}

// libvterm 0.1.4 begins a CSI at '[' after ESC whatever stands between
// (intermediates, control bytes, bytes past ASCII: ESC % [ is one) and ends
// it at a final byte, CAN, SUB or ESC; it writes every parameter past its
// 16th beyond its array. This follows it from above: it may count where the
// emulator has left the sequence (at a byte past ASCII), never the other way.
bool output_watch::surplus_separator(unsigned char c) {
    if (c == 0x1B) {
        guard_ = guard_escape;
        return false;
    }
    if (c == 0x18 || c == 0x1A) {
        guard_ = guard_ground;
        return false;
    }
    switch (guard_) {
    case guard_ground: break;
    case guard_escape:
        if (c >= 0x30 && c <= 0x7E) {
            guard_ = c == '[' ? guard_csi : guard_ground;
            separators_ = 0;
        }
        break;
    case guard_csi:
        if (c == ';' || c == ':') return ++separators_ >= emulator_parameters;
        if (c >= 0x40 && c <= 0x7E) guard_ = guard_ground;
        break;
    }
    return false;
}

output_event::kind_type output_watch::end_csi(char final) {
    bool priv = !body_.empty() && body_[0] == '?';
    bool plain = body_.empty() || (body_[0] >= '0' && body_[0] <= ';');
    std::vector<int> params = numbers(priv ? std::string_view(body_).substr(1) : std::string_view(body_));
    if (priv && (final == 'h' || final == 'l') && params.size() > 1) {
        modes_.clear();
        for (int p : params) {
            if (p < 0) continue;
            modes_ += "\x1b[?" + std::to_string(p);
            modes_ += final;
        }
        return output_event::private_modes;
    }
    if (final == 'p' && !body_.empty() && body_.back() == '$') {  // DECRQM
        requested_private_ = priv;
        requested_mode_ = params[0];
        return output_event::mode_request;
    }
    if (final == 'c' && (body_ == "=" || body_ == "=0")) return output_event::tertiary_attributes;
    if (final == 'q' && (body_ == ">" || body_ == ">0")) return output_event::version_request;
    if (final == 'x' && (body_.empty() || body_ == "0" || body_ == "1")) {
        parameters_asked_ = body_ == "1" ? 1 : 0;
        return output_event::parameters_request;
    }
    if (priv && (final == 'h' || final == 'l')) {
        if (has(params, 6)) origin_ = final == 'h';
        if (has(params, 40)) allow_columns_ = final == 'h';
        if (has(params, 3) && allow_columns_) return output_event::column_switch;
    } else if (plain && final == 'm') {
        return sgr();
    } else if (plain && final == 'r') {
        top_ = params[0] > 1 ? params[0] - 1 : 0;
    } else if (plain && final == 'n' && params.size() == 1 && params[0] == 6) {
        return output_event::cursor_report;
    } else if (body_ == "!" && final == 'p') {  // soft reset
        reset();
        return output_event::conceal_off;
    }
    return output_event::none;
}

// OSC 10 and 11 with "?": which colour is asked for.
output_event::kind_type output_watch::end_osc(bool bel) {
    if (body_ != "10;?" && body_ != "11;?") return output_event::none;
    queried_colour_ = body_[1] == '0' ? 10 : 11;
    query_end_bel_ = bel;
    return output_event::colour_query;
}

// The last word of the SGR sequence on concealing: 8 hides, 28 and a
// reset show again; the colour forms' numbers are no attributes.
output_event::kind_type output_watch::sgr() const {
    std::vector<int> p = numbers(body_);
    output_event::kind_type k = output_event::none;
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        // Steps over a colour's own numbers: in "38;5;8" the 8 is a palette index, and without the
        // skip would read as conceal.
        if (v == 38 || v == 48 || v == 58) {
            if (i + 1 < p.size()) i += p[i + 1] == 5 ? 2 : p[i + 1] == 2 ? 4 : 1;
        } else if (v == 8) {
            // No early return, since a later parameter may overrule this one: "8;0" ends as
            // conceal_off.
            k = output_event::conceal_on;
        } else if (v == 28 || v <= 0) {
            k = output_event::conceal_off;
        }
    }
    return k;
}

void output_watch::reset() {
    now_ = saved_ = charsets{};
    origin_ = false;
    top_ = 0;
}

std::string output_watch::saved_charsets() const {
    std::string s = "\x1b(";
    s += saved_.g[0];
    s += "\x1b)";
    s += saved_.g[1];
    // The shift is written either way, so that a set in use now does not outlast the restore; the
    // defaults give ESC ( B ESC ) B and SI.
    s += saved_.shifted ? '\x0e' : '\x0f';
    return s;
}

}  // namespace bp
