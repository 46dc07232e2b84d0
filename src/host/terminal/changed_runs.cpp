/*
 * Scans two screens row by row and gathers neighbouring differing cells into runs, which never
 * cross a row's end.
 */
#include "host/terminal/changed_runs.h"

namespace bp {

std::vector<cell_run> changed_runs(const screen_array& shown, const screen_array& now) {
    std::vector<cell_run> runs;
    for (int r = 0; r < screen_rows; ++r) {
        int c = 0;
        while (c < screen_cols) {
            auto same = [&](int x) { return shown[r][x] == now[r][x]; };
            if (same(c)) {
                ++c;
                continue;
            }
            int from = c;
            while (c < screen_cols && !same(c)) ++c;
            // If cells 3, 4 and 7 differ, the runs are 3 to 5 and 7 to 8.
            runs.push_back({r, from, c});
        }
    }
    return runs;
}

}  // namespace bp
