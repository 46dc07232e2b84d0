// What a search of every name learns of the entries ahead of handing them
// out: the entries are looked at (stat) by a few threads, in listing order,
// into a ring of fixed size that the search drains as it goes, so that
// Enter on a million entries costs about what their names do and the
// memory does not grow with the directory.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/names/dos_names_memory.h"

namespace bp::dosfs {

struct dir_listing;
struct dos_table;

// What a search learnt of an entry: found false for one gone since the
// directory was read.
struct entry_facts {
    std::uint64_t ino = 0, dev = 0;  // the entry's own (a link's, not its target's)
    std::uint64_t size = 0;          // a regular file's, through a link too
    std::uint16_t ftime = 0, fdate = 0;
    unsigned char attrib = 0;
    bool found = false;
};

// Local times in DOS's packed form, clamped to 1980..2107. localtime_r
// takes the time zone's lock at every call, which threads looking at
// entries together would queue on; the UTC offset is asked once an hour of
// times and kept while the whole hour has one offset.
class dos_clock {
public:
    void pack(time_t t, std::uint16_t& ftime, std::uint16_t& fdate);

private:
    long long hour_ = LLONG_MIN;
    long offset_ = 0;
};

// The DOS attribute of a host entry (its own stat: the target's for a link
// that leads somewhere).
unsigned char attrib_of(const std::string& name, const struct stat& st);

// Looks at the entry path (one step from the directory at, or a whole
// path with AT_FDCWD) named host in its directory.
bool look_at(int at, const std::string& path, const std::string& host, dos_clock& clock, entry_facts& f);

// The entries of a listing looked at ahead, from a few threads; the search
// asks for them in rising order. One runs at a time: a newer one halts the
// older, whose search then looks at the rest itself.
class facts_ahead {
public:
    facts_ahead(std::shared_ptr<const dir_listing> listing, int dir_fd);
    ~facts_ahead();
    facts_ahead(const facts_ahead&) = delete;
    facts_ahead& operator=(const facts_ahead&) = delete;
    entry_facts at(std::size_t i);
    // Listings smaller than this are looked at by the search itself.
    static constexpr std::size_t threads_from = 2048;

private:
    static constexpr std::size_t batch = 256, ring_batches = 256;  // 64 K entries
    struct slot {
        std::atomic<std::size_t> filled{SIZE_MAX};  // the batch it holds
        entry_facts facts[batch];
    };
    void work();
    void fill(std::size_t b, dos_clock& clock);
    void halt();

    std::shared_ptr<const dir_listing> listing_;
    int fd_;
    std::size_t batches_;
    std::unique_ptr<slot[]> ring_;
    std::atomic<std::size_t> next_{0}, consumed_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
    std::size_t current_ = 0;
    dos_clock clock_;  // the search's own, for entries it looks at itself
};

// The entries of a directory looked at while its names are still being
// read and named, by their place among the names as read (order), from a
// few threads; once named, put in listing order in blocks that go as the
// search hands them out. A directory read afresh so costs about its names
// and the looks at once, not one after the other.
class early_facts {
public:
    explicit early_facts(int dir_fd);
    ~early_facts();
    early_facts(const early_facts&) = delete;
    early_facts& operator=(const early_facts&) = delete;
    // Names read: count of them, NUL-terminated one after the other from
    // first on, the first of them at order.
    void publish(std::uint32_t order, const char* first, std::uint32_t count);
    void reading_done();
    // The listing made of the names: waits for the looks, then arranges
    // them in its order.
    void arrange(const dos_table& t);
    // In rising i.
    entry_facts take(std::size_t i);

private:
    static constexpr unsigned chunk_bits = 16;  // 64 K entries a block
    static constexpr std::size_t chunk = std::size_t{1} << chunk_bits;
    struct job {
        std::uint32_t order, count;
        const char* first;
    };
    entry_facts& by_order(std::uint32_t order) { return by_order_[order >> chunk_bits][order & (chunk - 1)]; }
    void work();
    void start_threads();

    int fd_;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<job> jobs_;
    std::size_t queued_ = 0, finished_ = 0;  // names
    bool reading_ = true;
    // Blocks mapped from the system, so that each goes back once done with.
    using block = mapped_vector<entry_facts>;
    std::vector<block> by_order_, by_index_;
    std::vector<std::thread> workers_;
    std::size_t taken_chunk_ = 0;
};

}  // namespace bp::dosfs
