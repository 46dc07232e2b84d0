// Where a fuzzed byte stream is cut into reads or writes: a small generator
// seeded from the stream, so that a run is the same every time.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace fuzz {

// Ends of the pieces, the last one the stream's end; pieces of 1 to span bytes.
inline std::vector<std::size_t> cuts(std::string_view s, unsigned seed, unsigned span = 9) {
    std::vector<std::size_t> out;
    unsigned x = seed * 2654435761u + static_cast<unsigned>(s.size()) + 1;
    for (std::size_t at = 0; at < s.size();) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        at += 1 + x % span;
        out.push_back(at < s.size() ? at : s.size());
    }
    return out;
}

}  // namespace fuzz
