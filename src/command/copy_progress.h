// The one-line progress of a long copy on the user screen, and its cancel
// by Esc: quiet for a short copy, shown once a copy has run half a second,
// updated a few times a second, and wiped when the copy ends.
#pragma once
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "host/files/file_copy.h"

namespace bp::command {

class copy_progress : public copy_watch {
public:
    using clock_fn = std::function<std::chrono::steady_clock::time_point()>;
    using cancel_fn = std::function<bool()>;

    copy_progress(std::string name, std::ostream& out, clock_fn clock, cancel_fn cancel);
    ~copy_progress() override { finish(); }

    void copied(long long done, long long total) override;
    bool cancelled() override { return cancel_ && cancel_(); }
    // Wipes the line, if it was shown.
    void finish();

private:
    std::string name_;
    std::ostream& out_;
    clock_fn clock_;
    cancel_fn cancel_;
    std::chrono::steady_clock::time_point start_, last_;
    bool shown_ = false;
};

// "12.5 MB": sizes as the line shows them.
std::string size_text(double bytes);

}  // namespace bp::command
