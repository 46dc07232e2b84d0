// The refresh: everything on the screen that depends on the current drive
// and directory, the info pane included.
#pragma once

namespace bp {

void out_curdir();
void print_info(int disk, const char* full_path, int numfile);

// The panel title over the top border, centred, shortened to fit.
void put_title();
// The story path's value on row 19 of the info pane.
void put_story_path();
// The cursor entry's host name on row 10 of the info pane, cut to fit; a
// blank row when there is no entry.
void put_host_name();

// Cuts a name to at most width characters, keeping its start and its end
// around "...".
void cut_name(const char* name, int width, char* out, int out_size);

// Shortens a path to at most width characters, keeping the drive, "..." and
// as many of the last directories as fit.
void shorten_path(const char* path, int width, char* out, int out_size);

}  // namespace bp
