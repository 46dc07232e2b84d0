// Faults of the host (a full disk, a file-size limit, permissions, a
// read-only source) against each file action of the shell, run by an
// unprivileged user on real drives: no file is ever lost or left partial,
// and every failure is reported by the action's box.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/programs/run_program.h"
#include "interpreter_run.h"
#include "other_user.h"
#include "shell/main_loop.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

enum class fault { disk_full, file_size_limit, source_unreadable, destination_unwritable, source_read_only };
enum class op { copy, move_across, move_one_drive, remove };

const char* fault_name(fault f) {
    const char* n[] = {"disk full", "file-size limit", "source unreadable", "destination unwritable",
                       "source read-only"};
    return n[static_cast<int>(f)];
}

const char* op_name(op o) {
    const char* n[] = {"copy", "move across drives", "move on one drive", "delete"};
    return n[static_cast<int>(o)];
}

struct cell {
    fault f;
    op o;
    bool succeeds;
};

// What a sound system does; a failure must leave everything as it was.
const cell matrix[] = {
    {fault::disk_full, op::copy, false},
    {fault::disk_full, op::move_across, false},
    {fault::disk_full, op::move_one_drive, true},  // a rename needs no room
    {fault::disk_full, op::remove, true},
    {fault::file_size_limit, op::copy, false},
    {fault::file_size_limit, op::move_across, false},
    {fault::file_size_limit, op::move_one_drive, true},
    {fault::file_size_limit, op::remove, true},
    {fault::source_unreadable, op::copy, false},
    {fault::source_unreadable, op::move_across, false},
    {fault::source_unreadable, op::move_one_drive, true},  // renaming needs no reading
    {fault::source_unreadable, op::remove, false},         // no write right: read-only to DOS
    {fault::destination_unwritable, op::copy, false},
    {fault::destination_unwritable, op::move_across, false},
    {fault::destination_unwritable, op::move_one_drive, false},
    {fault::destination_unwritable, op::remove, true},
    {fault::source_read_only, op::copy, true},
    {fault::source_read_only, op::move_across, false},  // it could not be removed
    {fault::source_read_only, op::move_one_drive, true},
    {fault::source_read_only, op::remove, false},
};

const std::size_t file_size = 300 << 10;

// What the boxes of a run showed: none, exactly one of the action's own, or
// something that says the run never reached the action (no interpreter,
// another box, more than one).
enum class boxes { none, the_actions, no_interpreter, other };

boxes judge(op o, const std::vector<std::string>& seen) {
    if (seen.empty()) return boxes::none;
    auto starts = [&](const char* text) { return seen[0].rfind(text, 0) == 0; };
    if (starts("Нет командного процессора")) return boxes::no_interpreter;
    // A read-only file's box says why it stays.
    bool mine = o == op::remove ? starts("Нельзя удалить файл") || starts("Только для чтения")
                                : starts("Нельзя копировать файл ") || starts("Ошибка при копировании файла ") ||
                                      (o != op::copy && (starts("Нельзя переименовывать файл ") ||
                                                         starts("Только для чтения")));
    return seen.size() == 1 && mine ? boxes::the_actions : boxes::other;
}

class FaultMatrix : public ::testing::TestWithParam<cell> {
protected:
    // C:\A.DAT and D:\A.DAT, with SUB on both; D: is a 1 MiB disk of its own.
    void SetUp() override {
        ASSERT_FALSE(interpreter_program().empty()) << "run through ctest";
        if (!d.on_own_fs()) GTEST_SKIP() << "needs a tmpfs mount (root)";
        // The unprivileged user runs its own copy of the interpreter: the
        // build directory may lie where that user cannot go.
        std::string why, comspec = reachable_copy(interpreter_program(), why);
        ASSERT_FALSE(comspec.empty()) << why;
        ::setenv("COMSPEC", comspec.c_str(), 1);
        int ran = as_nobody([&] {
            std::string error;
            return run_and_wait({comspec, "/C", "EXIT"}, "/", {}, error);
        });
        ASSERT_EQ(ran, 0) << comspec << " does not run as uid 65534";
        for (const temp_dir* t : {&c, &d}) {
            t->file("A.DAT", std::string(file_size, t == &c ? 'c' : 'd'));
            t->dir("SUB");
            open_to_all(t->path());
            for (const auto& e : std::filesystem::recursive_directory_iterator(t->path()))
                ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        }
        apply(GetParam().f);
    }

    void apply(fault f) {
        if (f == fault::disk_full) {
            std::ofstream fill(d / "FILL", std::ios::binary);
            std::string block(4096, 'f');
            while (fill.write(block.data(), block.size())) fill.flush();
        }
        if (f == fault::source_unreadable || f == fault::source_read_only)
            for (const temp_dir* t : {&c, &d}) ::chmod((*t / "A.DAT").c_str(), f == fault::source_unreadable ? 0 : 0444);
        if (f == fault::destination_unwritable) ::chmod((d / "SUB").c_str(), 0555);
    }

    // The boxes the shell showed, judged in the unprivileged child (and
    // told on standard error when they are not what the cell expects).
    int run_op(op o) {
        bool on_c = o == op::copy || o == op::move_across;
        std::vector<std::uint16_t> k;
        if (o == op::remove) k = {bios_key::f5, key_char('y')};
        else k = keys({{o == op::copy ? bios_key::f2 : bios_key::f3}, key_text(o == op::move_one_drive ? "SUB" : "D:\\SUB"), {bios_key::enter}});
        k.push_back(bios_key::esc);  // answers a box, if one comes
        bool limit = GetParam().f == fault::file_size_limit;
        return as_nobody([&] {
            if (limit) {
                struct rlimit small{file_size / 3, file_size / 3};
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            mount_drives({&c, &d}, on_c ? c.path() : d.path());
            error_boxes b;
            run_with_keys([] { bp::main(); }, k, b.watch());
            boxes got = judge(o, b.seen);
            if (got != (GetParam().succeeds ? boxes::none : boxes::the_actions))
                for (const std::string& text : b.seen) std::fprintf(stderr, "box: %s\n", text.c_str());
            return static_cast<int>(got);
        });
    }

    temp_dir c;
    temp_dir d{std::size_t(1) << 20};
};

TEST_P(FaultMatrix, NothingLostNothingPartialEveryFailureReported) {
    const cell& x = GetParam();
    const temp_dir& from = x.o == op::copy || x.o == op::move_across ? c : d;
    const std::string content(file_size, &from == &c ? 'c' : 'd');
    int got = run_op(x.o);
    ASSERT_GE(got, 0) << "the unprivileged run failed";
    ASSERT_NE(got, static_cast<int>(boxes::no_interpreter)) << "the run never reached the action";
    EXPECT_EQ(got, static_cast<int>(x.succeeds ? boxes::none : boxes::the_actions));
    ::chmod((from / "A.DAT").c_str(), 0644);  // to read it back
    bool source_left = !x.succeeds || x.o == op::copy;
    EXPECT_EQ(from.exists("A.DAT"), source_left);
    if (source_left) {
        EXPECT_EQ(from.read("A.DAT"), content);
    }
    bool dest_made = x.succeeds && x.o != op::remove;
    EXPECT_EQ(d.exists("SUB/A.DAT"), dest_made);
    if (dest_made) {
        EXPECT_EQ(d.read("SUB/A.DAT"), content);
    }
    for (const char* dir : {"", "SUB"}) EXPECT_TRUE(c.no_copy_temps(dir) && d.no_copy_temps(dir)) << dir;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(matrix), [](const auto& info) {
    std::string n = std::string(fault_name(info.param.f)) + " " + op_name(info.param.o);
    for (char& ch : n)
        if (ch == ' ' || ch == '-') ch = '_';
    return n;
});

}  // namespace
}  // namespace bp::test
