// DOS paths of at most 63 characters in 64-byte buffers, grown and cut a
// name at a time: what the shell and the DOS machine's walks both use.
#pragma once

namespace bp {

// Appends a backslash and name to path (64 bytes); the former length, or -1
// with path unchanged when DOS's 63 characters would not hold it.
int path_push(char* path, const char* name);
void path_pop(char* path, int len);
// Copies a path into a 64-byte buffer, cut to DOS's 63 characters.
void path_copy(char* out, const char* in);

// The last part of a path: after its last backslash or slash, else after
// its drive.
const char* last_name(const char* path);
// Whether a name is "." or "..", a directory's own entries.
bool dot_name(const char* name);

}  // namespace bp
