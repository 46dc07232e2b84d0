// The walks on DOS, in DOS paths of at most 63 characters: no links, and a
// DOS name is the whole name, so what a walk makes is made under the
// source's name. Each directory is read whole before anything in it is
// touched: the work on its entries may end any search still open.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos_path.h"
#include "pc/dos_tree.h"
#include "pc/machine.h"

namespace bp {

namespace {

struct dir_entry {
    char name[13];
    unsigned char attrib;
    std::uint64_t size;
};

struct dir_list {
    dir_entry* list;  // heap block, count records
    int count;
};

// The walk's two paths, grown and cut as it goes down and up: one pair for
// the whole walk keeps the stack small.
char src_path[64], dst_path[64];
bool moving;
const tree_hooks* hooks;
tree_totals* done_so_far;  // the hooks' own, held for the walk

constexpr int grow_by = 50;

bool add_entry(dir_list& d, int& room, const ffblk& f) {
    if (d.count == room) {
        void* grown = realloc(d.list, static_cast<std::size_t>(room + grow_by) * sizeof(dir_entry));
        if (!grown) return false;
        d.list = static_cast<dir_entry*>(grown);
        room += grow_by;
    }
    dir_entry& e = d.list[d.count++];
    std::memcpy(e.name, f.ff_name, sizeof e.name);
    e.attrib = f.ff_attrib;
    e.size = ffblk_size(f);
    return true;
}

// Reads the directory src_path but "." and "..", hidden and system entries
// included; false when it cannot be read (d is then empty). Never inlined:
// its search record and pattern must not stay on the stack of each level
// of the walk's recursion.
__attribute__((noinline)) bool read_dir(dir_list& d) {
    d = dir_list{nullptr, 0};
    char pattern[68];
    std::snprintf(pattern, sizeof pattern, "%s\\*.*", src_path);
    ffblk f;
    int room = 0;
    errno = 0;
    int nomatch = findfirst(pattern, &f, FA_HIDDEN | FA_SYSTEM | FA_DIREC);
    // An empty directory ends its first search with "no such file".
    bool ok = nomatch == 0 || errno == ENOENT_DOS;
    while (ok && nomatch == 0) {
        if (!dot_name(f.ff_name) && !add_entry(d, room, f)) ok = false;
        nomatch = findnext(&f);
        if (nomatch != 0 && errno != ENMFILE_DOS) ok = false;
    }
    if (!ok) {
        free(d.list);
        d = dir_list{nullptr, 0};
    }
    return ok;
}

bool stopped;
bool cancelled() { return stopped || (stopped = hooks->stopped()); }

void skip(skip_kind kind, const char* name) { hooks->skip(kind, name); }

// What DOS cannot name is told by its whole path, as DOS would spell it:
// the user finds it by that, not by its last name.
void skip_deep_entry(const char* dir, const char* name) {
    char full[64 + 1 + 13];
    std::snprintf(full, sizeof full, "%s\\%s", dir, name);
    skip(skip_deep, full);
}

void file_done(const dir_entry& e) {
    ++done_so_far->files;
    done_so_far->bytes += e.size;
}

// A refusal of DOS: a taken name is never replaced, anything else failed.
void refused(const dir_entry& e) { skip(errno == EEXIST_DOS ? skip_exists : skip_failed, e.name); }

// DOS refuses to remove a read-only file: it stays, whatever was asked.
bool kept_read_only(const dir_entry& e) {
    if (!(e.attrib & FA_RDONLY)) return false;
    skip(skip_read_only, e.name);
    return true;
}

// The source directory goes once it is empty; rmdir refuses any other.
void remove_emptied(const char* name) {
    if (rmdir(src_path) != 0 && !stopped) skip(skip_dir_kept, name);
}

// Makes in dst_path a directory of the name of src_path's last part: 0 when
// made, 1 when something of that name was there already (a file there
// makes each copy into it fail, and nothing is replaced), -1.
int make_like() {
    int len = path_push(dst_path, last_name(src_path));
    if (len < 0) return errno = ENOPATH_DOS, -1;
    int made = mkdir(dst_path) == 0 ? 0 : access(dst_path, 0) == 0 ? 1 : -1;
    if (made < 0) path_pop(dst_path, len);
    return made;
}

enum walk_kind { copying, deleting, counting };
bool walk_entries(walk_kind kind);

// The copy service makes the file under its own name in a directory and
// never replaces; the taken name is found first so that it is told apart.
void copy_file_entry(const dir_entry& e, bool& put) {
    hooks->show(e.name, e.size);
    // A read-only file is kept from deletion, so a move leaves it whole.
    if (moving && kept_read_only(e)) return;
    int len = path_push(dst_path, e.name);
    bool taken = len >= 0 && access(dst_path, 0) == 0;
    if (len >= 0) path_pop(dst_path, len);
    if (taken) return skip(skip_exists, e.name);
    if ((moving ? move_file(src_path, dst_path) : copy_file(src_path, dst_path)) != copy_done) return refused(e);
    put = true;
    file_done(e);
}

// A directory the walk made that got nothing of what its source holds goes
// again; one that was there already stays as it is.
void copy_dir_entry(const dir_entry& e, bool& put) {
    int dst_len = static_cast<int>(std::strlen(dst_path));
    int made = make_like();
    if (made < 0) return errno == ENOPATH_DOS ? skip_deep_entry(dst_path, e.name) : refused(e);
    bool filled = walk_entries(copying);
    if (made == 0 && !filled) rmdir(dst_path);
    path_pop(dst_path, dst_len);
    if (made == 0 && !filled) return;
    put = true;
    ++done_so_far->dirs;
    if (moving) remove_emptied(e.name);
}

void delete_entry(const dir_entry& e) {
    if (e.attrib & FA_DIREC) {
        walk_entries(deleting);
        ++done_so_far->dirs;
        return remove_emptied(e.name);
    }
    hooks->show(e.name, e.size);
    if (kept_read_only(e)) return;
    if (unlink(src_path) != 0) return skip(skip_failed, e.name);
    file_done(e);
}

// What a count finds below src_path: files (with their bytes) and
// directories, the way the walk will go.
void count_entry(const dir_entry& e) {
    tree_totals& t = *hooks->total;
    if (!(e.attrib & FA_DIREC)) {
        ++t.files;
        t.bytes += e.size;
        return;
    }
    ++t.dirs;
    walk_entries(counting);
}

// Treats each entry of the directory src_path as the walk (copy, delete or
// count) does; stops between entries once the user said so. False when a
// copy put nothing in dst_path while src_path holds something.
bool walk_entries(walk_kind kind) {
    dir_list d;
    if (!read_dir(d) && kind != counting) skip(skip_failed, last_name(src_path));
    bool put = d.count == 0;
    for (int i = 0; i < d.count && !cancelled(); ++i) {
        const dir_entry& e = d.list[i];
        int len = path_push(src_path, e.name);
        if (len < 0) {
            if (kind != counting) skip_deep_entry(src_path, e.name);
            continue;
        }
        if (kind == counting) count_entry(e);
        else if (kind == deleting) delete_entry(e);
        else if (e.attrib & FA_DIREC) copy_dir_entry(e, put);
        else if (e.attrib & FA_SYSTEM) skip(skip_special, e.name);
        else copy_file_entry(e, put);
        path_pop(src_path, len);
    }
    free(d.list);
    return put;
}

void begin(const char* dir, const tree_options& o, const tree_hooks& h) {
    path_copy(src_path, dir);
    moving = o.move;
    hooks = &h;
    done_so_far = h.done;
    stopped = false;
}

}  // namespace

void walk_count(const char* dir, const tree_hooks& h) {
    begin(dir, {}, h);
    walk_entries(counting);
}

tree_start walk_copy(const char* src, const char* target, bool into, const tree_options& o, const tree_hooks& h) {
    begin(src, o, h);
    path_copy(dst_path, target);
    int made = 0;
    if (into) made = make_like();
    else if (access(target, 0) == 0 || mkdir(target) != 0) made = -1;
    if (made < 0) return tree_not_made;
    bool filled = walk_entries(copying);
    if (made == 0 && !filled) {
        rmdir(dst_path);  // made by this walk and given nothing
        return tree_started;
    }
    ++done_so_far->dirs;
    if (o.move) remove_emptied(last_name(src));
    return tree_started;
}

void walk_delete(const char* dir, const tree_options& o, const tree_hooks& h) {
    begin(dir, o, h);
    walk_entries(deleting);
    remove_emptied(last_name(dir));
}

void set_tree_progress(void (*)(std::uint64_t)) {}

}  // namespace bp
