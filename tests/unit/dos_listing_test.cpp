// Big directories: a selection of the first entries in DOS name order
// gives aliases to those only and keeps them across re-reads; the host's
// listing keeps every entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "temp_drive.h"
#include "host/dos/dos_aliases.h"
#include "host/dos/dos_names.h"

namespace bp::test {
namespace {

using dosfs::dir_entry;
using dosfs::name_arena;

std::vector<dir_entry> entries_of(const dosfs::dos_table& t) {
    std::vector<dir_entry> out;
    for (std::size_t i = 0; i < t.size(); ++i) out.push_back({std::string(t.host(i)), t.dos(i)});
    return out;
}

std::vector<dir_entry> select(const std::string& dir, const std::vector<std::string>& names) {
    name_arena arena;
    for (const std::string& n : names) arena.add(n);
    return entries_of(dosfs::select_dos_names(dir, arena, dosfs::scan_names(arena), 1500, false));
}

// The first 1500 of the rule applied to every name of a set.
std::vector<dir_entry> first_of_all(const std::string& dir, const std::vector<std::string>& names) {
    std::vector<dir_entry> all = dosfs::assign_dos_names(dir, names);
    if (all.size() > 1500) all.resize(1500);
    return all;
}

std::string document(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "document_%07d.txt", i);
    return name;
}

// Names that sort before and after a crowd of similar long names: plain
// names, long names and case twins.
// "doc~1000.txt" is its own DOS name, so the crowd's alias of that number
// is skipped.
const std::vector<std::string> around = {"AAA.TXT", "aaa long name.txt", "Notes",   "notes",
                                         "zzz.txt", "zzz long name.txt", "doc~1000.txt"};

struct name_set {
    const char* what;
    int documents;      // how many similar long names
    bool with_around;   // plus the names around them
};

void expect_same(const std::vector<dir_entry>& got, const std::vector<dir_entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].host, want[i].host) << i;
        EXPECT_EQ(got[i].dos, want[i].dos) << i;
    }
}

std::vector<std::string> names_of(int documents, bool with_around) {
    std::vector<std::string> names;
    for (int i = 0; i < documents; ++i) names.push_back(document(i));
    if (with_around) names.insert(names.end(), around.begin(), around.end());
    return names;
}

// Only the first 1500 of the crowd in host name order can get the numbers
// the first 1500 DOS names carry, so a set of those is the reference.
TEST(DosListing, KeepsTheFirst1500InDosNameOrderAndTheirAliasesAcrossReads) {
    const name_set sets[] = {
        {"fewer than 1500", 20, true},
        {"exactly 1500", 1500, false},
        {"1500 and the names around", 1500, true},
    };
    int n = 0;
    for (const name_set& s : sets) {
        SCOPED_TRACE(s.what);
        std::string dir = "/set" + std::to_string(n++);
        std::vector<std::string> names = names_of(s.documents, s.with_around);
        std::vector<dir_entry> want = first_of_all(dir + "-ref", names_of(std::min(s.documents, 1500), s.with_around));
        // Names come out of a directory in no order; the worst for a
        // selection is a crowd growing smaller and smaller.
        std::mt19937 rng(7);
        std::shuffle(names.begin(), names.end(), rng);
        std::vector<dir_entry> first = select(dir, names);
        expect_same(first, want);
        std::reverse(names.begin(), names.end());
        std::sort(names.begin(), names.begin() + static_cast<long>(names.size() / 2), std::greater<>());
        expect_same(select(dir, names), first);
        // A name that sorts first pushes the last one out; every other
        // entry keeps its DOS name.
        names.push_back("aaa long name too.txt");
        std::vector<dir_entry> again = select(dir, names);
        ASSERT_EQ(again.size(), std::min<std::size_t>(1500, names.size()));
        std::size_t at = s.with_around ? 2 : 0;  // after AAA.TXT and AAALON~1.TXT
        EXPECT_EQ(again[at].host, "aaa long name too.txt");
        EXPECT_EQ(again[at].dos, s.with_around ? "AAALON~2.TXT" : "AAALON~1.TXT");
        if (first.size() == 1500) {
            EXPECT_NE(again.back().host, first.back().host);
        }
        for (const dir_entry& e : again)
            for (const dir_entry& before : first) {
                if (before.host == e.host) {
                    EXPECT_EQ(before.dos, e.dos) << e.host;
                }
            }
    }
}

// A million names stream straight into the table, in a scrambled order,
// with names that sort before and after them.
TEST(DosListing, KeepsTheFirst1500OfAMillionNames) {
    constexpr int million = 1000000;
    name_arena arena;
    for (int i = 0; i < million; ++i) arena.add(document(static_cast<int>((i * 7919LL) % million)));
    for (const std::string& n : around) arena.add(n);
    auto got = entries_of(dosfs::select_dos_names("/million", arena, dosfs::scan_names(arena), 1500, false));
    expect_same(got, first_of_all("/million-ref", names_of(1500, true)));
}

class BigDirectory : public ::testing::Test {
protected:
    test::temp_dir tmp;
    std::string dir = tmp.path();
    void SetUp() override {
        for (int i = 0; i < 3000; ++i) touch(document(i));
        touch(".hidden file");
        touch("zzz.txt");
        dosfs::forget_listings();
    }
    void TearDown() override { dosfs::forget_listings(); }
    void touch(const std::string& name) {
        int fd = ::open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
};

TEST_F(BigDirectory, ListsEveryEntryTheHiddenToo) {
    auto l = dosfs::list_dir(dir);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->complete);
    ASSERT_EQ(l->size(), 3002u);  // the documents, zzz.txt and the hidden one
    EXPECT_TRUE(std::is_sorted(l->table.records.begin(), l->table.records.end(),
                               [](const auto& a, const auto& b) { return std::strcmp(a.dos, b.dos) < 0; }));
    // The crowd's numbers go in host name order, past the first 1500 too.
    struct row {
        const char* typed;
        std::string host;
    };
    const row rows[] = {{"DOCUME~1.TXT", document(0)},   {"DOCUM~10.TXT", document(9)},
                        {"DOC~2500.TXT", document(2499)}, {"DOC~3000.TXT", document(2999)},
                        {"document_0002999.txt", document(2999)}, {"ZZZ.TXT", "zzz.txt"},
                        {"HIDDEN~1", ".hidden file"}};
    for (const row& r : rows) {
        dosfs::name_lookup e = dosfs::find_entry(dir, *l, r.typed);
        EXPECT_TRUE(e.found) << r.typed;
        EXPECT_EQ(e.host, r.host) << r.typed;
    }
    EXPECT_FALSE(dosfs::find_entry(dir, *l, "document_0003000.txt").found);
    // Read again from scratch: the aliases given stay where they were.
    dosfs::forget_listings();
    auto re = dosfs::list_dir(dir);
    ASSERT_EQ(re->size(), l->size());
    for (std::size_t i = 0; i < re->size(); ++i) {
        EXPECT_EQ(re->host(i), l->host(i));
        EXPECT_STREQ(re->dos(i), l->dos(i));
    }
}

}  // namespace
}  // namespace bp::test
