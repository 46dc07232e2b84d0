// The watch over a child's output fed any bytes. Properties: every event it
// finds lies inside the bytes it was given and moves on by at least one
// byte; and the events and the state it ends in are the same however the
// output is cut into writes (the sequences it watches for cross writes).
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/child/output_watch.h"
#include "stream_cuts.h"

namespace {

struct found {
    std::vector<std::pair<int, std::size_t>> events;  // kind, end in the whole stream
    std::string saved;
    bool origin;
    int top;
    bool operator==(const found&) const = default;
};

found watch_in_writes(std::string_view s, const std::vector<std::size_t>& ends) {
    bp::output_watch w;
    found f;
    std::size_t from = 0;
    for (std::size_t to : ends) {
        std::string_view part = s.substr(from, to - from);
        std::size_t at = from;
        for (;;) {
            bp::output_event e = w.next(part);
            if (e.kind == bp::output_event::none) {
                FUZZ_CHECK(e.length == std::string_view::npos);
                break;
            }
            FUZZ_CHECK(e.length >= 1 && e.length <= part.size());
            at += e.length;
            f.events.push_back({e.kind, at});
            part.remove_prefix(e.length);
        }
        from = to;
    }
    f.saved = w.saved_charsets();
    f.origin = w.origin_mode();
    f.top = w.top_margin();
    FUZZ_CHECK(f.top >= 0);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    found whole = watch_in_writes(s, {s.size()});
    for (unsigned seed = 0; seed < 3; ++seed) FUZZ_CHECK(watch_in_writes(s, fuzz::cuts(s, seed)) == whole);
    std::vector<std::size_t> bytewise;
    for (std::size_t i = 1; i <= s.size(); ++i) bytewise.push_back(i);
    FUZZ_CHECK(watch_in_writes(s, bytewise) == whole);
    return 0;
}
