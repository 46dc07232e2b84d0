// The DOS program's 4 GB data limits against what drops them: the boot image
// of tests/boot/ (the program's own limit switch and guard, the same object)
// runs in a virtual machine with hardware virtualisation, whose processor
// enforces segment limits in real mode as a real one does (emulators without
// it do not, so there the test shows nothing and skips). Its BIOS block move
// drops the limits, then 128 KB past the data segment are written and read,
// and an IRQ 5 from a sound card must still reach the handler that was on
// vector 0Dh before the guard. Then, the limits dropped again, the same
// through the stack segment (the stack fault, vector 0Ch), and an IRQ 4 from
// the serial port must reach the handler that was there before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "temp_drive.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

std::string boot_image() {
    const char* build = std::getenv("BP_BUILD_DIR");
    if (!build) return "";
    std::string p = std::string(build) + "/dos/FLATTEST.IMG";
    return ::access(p.c_str(), R_OK) == 0 ? p : "";
}

bool have_kvm() {
    int fd = ::open("/dev/kvm", O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool have_qemu() { return std::system("command -v qemu-system-x86_64 >/dev/null 2>&1") == 0; }

TEST(FlatMemory, LimitsSurviveABiosBlockMoveAndAStackFaultAndIrqs4And5StillChain) {
    if (boot_image().empty()) GTEST_SKIP() << "SKIPPED: the boot image (BP_BUILD_DIR/dos/FLATTEST.IMG) is not there: no g++ for 16-bit code";
    if (!have_qemu()) GTEST_SKIP() << "SKIPPED: qemu-system-x86_64 is not installed (scripts/deps installs it)";
    if (!have_kvm()) GTEST_SKIP() << "SKIPPED: no usable /dev/kvm: without hardware virtualisation real-mode limits are not enforced";

    temp_dir d;
    // A hard disk: the BIOS boots it as reliably under nested virtualisation
    // as on bare metal, which a floppy is not.
    fs::copy_file(boot_image(), d / "disk.img");
    fs::resize_file(d / "disk.img", 1 << 20);
    std::string cmd = "timeout 60 qemu-system-x86_64 -enable-kvm -machine pc -nodefaults -m 16 -display none -no-reboot"
                      " -drive file='" + (d / "disk.img") + "',if=ide,format=raw -boot c"
                      " -serial file:'" + (d / "serial.txt") + "'"
                      " -device isa-debug-exit,iobase=0xf4,iosize=0x04"
                      " -audiodev none,id=snd -device sb16,audiodev=snd >'" + (d / "qemu.log") + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream serial(d / "serial.txt"), log(d / "qemu.log");
    std::stringstream report, qemu;
    report << serial.rdbuf();
    qemu << log.rdbuf();
    // The debug-exit port ends the machine with status 2 * value + 1: 10h when all held.
    EXPECT_EQ(WEXITSTATUS(status), 0x21) << "boot image said: " << report.str() << "\nqemu: " << qemu.str();
    EXPECT_EQ(report.str().rfind("PASS", 0), 0u) << report.str();
}

}  // namespace
}  // namespace bp::test
