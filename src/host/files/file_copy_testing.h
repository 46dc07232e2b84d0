// The file services' switch for the way a copy goes where the file system
// cannot write an unnamed file: while it is on, every copy of this process
// is written under a hidden temporary name, as there.
#pragma once

namespace bp {

void copy_under_named_temp(bool on);

// The switch on for as long as it lives.
struct named_temp_copies {
    explicit named_temp_copies(bool on = true) { copy_under_named_temp(on); }
    ~named_temp_copies() { copy_under_named_temp(false); }
    named_temp_copies(const named_temp_copies&) = delete;
    named_temp_copies& operator=(const named_temp_copies&) = delete;
};

}  // namespace bp
