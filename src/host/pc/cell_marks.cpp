#include "host/pc/cell_marks.h"

namespace bp {

marks_array cell_marks = {};

}  // namespace bp
