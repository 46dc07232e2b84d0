// The best of several runs of f, in milliseconds: the figure least
// disturbed by whatever else the machine is doing.
#pragma once
#include <chrono>

namespace bench {

inline double best_of(int runs, auto&& f) {
    using clock_type = std::chrono::steady_clock;
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        auto t0 = clock_type::now();
        f();
        double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
        if (ms < best) best = ms;
    }
    return best;
}

}  // namespace bench
