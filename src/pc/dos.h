// The DOS personality: drives, directories and files of the host presented
// as DOS presents a disk, with DOS-style results (0 or -1) and DOS-style
// error numbers in errno. Names are code page 866, at most 63 characters.
//
// Host names that are valid 8.3 names show upper-cased; others show as
// aliases NAME~N.EXT. Any case of a DOS name, an alias, or a host name given
// in full finds the host entry. New names (mkdir, rename target, fopen
// create) are made on the host as typed, case kept, converted to UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bp {

#pragma pack(push, 1)
struct ffblk {
    char ff_reserved[21];      // the platform's search state
    unsigned char ff_attrib;   // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory, 0x20 archive
    std::uint16_t ff_ftime;    // packed time of the last write
    std::uint16_t ff_fdate;    // packed date of the last write
    std::int32_t ff_fsize;     // size in bytes
    char ff_name[13];          // 8.3 name, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(ffblk) == 43);

struct dfree {
    std::uint16_t df_avail;  // free clusters
    std::uint16_t df_total;  // all clusters
    std::uint16_t df_bsec;   // bytes per sector
    std::uint16_t df_sclus;  // sectors per cluster; 0xFFFF for a bad drive
};

// Attribute bits.
constexpr unsigned char FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04, FA_LABEL = 0x08,
                        FA_DIREC = 0x10, FA_ARCH = 0x20;

// errno values, as the DOS runtime numbers them.
constexpr int ENOENT_DOS = 2;    // no such file
constexpr int ENOPATH_DOS = 3;   // path not found
constexpr int EACCES_DOS = 5;    // access denied
constexpr int ENODEV_DOS = 15;   // invalid drive
constexpr int ENOTSAM_DOS = 17;  // not same device
constexpr int ENMFILE_DOS = 18;  // no more files
constexpr int EINVAL_DOS = 19;   // invalid argument
constexpr int EEXIST_DOS = 35;   // file exists

int getdisk();                 // 0 = A
// Makes drive current (a drive that is not there is ignored, as on DOS);
// returns the number of drive letters, 26.
int setdisk(int drive);
// The most entries the shell's directory reader keeps: the machine's bound.
// DOS keeps the records a 16-bit block holds (1500); the host every entry.
int dir_entries_max();
// The attribute bits that keep an entry out of the panel's listing until
// hidden entries are asked for: hidden, and on DOS system too (the host's
// system entries are its devices, sockets and pipes, which it lists).
unsigned char hiding_attribs();
// While the panel shows hidden entries, a new name may begin with a dot on
// the host (its hidden names); DOS takes no such name either way.
void allow_dot_names(bool on);
// The longest directory getcurdir gives, so that "X:\" and it fit DOS's 63.
constexpr std::size_t max_dir_chars = 60;
// Drive 0 = current, 1 = A. A directory removed meanwhile gives -1 once and
// moves the drive to its nearest existing parent.
int getcurdir(int drive, char* dir);
// Changes the named drive's directory, not the current drive; refuses a
// directory that getcurdir could not give.
int chdir(const char* path);
void getdfree(unsigned char drive, dfree* df);  // drive 0 = current, 1 = A
// "." and ".." first below a root, then DOS name order. "*" matches every
// name, "NAME*" every extension too; a pattern without '*' or '.' only names
// without extension. A search of every name looks at entries
// a little ahead, in parallel on the host; any other at the returned entry alone.
int findfirst(const char* pattern, ffblk* blk, int attrib);
int findnext(ffblk* blk);  // -1 with ENMFILE_DOS at the end
// Arms a handler for the directory read that follows (the search and the
// entries it returns): past a quarter of a second DOS calls it once, from
// its own clock while the read may still wait for the disk, as DOS calls
// its idle hook while it works. Null ends the read, after a handler that
// has begun. Until then the caller leaves the screen to the handler.
void set_slow_read(void (*handler)());
// True size of an entry the search returned; ff_fsize stops at 0xFFFFFFFF.
std::uint64_t ffblk_size(const ffblk& blk);
// The name the host gives an entry of the current directory that the last
// search listed under dos_name (any case), for the user to read: code page
// 866, '?' for each character it lacks and for control characters; the DOS
// name itself where there is no other (".." and, on DOS, every entry).
// Cut to out_size - 1 bytes.
void host_name(const char* dos_name, char* out, int out_size);
// For a search by typing: the first of the entries from to last (inclusive)
// of the count entries the last search of the current directory filled, in
// the order it filled them, whose host name begins with the n bytes of text,
// each byte as given or as in other (its other case); -1 when none does.
// Only an alias is looked at: any other name is its host name in another
// case (on DOS every name). A million aliases take milliseconds, not a second.
int find_host_name(const ffblk* entries, int count, int from, int last, const char* text, const unsigned char* other,
                   int n);
// The host name of entries[k], one of the count entries the last search of
// the current directory filled, in the order it filled them, as host_name
// gives it; read from the listing by the entry's place, where looking it up
// by its DOS name would take half a second over a million aliases.
void entry_host_name(const ffblk* entries, int count, int k, char* out, int out_size);
// What an entry the last search of the current directory listed is known
// by beside its DOS name, so that it is found again under a new one: on the
// host its device and inode; false where there is nothing else (on DOS).
struct entry_id {
    std::uint64_t dev, ino;
};
bool entry_identity(const char* dos_name, entry_id& id);
int mkdir(const char* path);
int rmdir(const char* path);
int unlink(const char* path);
// Never replaces an existing target (EACCES_DOS); ENOTSAM_DOS between drives.
int rename(const char* oldname, const char* newname);
int access(const char* path, int mode);

// What a copy or a move by copy_file or move_file came to.
enum copy_result {
    copy_done = 0,
    copy_not_made,        // the destination cannot be made: its directory is
                          // missing or not writable, or DOS cannot take its name
    copy_failed,          // any other failure: it exists, the disk is full, ...
    copy_no_interpreter,  // the machine copies through an interpreter and has none
};
// Copies the file src to dest, or into dest under its own name when dest is
// a directory. Nothing is ever replaced, a failed copy leaves no file behind,
// and the copy keeps the source's date and time. move_file removes the
// source only once the copy is whole; when it cannot, one file stays.
copy_result copy_file(const char* src, const char* dest);
copy_result move_file(const char* src, const char* dest);
// A file opened through DOS; its own type, so that calls never mix with the
// host's stdio, and each machine's own inside.
struct dos_file;
typedef dos_file FILE;
FILE* fopen(const char* path, const char* mode);
int fclose(FILE* f);
char* itoa(int value, char* buf, int radix);

}  // namespace bp
