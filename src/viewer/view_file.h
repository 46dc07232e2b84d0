// The file the viewer shows, read in pieces through the DOS handles: one
// block of it is in memory at a time, so that a file of any size opens at
// once and is read only where it is looked at.
#pragma once

namespace bp {

extern long view_size;  // bytes in the file

// Opens the file for the viewer and reads its first block; false (errno
// set) when it cannot be opened or read.
bool view_open(const char* name);
void view_close();
// Takes the file's size again: a log that grew meanwhile shows its new end.
void view_resize();
// The byte at pos, 0 <= pos < view_size; -1 where it cannot be read.
int view_byte(long pos);
// The block's bytes from pos on: their number in *avail (at least 1), or
// null where pos cannot be read. Valid until the next read of the file.
const unsigned char* view_span(long pos, int* avail);

}  // namespace bp
