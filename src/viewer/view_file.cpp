#include "viewer/view_file.h"

#include "pc/dos_handles.h"
#include "pc/machine.h"

namespace bp {

long view_size;

namespace {

constexpr long block_size = 16384;  // one read: a screen of text many times over
int handle = -1;
unsigned char* block;  // the block in memory, from the far heap
long block_start, block_len;  // its place in the file; 0 bytes when none

bool load_block(long pos) {
    long start = pos - pos % block_size;
    block_len = 0;
    if (lseek(handle, start, seek_set) != start) return false;
    int n = read(handle, block, static_cast<unsigned>(block_size));
    if (n <= 0) return false;
    block_start = start;
    block_len = n;
    return pos < block_start + block_len;
}

}  // namespace

bool view_open(const char* name) {
    handle = open(name, 0);
    if (handle < 0) return false;
    block = static_cast<unsigned char*>(malloc(static_cast<std::size_t>(block_size)));
    view_size = block ? lseek(handle, 0, seek_end) : -1;
    block_len = 0;
    if (view_size < 0 || (view_size > 0 && !load_block(0))) {
        view_close();
        return false;
    }
    return true;
}

void view_close() {
    if (handle >= 0) close(handle);
    handle = -1;
    if (block) free(block);
    block = nullptr;
}

void view_resize() {
    long size = lseek(handle, 0, seek_end);
    if (size >= 0) view_size = size;
    block_len = 0;  // what was read may have changed too
}

const unsigned char* view_span(long pos, int* avail) {
    if (pos < 0 || pos >= view_size) return nullptr;
    if ((pos < block_start || pos >= block_start + block_len) && !load_block(pos)) return nullptr;
    *avail = static_cast<int>(block_start + block_len - pos);
    return block + (pos - block_start);
}

int view_byte(long pos) {
    int avail;
    const unsigned char* p = view_span(pos, &avail);
    return p ? *p : -1;
}

}  // namespace bp
