// Make directory (F4) and delete (F5).
#pragma once

namespace bp {

void mkdirr();
void delete1();

}  // namespace bp
