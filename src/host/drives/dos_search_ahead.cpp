/*
 * Collects the attributes, size, DOS time and identity of directory entries, looking at each one
 * step from a held directory descriptor, so that a search of every name finds them ready. For a
 * listing that already exists, worker threads fill a ring of batches a bounded distance ahead of
 * the search, which moves the window on as it asks for later entries. For a directory being read,
 * names are published in blocks in reading order, looked at by workers or later by arrange, and
 * then put into listing order. There, arrange must follow the last publish and come before take.
 */
#include "host/drives/dos_search_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "host/names/dos_names.h"
#include "pc/dos.h"

namespace bp::dosfs {

namespace {

// Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
void civil_of(long long days, long long& year, unsigned& month, unsigned& day) {
    // The count is moved to start at 1 March of year 0, so that a leap day falls at the end of its
    // year. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1,
    // month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    auto doe = static_cast<unsigned>(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
}

// Division rounds toward zero, which would put times before 1970 in the wrong hour or day;
// floor_div(-1, 3600) is -1, not 0.
long long floor_div(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

long offset_at(time_t t) {
    tm lt{};
    ::localtime_r(&t, &lt);
    return lt.tm_gmtoff;
}

// Years outside what the seven year bits can hold are clamped to the first or last DOS moment.
// Seconds are kept in twos: 13:45:31 packs as 13, 45 and 15, and reads back as 13:45:30.
void pack(long long year, unsigned month, unsigned day, long long secs, std::uint16_t& ftime, std::uint16_t& fdate) {
    if (year < 1980) {
        ftime = 0;
        fdate = (1 << 5) | 1;
        return;
    }
    if (year > 2107) {
        ftime = (23 << 11) | (59 << 5) | 29;
        fdate = (127 << 9) | (12 << 5) | 31;
        return;
    }
    auto s = static_cast<unsigned>(secs);
    ftime = static_cast<std::uint16_t>((s / 3600) << 11 | (s / 60 % 60) << 5 | (s % 60) / 2);
    fdate = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// The running one, which a newer one halts.
std::mutex running_lock;
// Not owned. It is read and changed under running_lock, and the destructor clears it, so it does
// not outlive its object.
facts_ahead* running = nullptr;

}  // namespace

// The offset is remembered for one hour of UTC, which spares the zone lookups for files of similar
// age. If the first and last second of the hour differ in offset, LLONG_MIN is stored as the hour,
// so the next call looks again. The call changes the clock, so each thread has its own.
void dos_clock::pack(time_t t, std::uint16_t& ftime, std::uint16_t& fdate) {
    long long hour = floor_div(static_cast<long long>(t), 3600);
    if (hour != hour_) {
        auto start = static_cast<time_t>(hour * 3600);
        long first = offset_at(start), last = offset_at(start + 3599);
        hour_ = first == last ? hour : LLONG_MIN;
        offset_ = first;
        if (first != last) offset_ = offset_at(t);  // a change of offset within the hour
    }
    long long local = static_cast<long long>(t) + offset_;
    long long days = floor_div(local, 86400);
    long long year;
    unsigned month, day;
    civil_of(days, year, month, day);
    bp::dosfs::pack(year, month, day, local - days * 86400, ftime, fdate);
}

unsigned char attrib_of(const std::string& name, const struct stat& st) {
    unsigned char a = 0;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FA_HIDDEN;
    if (S_ISDIR(st.st_mode))
        a |= FA_DIREC;
    else if (S_ISREG(st.st_mode))
        a |= FA_ARCH;
    else
        a |= FA_SYSTEM;  // devices, sockets, pipes
    // The DOS attribute's meaning: the owner has no write bit, for every
    // user who looks, root included.
    if (!(st.st_mode & S_IWUSR)) a |= FA_RDONLY;
    return a;
}

// The path is what gets looked at; host is the bare name, which decides hidden. Identity comes
// from the entry itself, but attributes, size and time from what a link points to. If the target
// cannot be reached, st stays the link's own stat and the entry is still reported. On failure only
// found is set.
bool look_at(int at, const std::string& path, const std::string& host, dos_clock& clock, entry_facts& f) {
    struct stat own, st;
    if (::fstatat(at, path.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return f.found = false;
    if (!S_ISLNK(own.st_mode) || ::fstatat(at, path.c_str(), &st, 0) != 0) st = own;
    f.size = 0;
    if (S_ISLNK(st.st_mode)) {
        f.attrib = static_cast<unsigned char>(FA_ARCH | (host[0] == '.' ? FA_HIDDEN : 0));  // broken link
    } else {
        f.attrib = attrib_of(host, st);
        if (S_ISREG(st.st_mode)) f.size = static_cast<std::uint64_t>(st.st_size);
    }
    f.ino = own.st_ino;
    f.dev = own.st_dev;
    clock.pack(st.st_mtime, f.ftime, f.fdate);
    return f.found = true;
}

// The descriptor is duplicated, so closing the search's own does not disturb the workers.
facts_ahead::facts_ahead(std::shared_ptr<const dir_listing> listing, int dir_fd)
    : listing_(std::move(listing)), fd_(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0)),
      batches_((listing_->size() + batch - 1) / batch) {
    // Without a ring, at() looks at each entry when asked.
    if (fd_ < 0 || listing_->size() < threads_from) return;
    ring_ = std::make_unique<slot[]>(ring_batches);
    {
        std::lock_guard<std::mutex> g(running_lock);
        // The older search goes on without its threads: its at() sees stop_ and looks at whatever
        // is not ready.
        if (running) running->halt();
        running = this;
    }
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1;
    try {
        while (workers_.size() < threads) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads: those that started do it, and the search the rest.
    }
}

facts_ahead::~facts_ahead() {
    {
        std::lock_guard<std::mutex> g(running_lock);
        if (running == this) running = nullptr;
    }
    halt();
    if (fd_ >= 0) ::close(fd_);
}

// stop_ is set before consumed_ changes, so a worker that wakes sees it. Calling this again is
// harmless, as no threads are left to join.
void facts_ahead::halt() {
    stop_ = true;
    consumed_.fetch_add(ring_batches);  // wakes a worker waiting for room
    consumed_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

void facts_ahead::fill(std::size_t b, dos_clock& clock) {
    slot& s = ring_[b % ring_batches];
    std::string host;
    std::size_t end = std::min(listing_->size(), (b + 1) * batch);
    for (std::size_t i = b * batch; i < end; ++i) {
        host.assign(listing_->host(i));
        look_at(fd_, host, host, clock, s.facts[i - b * batch]);
    }
    // The batch number is stored last, with release; a reader that sees it with acquire also sees
    // the facts written before it.
    s.filled.store(b, std::memory_order_release);
    s.filled.notify_all();
}

void facts_ahead::work() {
    dos_clock clock;
    // Each fetch_add claims one batch for one worker. Batches b and b + ring_batches share a slot,
    // so with c consumed, only batches up to c + ring_batches - 1 may be filled.
    for (std::size_t b; (b = next_.fetch_add(1)) < batches_;) {
        // Room in the ring: the batch this slot held has been handed out.
        for (std::size_t c = consumed_.load(); b >= c + ring_batches; c = consumed_.load()) {
            if (stop_) return;
            consumed_.wait(c);
        }
        if (stop_) return;
        fill(b, clock);
    }
}

// Indexes may skip ahead but must not return to an earlier batch, since its slot may already hold
// a later one. The facts are returned by value for the same reason.
entry_facts facts_ahead::at(std::size_t i) {
    entry_facts f;
    std::size_t b = i / batch;
    if (!ring_) {
        if (fd_ < 0) return f;
        std::string host(listing_->host(i));
        look_at(fd_, host, host, clock_, f);
        return f;
    }
    if (b > current_ && !stop_) {
        current_ = b;
        // Asking for batch b gives up all batches before it, which lets workers reuse their slots.
        consumed_.store(b);
        consumed_.notify_all();
    }
    slot& s = ring_[b % ring_batches];
    for (std::size_t got = s.filled.load(std::memory_order_acquire); got != b;
         got = s.filled.load(std::memory_order_acquire)) {
        // Halted, or no thread started: what is not there is looked at here.
        if (stop_ || workers_.empty()) {
            std::string host(listing_->host(i));
            look_at(fd_, host, host, clock_, f);
            return f;
        }
        s.filled.wait(got);
    }
    return s.facts[i % batch];
}

early_facts::early_facts(int dir_fd) : fd_(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0)) {
    // Room for the blocks of 4 G names, so that the table never moves
    // while the threads read it.
    by_order_.reserve(std::size_t{1} << (32 - chunk_bits));
}

// Threads only for a big directory; a small one is looked at by arrange.
void early_facts::start_threads() {
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1;
    try {
        while (workers_.size() < threads) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads: arrange looks at what they left.
    }
}

early_facts::~early_facts() {
    // Waiting workers leave only once reading is over and the queue is empty; jobs not begun are
    // dropped, while one in hand is finished before the join.
    reading_done();
    {
        std::lock_guard<std::mutex> g(lock_);
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    if (fd_ >= 0) ::close(fd_);
}

// The names lie one after another from first, each ended by a zero byte, and must stay in place
// until their job is done. count must be at least 1, as order + count - 1 is the last entry.
void early_facts::publish(std::uint32_t order, const char* first, std::uint32_t count) {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Room for the results is made before the job is queued, so a worker never finds its place
        // missing.
        while (by_order_.size() <= ((order + count - 1) >> chunk_bits))
            by_order_.emplace_back(chunk);
        jobs_.push_back({order, count, first});
        queued_ += count;
    }
    if (workers_.empty() && queued_ >= facts_ahead::threads_from) start_threads();
    wake_.notify_one();
}

void early_facts::reading_done() {
    {
        std::lock_guard<std::mutex> g(lock_);
        reading_ = false;
    }
    wake_.notify_all();
}

void early_facts::work() {
    dos_clock clock;
    std::string host;
    for (;;) {
        job j;
        {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [this] { return !jobs_.empty() || !reading_; });
            if (jobs_.empty()) return;
            // Taking the newest job first does no harm: each result goes to the place given by its
            // reading order.
            j = jobs_.back();
            jobs_.pop_back();
        }
        const char* name = j.first;
        for (std::uint32_t k = 0; k < j.count; ++k) {
            host.assign(name);
            name += host.size() + 1;
            if (fd_ >= 0) look_at(fd_, host, host, clock, by_order(j.order + k));
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            finished_ += j.count;
        }
        done_.notify_all();
    }
}

void early_facts::arrange(const dos_table& t) {
    {
        std::unique_lock<std::mutex> g(lock_);
        // Without threads, the jobs are done here.
        while (workers_.empty() && !jobs_.empty()) {
            job j = jobs_.back();
            jobs_.pop_back();
            g.unlock();
            dos_clock clock;
            std::string host;
            const char* name = j.first;
            for (std::uint32_t k = 0; k < j.count; ++k, name += host.size() + 1) {
                host.assign(name);
                if (fd_ >= 0) look_at(fd_, host, host, clock, by_order(j.order + k));
            }
            g.lock();
            finished_ += j.count;
        }
        // The counts can also agree between two publishes, so this wait means "all done" only
        // after the last one.
        done_.wait(g, [this] { return finished_ == queued_; });
    }
    std::size_t n = t.size();
    for (std::size_t i = 0; i < n; i += chunk) {
        block b(std::min(n - i, chunk));
        // Sorting moves records, not facts: if records[0].order is 5, the facts of the sixth name
        // read become entry 0.
        for (std::size_t k = i; k < i + b.size(); ++k) b[k - i] = by_order(t.records[k].order);
        by_index_.push_back(std::move(b));
    }
    by_order_.clear();
}

// Indexes must rise from block to block: entering a later block frees the earlier ones, and asking
// for those again, or past the end, gives default facts. Swapping with an empty block releases the
// memory at once.
entry_facts early_facts::take(std::size_t i) {
    std::size_t c = i >> chunk_bits;
    // The blocks before this one have been handed out.
    for (; taken_chunk_ < c && taken_chunk_ < by_index_.size(); ++taken_chunk_) block().swap(by_index_[taken_chunk_]);
    if (c >= by_index_.size() || by_index_[c].empty()) return {};
    return by_index_[c][i & (chunk - 1)];
}

}  // namespace bp::dosfs
