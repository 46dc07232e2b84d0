// DOS file handles: a file opened for reading and read in pieces from any
// place, so that a file larger than memory is looked into without holding
// it. Results and errno as the other DOS services give them.
#pragma once

namespace bp {

// The only access offered: reading. A handle, or -1 with errno (the file
// is not there, is a directory or no regular file, or is no longer the
// entry the listing showed).
int open(const char* path, int access);
// Reads up to len bytes at the handle's place and moves it on; the number
// read (0 at the end), or -1 with errno.
int read(int handle, void* buf, unsigned len);
constexpr int seek_set = 0, seek_end = 2;
// Moves the handle's place; the new place from the start, or -1. An offset
// is a long: wide enough for any file of the host (64 bits there), DOS's
// own 32 bits on DOS.
long lseek(int handle, long offset, int whence);
int close(int handle);

}  // namespace bp
