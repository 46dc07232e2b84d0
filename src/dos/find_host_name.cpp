// DOS has no other names than those it lists.
#include "pc/dos.h"

namespace bp {

int find_host_name(const ffblk*, int, int, int, const char*, const unsigned char*, int) { return -1; }

}  // namespace bp
