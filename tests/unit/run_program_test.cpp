// Running a host program and waiting for it: how each end is reported, a
// refused fork included (it must never read as success).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "host/programs/run_program.h"
#include "other_user.h"

namespace bp::test {
namespace {

TEST(RunAndWait, EveryEndIsReportedAsTheShellWould) {
    struct row {
        const char* what;
        std::vector<std::string> argv;
        std::string dir;
        // An exit code comes back as it is, a death by signal as 128 plus its number (kill -9
        // gives 137), and a program or directory that does not exist as 127.
        int status;
    };
    const row rows[] = {
        {"success", {"/bin/sh", "-c", "exit 0"}, "", 0},
        {"an exit code", {"/bin/sh", "-c", "exit 3"}, "", 3},
        {"a signal", {"/bin/sh", "-c", "kill -9 $$"}, "", 128 + 9},
        {"the environment and directory", {"/bin/sh", "-c", "test \"$BP_X\" = y && test \"$PWD\" = /tmp"}, "/tmp", 0},
        {"no such program", {"/nonexistent/program"}, "", 127},
        {"no such directory", {"/bin/true"}, "/nonexistent/dir", 127},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string error;
        // The error text must stay empty even for the two 127 rows; there the status alone tells
        // the failure.
        EXPECT_EQ(run_and_wait(r.argv, r.dir, {"BP_X=y"}, error), r.status);
        EXPECT_EQ(error, "");
    }
}

TEST(RunAndWait, ARefusedForkIsAFailure) {
    // Linux does not hold root to RLIMIT_NPROC, so the limit of zero processes refuses the fork
    // only under an ordinary user.
    int rc = as_nobody([] {
        struct rlimit none{0, 0};
        ::setrlimit(RLIMIT_NPROC, &none);
        std::string error;
        int status = run_and_wait({"/bin/true"}, "", {}, error);
        // rfind from position 0 matches only at the start, leaving the reason after the prefix
        // free to vary.
        return status == -1 && error.rfind("cannot start a process: ", 0) == 0 ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace bp::test
