// F2 and F3 across drives through the real interpreter, held at its first
// read of the source (a preloaded shim) while another program changes the
// source: the copy gets no name, the source is never removed, and the box
// reports the failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "other_user.h"
#include "shell/main_loop.h"
#include "shell_run.h"
#include "temp_drive.h"

namespace bp::test {
namespace {

// Sets an environment variable for one scope.
class env_var {
public:
    env_var(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~env_var() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    env_var(const env_var&) = delete;
    env_var& operator=(const env_var&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

void write_into(const std::string& f, const char* mode, const char* text) {
    FILE* out = std::fopen(f.c_str(), mode);
    std::fputs(text, out);
    std::fclose(out);
}

struct change {
    const char* what;
    std::function<void(const std::string&)> act;
    const char* content_after;
};

const change changes[] = {
    {"rewritten in place", [](const std::string& f) { write_into(f, "r+", "SOURCE"); }, "SOURCE content"},
    {"appended", [](const std::string& f) { write_into(f, "a", " and more"); }, "source content and more"},
    {"touched", [](const std::string& f) { ::utimensat(AT_FDCWD, f.c_str(), nullptr, 0); }, "source content"},
};

class HeldCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_interpreter()) << "run through ctest";
        if (!d.on_own_fs()) GTEST_SKIP() << "needs a tmpfs mount (root)";
        // LD_PRELOAD splits at blanks: the shim goes where the clone's
        // place cannot put one in its path.
        std::string why;
        shim = reachable_copy(std::string(std::getenv("BP_BUILD_DIR")) + "/libbp_pause_shim.so", why);
        ASSERT_FALSE(shim.empty()) << why;
        ASSERT_EQ(shim.find_first_of(" :"), std::string::npos) << shim;
    }

    // Runs F2 or F3 of F.TXT to D:\ while the watcher changes the source
    // once the interpreter is held; false when it never was.
    bool run_held(std::uint16_t fkey, const change& c, std::vector<std::string>& seen) {
        temp_dir pause;
        env_var preload("LD_PRELOAD", shim), where("BP_PAUSE_DIR", pause.path());
        const char* asan = std::getenv("ASAN_OPTIONS");
        env_var order("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
        bool held = false;
        std::thread watcher([&] {
            for (int i = 0; i < 2000 && !pause.exists("paused"); ++i) ::usleep(5000);
            held = pause.exists("paused");
            if (held) c.act(src / "F.TXT");
            pause.file("go");
        });
        error_boxes b;
        mount_drives({&src, &d}, src.path());
        run_with_keys([] { bp::main(); }, keys({{fkey}, key_text("D:\\"), {bios_key::enter, bios_key::f1}}),
                      b.watch());
        watcher.join();
        seen = b.seen;
        return held;
    }

    temp_dir src;
    temp_dir d{std::size_t(16) << 20};
    std::string shim;
};

TEST_F(HeldCopy, ASourceChangedWhileHeldIsKeptAndNothingIsNamed) {
    for (std::uint16_t fkey : {bios_key::f2, bios_key::f3}) {
        for (const change& c : changes) {
            SCOPED_TRACE(std::string(fkey == bios_key::f2 ? "F2, " : "F3, ") + c.what);
            src.file("F.TXT", "source content", local_time(2001, 2, 3, 4, 5, 6));
            std::vector<std::string> seen;
            ASSERT_TRUE(run_held(fkey, c, seen)) << "the interpreter never reached its first read";
            const char* box = fkey == bios_key::f2 ? "Нельзя копировать файл " : "Нельзя переименовывать файл ";
            EXPECT_EQ(seen.size(), 1u);
            if (!seen.empty()) {
                EXPECT_EQ(seen[0].rfind(box, 0), 0u) << seen[0];
            }
            EXPECT_EQ(src.read("F.TXT"), c.content_after);
            EXPECT_EQ(d.names(), std::vector<std::string>{}) << "a copy of a changing source got a name";
            for (const auto& n : d.names()) ::unlink((d / n).c_str());
        }
    }
}

}  // namespace
}  // namespace bp::test
