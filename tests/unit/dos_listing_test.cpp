// Big directories: every name gets its DOS name in one pass, the aliases
// of a crowd of similar long names in host name order, and they stay put
// across re-reads; the host's listing keeps every entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "temp_drive.h"
#include "host/names/dos_aliases.h"
#include "host/names/dos_names.h"
#include "host/names/dos_names_testing.h"

namespace bp::test {
namespace {

using dosfs::dir_entry;
using dosfs::name_arena;

std::vector<dir_entry> name_all(const std::string& dir, const std::vector<std::string>& names) {
    auto arena = std::make_shared<name_arena>();
    for (const std::string& n : names) arena->add(n);
    dosfs::dos_table t = dosfs::name_entries(dir, arena);
    std::vector<dir_entry> out;
    for (std::size_t i = 0; i < t.size(); ++i) out.push_back({std::string(t.host(i)), std::string(t.dos(i))});
    return out;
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

// The crowd's alias of number n: the base shortened to make room for it.
std::string crowd_alias(int n) {
    std::string digits = std::to_string(n);
    return std::string("DOCUME").substr(0, 7 - digits.size()) + "~" + digits + ".TXT";
}

std::map<std::string, std::string> dos_by_host(const std::vector<dir_entry>& entries) {
    std::map<std::string, std::string> out;
    for (const dir_entry& e : entries) out[e.host] = e.dos;
    return out;
}

bool in_dos_order(const std::vector<dir_entry>& entries) {
    return std::is_sorted(entries.begin(), entries.end(),
                          [](const dir_entry& a, const dir_entry& b) { return a.dos < b.dos; });
}

// The crowd's numbers follow host name order whatever order the names come
// in; a re-read in another order, a name added and names removed move no
// alias, and a freed alias goes to nobody.
TEST(DosListing, NamesEveryEntryAndKeepsItsAliasesAcrossReads) {
    struct name_set {
        const char* what;
        int documents;
        bool with_around;
    };
    const name_set sets[] = {{"a few", 20, true}, {"1500", 1500, false}, {"3000 and the names around", 3000, true}};
    int n = 0;
    for (const name_set& s : sets) {
        SCOPED_TRACE(s.what);
        std::string dir = "/set" + std::to_string(n++);
        std::vector<std::string> names = names_of(s.documents, s.with_around);
        std::mt19937 rng(7);
        std::shuffle(names.begin(), names.end(), rng);
        std::vector<dir_entry> first = name_all(dir, names);
        ASSERT_EQ(first.size(), names.size());
        EXPECT_TRUE(in_dos_order(first));
        auto dos = dos_by_host(first);
        EXPECT_EQ(dos[document(0)], "DOCUME~1.TXT");
        EXPECT_EQ(dos[document(9)], "DOCUM~10.TXT");
        if (s.with_around) {
            EXPECT_EQ(dos["AAA.TXT"], "AAA.TXT");
            EXPECT_EQ(dos["aaa long name.txt"], "AAALON~1.TXT");
            EXPECT_EQ(dos["Notes"], "NOTES~1");
            EXPECT_EQ(dos["notes"], "NOTES~2");
            EXPECT_EQ(dos["doc~1000.txt"], "DOC~1000.TXT");
        }
        if (s.documents > 1000) {
            EXPECT_EQ(dos[document(998)], "DOCU~999.TXT");
            EXPECT_EQ(dos[document(999)], s.with_around ? "DOC~1001.TXT" : "DOC~1000.TXT");
        }
        std::reverse(names.begin(), names.end());
        expect_same(name_all(dir, names), first);

        // New names take their stems' next numbers, wherever they sort.
        names.push_back("aaa long name too.txt");
        names.push_back("document_new.txt");
        auto again = dos_by_host(name_all(dir, names));
        EXPECT_EQ(again["aaa long name too.txt"], s.with_around ? "AAALON~2.TXT" : "AAALON~1.TXT");
        int next = s.documents + 1 + (s.with_around && s.documents >= 1000 ? 1 : 0);
        EXPECT_EQ(again["document_new.txt"], crowd_alias(next));
        for (const auto& [host, name] : dos) EXPECT_EQ(again[host], name) << host;

        // Removed names keep their aliases to themselves.
        std::vector<std::string> fewer(names.begin() + static_cast<long>(names.size() / 2), names.end());
        auto after = dos_by_host(name_all(dir, fewer));
        std::map<std::string, std::string> owner;
        for (const auto& [host, name] : again) owner[name] = host;
        for (const auto& [host, name] : after) {
            EXPECT_EQ(name, again[host]) << host;
            EXPECT_EQ(owner[name], host) << name;
        }
    }
}

// A crowd alone in its extension gets its numbers without asking the book
// each time; an 8.3 name that looks like one of its aliases still takes
// that number away, and a re-read and a look-up find the same.
TEST(DosListing, ACrowdAloneInItsExtensionSkipsANameLikeItsAlias) {
    std::vector<std::string> names = names_of(1200, false);
    names.push_back("doc~1000.txt");
    names.push_back("readme");
    auto first = dos_by_host(name_all("/alone", names));
    EXPECT_EQ(first[document(998)], "DOCU~999.TXT");
    EXPECT_EQ(first[document(999)], "DOC~1001.TXT");
    EXPECT_EQ(first["doc~1000.txt"], "DOC~1000.TXT");
    EXPECT_EQ(dosfs::host_of_alias("/alone", "DOC~1201.TXT"), document(1199));
    EXPECT_EQ(dosfs::host_of_alias("/alone", "DOC~1000.TXT"), "");
    std::reverse(names.begin(), names.end());
    EXPECT_EQ(dos_by_host(name_all("/alone", names)), first);
}

// A million names in a scrambled order, with names that sort before and
// after them: the first entries in DOS name order are those of a set of
// only the first 1500 of the crowd, and the last numbers run past 7 digits.
TEST(DosListing, NamesAMillionNames) {
    constexpr int million = 1000000;
    std::vector<std::string> names;
    names.reserve(million + around.size());
    for (int i = 0; i < million; ++i) names.push_back(document(static_cast<int>((i * 7919LL) % million)));
    names.insert(names.end(), around.begin(), around.end());
    std::vector<dir_entry> got = name_all("/million", names);
    ASSERT_EQ(got.size(), names.size());
    EXPECT_TRUE(in_dos_order(got));
    std::vector<dir_entry> want = name_all("/million-ref", names_of(1500, true));
    want.resize(1500);
    std::vector<dir_entry> head(got.begin(), got.begin() + 1500);
    expect_same(head, want);
    auto dos = dos_by_host(got);
    EXPECT_EQ(dos[document(99998)], "D~100000.TXT");
    EXPECT_EQ(dos[document(million - 1)], "~1000001.TXT");
    std::vector<std::string> all;
    for (const dir_entry& e : got) all.push_back(e.dos);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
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
                               [](const auto& a, const auto& b) { return a.dos < b.dos; }));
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
        EXPECT_EQ(re->dos(i), l->dos(i));
    }
}

}  // namespace
}  // namespace bp::test
