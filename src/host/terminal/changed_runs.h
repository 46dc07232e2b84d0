// The cells that differ between two screens, row by row.
#pragma once
#include <vector>

#include "pc/video.h"

namespace bp {

// A run of cells of one row that differ between two screens; to is one past.
struct cell_run {
    int row, from, to;
    bool operator==(const cell_run&) const = default;
};
std::vector<cell_run> changed_runs(const screen_array& shown, const screen_array& now);

}  // namespace bp
