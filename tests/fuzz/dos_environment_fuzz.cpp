// The DOS build's reader of its environment (the strings at the segment in
// PSP word 2Ch), compiled for the host over emulated memory, fed any block.
// Input: a byte that fills memory after the block, two bytes of the
// environment's segment, then the block. Properties: each value read is
// what a plain reading of the strings gives (the first NAME= string before
// the empty one, within DOS's 32 KB, cut to the buffer), NUL-terminated
// inside the buffer; and the language chosen from them is one there is.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/environment.h"
#include "fuzz_check.h"
#include "pc/language.h"
#include "pc/memory.h"

namespace bp::real {
std::uint16_t fuzz_image_segment = 0x0100;
}

namespace {

constexpr std::size_t block_limit = 0x7FFF;  // the reader's bound
constexpr std::size_t window = block_limit + 64;  // what the reader may look at, and a little

// The strings of the block, as a plain reading takes them.
std::vector<std::string> strings_of(const std::string& block) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < block.size() && block[at] != 0) {
        std::size_t end = block.find('\0', at);
        if (end == std::string::npos) end = block.size();
        out.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string expected(const std::vector<std::string>& env, const std::string& name, std::size_t size) {
    for (const std::string& s : env)
        if (s.compare(0, name.size() + 1, name + "=") == 0) return s.substr(name.size() + 1, size - 1);
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > window) return 0;
    std::uint8_t fill = data[0];
    // Anywhere above the PSP that leaves the window inside the megabyte.
    std::uint16_t seg = static_cast<std::uint16_t>(0x0200 + (data[1] | data[2] << 8) % 0xF500);
    const std::uint8_t* bytes = data + 3;
    std::size_t n = size - 3;
    for (std::size_t i = 0; i < window; ++i)
        bp::pokeb(seg, static_cast<std::uint16_t>(i), i < n ? bytes[i] : fill);
    bp::poke(bp::real::fuzz_image_segment, 0x2C, seg);

    std::string block;
    for (std::size_t i = 0; i < block_limit; ++i) block += static_cast<char>(i < n ? bytes[i] : fill);
    std::vector<std::string> env = strings_of(block);

    for (const char* name : {"LANG", "LANGUAGE", "COMSPEC", "X"})
        for (std::size_t cap : {std::size_t{1}, std::size_t{2}, std::size_t{32}, std::size_t{128}}) {
            auto out = std::make_unique<char[]>(cap);  // exactly the size given: a write past it is caught
            bool set = bp::environment_value(name, out.get(), cap);
            std::string want = expected(env, name, cap);
            FUZZ_CHECK(std::memchr(out.get(), 0, cap) != nullptr);
            FUZZ_CHECK(out.get() == want);
            FUZZ_CHECK(set == !want.empty());
        }
    bp::choose_language_from_environment();
    FUZZ_CHECK(bp::ui_language == bp::language::russian || bp::ui_language == bp::language::english);
    return 0;
}
