// DOS has no other names than those it lists.
#include "pc/dos.h"

namespace bp {

int find_host_name(const ffblk*, int, int, int, const char*, const unsigned char*, int) { return -1; }

void entry_host_name(const ffblk* entries, int, int k, char* out, int out_size) {
    host_name(entries[k].ff_name, out, out_size);
}

}  // namespace bp
