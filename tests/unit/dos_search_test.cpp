// The directory search over real host directories: names, aliases,
// attributes, order, times and sizes.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <string>

#include "dos_fixture.h"
#include "host/text/cp866_text.h"
#include "host/names/dos_names.h"
#include "host/names/dos_names_testing.h"
#include "host/drives/dos_search_ahead.h"

namespace bp::test {
namespace {

// Builds real host directories with temp_dir, mounts them as a DOS drive and checks what
// findfirst, findnext, access and dos_host_path make of them. Where a whole listing matters,
// search_all takes a pattern and an attribute mask, and names_of reduces the result to names. The
// name_case rows feed the fixture tests, each pairing a host name with the DOS name and attributes
// it must show. Entries and times are set before mount, except where a test changes the directory
// to see that the next search notices. The DosNames and DosPatterns tests call the dosfs functions
// directly and create no files.
struct name_case {
    const char* host;
    bool is_dir;
    const char* dos;  // UTF-8 form of the expected DOS name
    // DOS attribute bits: 0x20 archive, 0x10 directory, 0x02 hidden. A leading dot on the host
    // adds the hidden bit, so .profile is 0x20 + 0x02 = 0x22 and .git is 0x10 + 0x02 = 0x12.
    unsigned attrib;
};

// One directory holding every kind of name, so that aliases are checked for
// uniqueness against each other and against real short names.
const name_case name_cases[] = {
    {"readme.txt", false, "README.TXT", 0x20},
    {"Makefile", false, "MAKEFILE", 0x20},
    {"verylongname.txt", false, "VERYLO~2.TXT", 0x20},  // ~1 is a real name below
    {"verylo~1.txt", false, "VERYLO~1.TXT", 0x20},
    {"archive.tar.gz", false, "ARCHIV~1.GZ", 0x20},
    {"a+b.txt", false, "A_B~1.TXT", 0x20},
    {"my file.txt", false, "MYFILE~1.TXT", 0x20},
    {"page.html", false, "PAGE~1.HTM", 0x20},
    {"longname1.txt", false, "LONGNA~1.TXT", 0x20},
    {"longname2.txt", false, "LONGNA~2.TXT", 0x20},
    {"Notes", false, "NOTES~1", 0x20},  // case twins: neither keeps the name, aliases in host order
    {"notes", false, "NOTES~2", 0x20},
    {"Отчёт.txt", false, "ОТЧЁТ.TXT", 0x20},
    {"日本.txt", false, "__~1.TXT", 0x20},
    {"trail.", false, "TRAIL~1", 0x20},
    {".profile", false, "PROFIL~1", 0x22},
    {"subdir", true, "SUBDIR", 0x10},
    {".git", true, "GIT~1", 0x12},
};

class DosNamesOnDisk : public ::testing::Test {
protected:
    temp_dir t;
    void SetUp() override {
        for (const name_case& c : name_cases) {
            if (c.is_dir)
                t.dir(c.host);
            else
                t.file(c.host, "x");
        }
        // Mounted once the directory is complete: the aliases depend on the whole set of names, so
        // one more entry could shift their numbers.
        mount(t);
    }
};

// The mask 0x37 admits read-only, hidden, system, directory and archive entries, thus every row.
// Equal counts plus a find for each row, whose DOS names all differ, leave no room for an entry
// outside the table.
TEST_F(DosNamesOnDisk, EveryHostNameGetsItsDosNameAndAttributes) {
    std::vector<found> all = search_all("*.*", 0x37);
    ASSERT_EQ(all.size(), std::size(name_cases));
    for (const name_case& c : name_cases) {
        auto it = std::find_if(all.begin(), all.end(), [&](const found& f) { return f.name == c.dos; });
        ASSERT_NE(it, all.end()) << c.host << " should show as " << c.dos;
        EXPECT_EQ(it->attrib, c.attrib) << c.host;
        EXPECT_EQ(it->size, c.is_dir ? 0u : 1u) << c.host;
    }
}

TEST_F(DosNamesOnDisk, EveryDosNameFindsItsHostEntryInAnyCase) {
    for (const name_case& c : name_cases) {
        std::string dos;
        // The DOS calls take code page 866 while the table is in UTF-8, so the name is converted
        // before it goes into a path.
        ASSERT_TRUE(utf8_to_cp866(c.dos, dos));
        std::string lower = dos;
        // Lowers A to Z only. The bytes of the Cyrillic name stay as they are, which is why that
        // case has its own check after the loop.
        for (char& ch : lower)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        for (const std::string& given : {dos, lower, "C:\\" + dos, std::string("\\") + lower}) {
            std::string host;
            ASSERT_TRUE(dos_host_path(given.c_str(), host)) << given;
            EXPECT_EQ(host, (t / c.host)) << given;
            EXPECT_EQ(access(given.c_str(), 0), 0) << given;
        }
    }
    // Lower-case Cyrillic reaches the upper-case DOS name.
    std::string host;
    ASSERT_TRUE(dos_host_path("отчёт.txt"_866, host));
    EXPECT_EQ(host, (t / "Отчёт.txt"));
}

// 0x34 is 0x20 + 0x10 + 0x04, without the hidden bit, so two of the 18 entries drop out and 16
// remain. SUBDIR shows that directories as such still come.
TEST_F(DosNamesOnDisk, HiddenEntriesAreLeftOutOfTheReadersSearch) {
    std::vector<std::string> names = names_of(search_all("*.*", 0x34));
    EXPECT_EQ(std::count(names.begin(), names.end(), "PROFIL~1"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "GIT~1"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SUBDIR"), 1);
    EXPECT_EQ(names.size(), std::size(name_cases) - 2);
}

// A host may return directory entries in any order, so the same four names are given in two
// orders. The listings are compared position by position: the aliases and the order of the result
// must both agree.
TEST(DosNames, AliasesDependOnlyOnTheSetOfNames) {
    std::vector<std::string> a = {"zeta long name", "alpha long name", "alpha-long-name", "ALPHA"};
    std::vector<std::string> b = {"ALPHA", "alpha-long-name", "zeta long name", "alpha long name"};
    auto la = dosfs::assign_dos_names("/a", a), lb = dosfs::assign_dos_names("/b", b);
    ASSERT_EQ(la.size(), lb.size());
    for (std::size_t i = 0; i < la.size(); ++i) {
        EXPECT_EQ(la[i].host, lb[i].host);
        EXPECT_EQ(la[i].dos, lb[i].dos);
    }
}

// All 12000 names share their beginning and extension, so the alias numbers outgrow one digit and
// the stem has to give way: a five-digit number with its ~ leaves two of the eight characters. The
// limit of 12 is eight, the dot and three.
TEST(DosNames, ManySimilarLongNamesGetDistinctAliasesOfAtMost12Chars) {
    std::vector<std::string> names;
    for (int i = 0; i < 12000; ++i) names.push_back("longfilename_" + std::to_string(i) + ".text");
    auto listing = dosfs::assign_dos_names("/many", names);
    std::vector<std::string> dos;
    for (const auto& e : listing) {
        EXPECT_LE(e.dos.size(), 12u) << e.dos;
        dos.push_back(e.dos);
    }
    // Sorting brings equal names together, so adjacent_find reaching the end proves that no alias
    // occurs twice.
    std::sort(dos.begin(), dos.end());
    EXPECT_EQ(std::adjacent_find(dos.begin(), dos.end()), dos.end());
    // A longer number shortens the stem, as in LONGF~10.TEX, and ~ sorts after I, so the full stem
    // with the lowest number comes first.
    EXPECT_EQ(dos.front(), "LONGFI~1.TEX");
}

// *.* also takes names without a dot, while a pattern ending in a dot takes only those. Each ?
// before a dot in these rows stands for one character: six of them match README, five do not.
// Lower-case patterns match upper-case names.
TEST(DosPatterns, MatchTheDosWay) {
    struct row {
        const char* pattern;
        const char* name;
        bool match;
    } rows[] = {
        {"*.*", "README.TXT", true},  {"*.*", "MAKEFILE", true},   {"*.*", "..", true},
        {"*", "README.TXT", true},    {"*", "MAKEFILE", true},     {"*.TXT", "README.TXT", true},
        {"*.txt", "README.TXT", true}, {"*.TXT", "MAKEFILE", false}, {"R?ADME.*", "README.TXT", true},
        {"R*.T?T", "README.TXT", true}, {"A*", "README.TXT", false}, {"README", "README.TXT", false},
        {"README", "README", true},   {"*.", "MAKEFILE", true},    {"*.", "README.TXT", false},
        {"??????.TXT", "README.TXT", true}, {"?????.TXT", "README.TXT", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(dosfs::matches(dosfs::make_pattern(r.pattern), r.name), r.match)
            << r.pattern << " vs " << r.name;
}

TEST(DosSearch, SubdirectoryListsDotEntriesFirstThenNameOrder) {
    temp_dir t;
    t.dir("sub");
    for (const char* n : {"zz.txt", "b", "A.TXT", "mid", "Я.txt", "c.dir"}) t.file(std::string("sub/") + n);
    t.dir("sub/inner");
    t.file("top.txt");
    mount(t);

    // The order is that of the DOS names, not of creation or kind: the directory INNER stands
    // between the files C.DIR and MID. Я comes last because its code lies above the ASCII letters.
    std::vector<std::string> expect = {".", "..", "A.TXT", "B", "C.DIR", "INNER", "MID", "ZZ.TXT", "Я.TXT"};
    EXPECT_EQ(names_of(search_all("C:\\SUB\\*.*", 0x34)), expect);
    // From here a bare pattern must give what the full path gave, while the later search with a
    // leading backslash must still reach the root.
    ASSERT_EQ(chdir("sub"), 0);
    EXPECT_EQ(names_of(search_all("*.*", 0x34)), expect);
    // Without the directory bit neither the dots nor directories come.
    EXPECT_EQ(names_of(search_all("*.*", 0x20)),
              (std::vector<std::string>{"A.TXT", "B", "C.DIR", "MID", "ZZ.TXT", "Я.TXT"}));
    // The root has no dot entries.
    EXPECT_EQ(names_of(search_all("\\*.*", 0x34)), (std::vector<std::string>{"SUB", "TOP.TXT"}));
}

// The same in a small directory, whose entries are looked at one by one as
// the search reaches them, and in a big one, whose entries are looked at
// together when the search begins (the padding names sort last, left out).
TEST(DosSearch, AttributesSelectWhatComes) {
    for (int padding : {0, 5000}) {
        SCOPED_TRACE(padding);
        temp_dir t;
        t.file("plain.txt", "abc");
        t.file("locked.txt", "abc");
        ::chmod((t / "locked.txt").c_str(), 0444);
        t.file(".hidden");
        t.dir("folder");
        t.dir(".hdir");
        ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0644), 0);
        ASSERT_EQ(::symlink("folder", (t / "dirlink").c_str()), 0);
        ASSERT_EQ(::symlink("plain.txt", (t / "filelink").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (t / "broken").c_str()), 0);
        for (int i = 0; i < padding; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "zz%05d", i);
            int fd = ::open((t / name).c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        mount(t);
        auto unpadded = [](std::vector<found> v) {
            std::erase_if(v, [](const found& f) { return f.name.rfind("ZZ", 0) == 0; });
            return v;
        };

        std::vector<found> all = search_all("*.*", 0x37);
        EXPECT_EQ(all.size(), 9u + static_cast<std::size_t>(padding));
        std::vector<found> expect = {
            {"BROKEN", 0x20, 0},   {"DIRLINK", 0x10, 0},  {"FILELINK", 0x20, 3}, {"FOLDER", 0x10, 0},
            {"HDIR~1", 0x12, 0},   {"HIDDEN~1", 0x22, 0}, {"LOCKED.TXT", 0x21, 3}, {"PIPE", 0x04, 0},
            {"PLAIN.TXT", 0x20, 3},
        };
        EXPECT_EQ(unpadded(all), expect);

        struct row {
            int attrib;
            std::vector<std::string> names;
        } rows[] = {
            {0x00, {"BROKEN", "FILELINK", "LOCKED.TXT", "PLAIN.TXT"}},
            {0x21, {"BROKEN", "FILELINK", "LOCKED.TXT", "PLAIN.TXT"}},
            {0x10, {"BROKEN", "DIRLINK", "FILELINK", "FOLDER", "LOCKED.TXT", "PLAIN.TXT"}},
            {0x34, {"BROKEN", "DIRLINK", "FILELINK", "FOLDER", "LOCKED.TXT", "PIPE", "PLAIN.TXT"}},
            {0x02, {"BROKEN", "FILELINK", "HIDDEN~1", "LOCKED.TXT", "PLAIN.TXT"}},
        };
        for (const row& r : rows) EXPECT_EQ(names_of(unpadded(search_all("*.*", r.attrib))), r.names) << r.attrib;
        // The record's time is the entry's own, looked at either way.
        ffblk whole{}, one{};
        for (int rc = findfirst("*.*", &whole, 0x37); rc == 0 && std::strcmp(whole.ff_name, "PLAIN.TXT") != 0;)
            rc = findnext(&whole);
        ASSERT_EQ(findfirst("PLAIN.TXT", &one, 0x37), 0);
        EXPECT_EQ(whole.ff_ftime, one.ff_ftime);
        EXPECT_EQ(whole.ff_fdate, one.ff_fdate);
    }
}

TEST(DosSearch, TimesArePackedInLocalTimeAndClamped) {
    temp_dir t;
    struct row {
        const char* name;
        int year, mon, day, hour, min, sec;
        // Time is hour << 11 | minute << 5 | second / 2, so 31 seconds give 15. Date is (year -
        // 1980) << 9 | month << 5 | day, so 2000 gives 20. Years outside 1980 to 2107 clamp to the
        // nearest end: 1975 becomes midnight of 1 January 1980, and 2200 the last two-second step
        // of 2107.
        std::uint16_t ftime, fdate;
    } rows[] = {
        {"A", 2000, 6, 15, 13, 45, 31, 13 << 11 | 45 << 5 | 15, 20 << 9 | 6 << 5 | 15},
        {"B", 1980, 1, 1, 0, 0, 0, 0, 0 << 9 | 1 << 5 | 1},
        {"C", 1975, 3, 3, 10, 0, 0, 0, 0 << 9 | 1 << 5 | 1},
        {"D", 2107, 12, 31, 23, 59, 59, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
        {"E", 2200, 7, 1, 12, 0, 0, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
    };
    for (const row& r : rows) {
        t.file(r.name);
        std::tm tm{};
        tm.tm_year = r.year - 1900;
        tm.tm_mon = r.mon - 1;
        tm.tm_mday = r.day;
        tm.tm_hour = r.hour;
        tm.tm_min = r.min;
        tm.tm_sec = r.sec;
        // Lets mktime work out whether summer time applies on that date; a fixed 0 could move the
        // hour by one in some time zones.
        tm.tm_isdst = -1;
        timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (t / r.name).c_str(), times, 0), 0) << r.name;
    }
    mount(t);
    ffblk b{};
    std::size_t i = 0;
    // The one-letter names sort in table order, so the search and the rows advance together on i.
    // The final count catches a search that ends early.
    for (int rc = findfirst("*.*", &b, 0x34); rc == 0; rc = findnext(&b), ++i) {
        ASSERT_LT(i, std::size(rows));
        EXPECT_STREQ(b.ff_name, rows[i].name);
        EXPECT_EQ(+b.ff_ftime, rows[i].ftime) << rows[i].name;
        EXPECT_EQ(+b.ff_fdate, rows[i].fdate) << rows[i].name;
    }
    EXPECT_EQ(i, std::size(rows));
}

// The packed time as localtime_r gives it, against the clock that asks for
// the offset once an hour: across changes of offset, in zones whose offset
// is not whole hours, before 1970 and at the clamps.
void pack_by_localtime(time_t t, std::uint16_t& ftime, std::uint16_t& fdate) {
    std::tm lt{};
    ::localtime_r(&t, &lt);
    int year = lt.tm_year + 1900;
    if (year < 1980) {
        ftime = 0, fdate = 1 << 5 | 1;
    } else if (year > 2107) {
        ftime = 23 << 11 | 59 << 5 | 29, fdate = 127 << 9 | 12 << 5 | 31;
    } else {
        ftime = static_cast<std::uint16_t>(lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec / 2);
        fdate = static_cast<std::uint16_t>((year - 1980) << 9 | (lt.tm_mon + 1) << 5 | lt.tm_mday);
    }
}

TEST(DosClock, PacksAsLocalTimeDoesAcrossOffsetChanges) {
    struct zone {
        const char* tz;
        time_t from;  // two days from here are walked in steps of 7 minutes 13 seconds
    } zones[] = {
        {"America/New_York", 1772953200 - 86400},  // spring forward, 2026-03-08
        {"America/New_York", 1793512800 - 86400},  // fall back, 2026-11-01
        {"Asia/Kathmandu", 504901800 - 86400},     // +5:30 to +5:45, 1986
        {"Australia/Lord_Howe", 1775314800 - 86400},  // half an hour back, 2026-04-05
        {"UTC", 315532800 - 86400},                // the lower clamp, 1980
        {"UTC", 4354819200 - 86400},               // the upper clamp, 2108
    };
    const char* was = std::getenv("TZ");
    std::string saved = was ? was : "";
    for (const zone& z : zones) {
        SCOPED_TRACE(z.tz);
        ::setenv("TZ", z.tz, 1);
        ::tzset();
        dosfs::dos_clock clock;
        for (time_t t = z.from; t < z.from + 2 * 86400; t += 433) {
            std::uint16_t ftime, fdate, want_time, want_date;
            clock.pack(t, ftime, fdate);
            pack_by_localtime(t, want_time, want_date);
            ASSERT_EQ(ftime, want_time) << t;
            ASSERT_EQ(fdate, want_date) << t;
        }
    }
    if (was) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

// Two big directories searched in turn, read afresh and then from the
// cache (their entries looked at as the names are read, then from a ring
// a newer search halts): the older search still hands out every entry
// with its facts.
TEST(DosSearch, AnOlderSearchOfABigDirectoryGoesOnAfterANewerOne) {
    temp_dir t;
    constexpr int count = 3000;
    for (const char* d : {"one", "two"}) {
        t.dir(d);
        for (int i = 0; i < count; ++i) t.file(std::string(d) + "/f" + std::to_string(i), std::string(i % 7, 'x'));
        // Untouched for long, so that the listing is kept.
        timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (t / d).c_str(), old, 0), 0);
    }
    mount(t);
    for (const char* read : {"afresh", "from the cache"}) {
        SCOPED_TRACE(read);
        ffblk older{}, newer{};
        ASSERT_EQ(findfirst("ONE\\*.*", &older, 0), 0);
        int seen = 1;
        for (; seen < 100; ++seen) ASSERT_EQ(findnext(&older), 0);
        ASSERT_EQ(findfirst("TWO\\*.*", &newer, 0), 0);
        int newer_seen = 1;
        while (findnext(&newer) == 0) ++newer_seen;
        EXPECT_EQ(newer_seen, count);
        for (int rc = findnext(&older); rc == 0; rc = findnext(&older)) {
            ++seen;
            int i = std::atoi(older.ff_name + 1);
            ASSERT_EQ(ffblk_size(older), static_cast<std::uint64_t>(i % 7)) << older.ff_name;
            ASSERT_EQ(older.ff_attrib, 0x20) << older.ff_name;
        }
        EXPECT_EQ(seen, count);
    }
}

TEST(DosSearch, AFileOf4GibOrMoreKeepsItsTrueSize) {
    temp_dir t;
    // 5368709120 bytes, too big for the 32-bit size field. Cut to 32 bits it would read as 1 GiB,
    // so the field must hold its maximum instead and ffblk_size must give the true value.
    const std::uint64_t big = 5ull << 30;
    t.file("big.bin");
    if (::truncate((t / "big.bin").c_str(), static_cast<off_t>(big)) != 0)
        GTEST_SKIP() << "the file system refuses a sparse 5 GiB file";
    t.file("small.bin", "12345");
    mount(t);
    ffblk b{};
    ASSERT_EQ(findfirst("BIG.BIN", &b, 0), 0);
    EXPECT_EQ(ffblk_size(b), big);
    EXPECT_EQ(static_cast<std::uint32_t>(b.ff_fsize), 0xFFFFFFFFu);
    ASSERT_EQ(findfirst("small.bin", &b, 0), 0);
    EXPECT_EQ(+b.ff_fsize, 5);
    EXPECT_EQ(ffblk_size(b), 5u);
}

TEST(DosSearch, TheSearchGoesOnFromACopyOfTheRecord) {
    temp_dir t;
    for (const char* n : {"a", "b", "c"}) t.file(n);
    mount(t);
    ffblk first{};
    ASSERT_EQ(findfirst("*.*", &first, 0), 0);
    ffblk copy = first;  // the reader copies the record whole, then goes on with it
    // Overwriting the original shows that the copy carries all the search needs and does not lean
    // on the first record.
    std::memset(&first, 0x55, sizeof first);
    ASSERT_EQ(findnext(&copy), 0);
    EXPECT_STREQ(copy.ff_name, "B");
    ASSERT_EQ(findnext(&copy), 0);
    EXPECT_STREQ(copy.ff_name, "C");
    EXPECT_EQ(findnext(&copy), -1);
    EXPECT_EQ(errno, ENMFILE_DOS);
    EXPECT_EQ(findnext(&copy), -1);  // an ended search stays ended
    EXPECT_EQ(findnext(&first), -1);  // garbage is no search
}

// A directory that exists but has no match gives ENOENT_DOS; a missing directory or drive gives
// ENOPATH_DOS. errno is read right after each call, before another can change it.
TEST(DosSearch, FailuresGiveDosErrors) {
    temp_dir t;
    t.file("only.txt");
    mount(t);
    ffblk b{};
    EXPECT_EQ(findfirst("*.BAS", &b, 0x34), -1);
    EXPECT_EQ(errno, ENOENT_DOS);
    EXPECT_EQ(findfirst("NODIR\\*.*", &b, 0x34), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
    EXPECT_EQ(findfirst("Q:\\*.*", &b, 0x34), -1);
    EXPECT_EQ(errno, ENOPATH_DOS);
}

TEST(DosSearch, ADirectoryChangedSinceTheLastSearchIsReadAnew) {
    temp_dir t;
    t.file("one");
    // An old directory is served from the cache until its mtime moves.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // Set after the file is made, because creating an entry moves the directory's mtime to the
    // present.
    ASSERT_EQ(::utimensat(AT_FDCWD, t.path().c_str(), old, 0), 0);
    mount(t);
    EXPECT_EQ(names_of(search_all("*.*", 0x34)), std::vector<std::string>{"ONE"});
    t.file("two");
    EXPECT_EQ(names_of(search_all("*.*", 0x34)), (std::vector<std::string>{"ONE", "TWO"}));
    // Changed again within one clock tick of the file system (the mtime put
    // back shows it): the mtime cannot tell, so the listing of a directory
    // touched just now must not have been kept.
    struct stat st;
    // Taken after the second search, so it holds the mtime that search saw; putting it back later
    // hides the arrival of the third file.
    ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
    t.file("three");
    timespec same[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, t.path().c_str(), same, 0), 0);
    EXPECT_EQ(names_of(search_all("*.*", 0x34)), (std::vector<std::string>{"ONE", "THREE", "TWO"}));
}

}  // namespace
}  // namespace bp::test
