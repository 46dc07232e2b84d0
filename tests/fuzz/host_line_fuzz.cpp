// The interpreter's reading of a typed line and of the words Ctrl-Enter put
// on it (BLUEPANEL_ENTRY_WORDS), any bytes, in a directory of hostile names.
// The input is the line, a NUL, then the words' text. Properties: the spans
// read are ascending, apart and inside the line, and written out they read
// back the same; a line is made for the host shell or refused with a reason,
// never both or neither. (What the host shell then runs of it is checked
// against /bin/sh by the interpreter's own table test.)
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command/host_line.h"
#include "fuzz_check.h"
#include "host/drives/dos_drives.h"
#include "host/programs/entry_words.h"

namespace {

namespace fs = std::filesystem;

// The browsed directory, made once for the run and removed at its end.
struct browsed_dir {
    std::string root;
    browsed_dir() {
        std::string base = (fs::temp_directory_path() / "bp-fuzz-line-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(base.data()) != nullptr);
        root = base;
        for (const char* f : {"readme.txt", "Readme", "-i", "a b", "$(id)", "a'b", "long name.txt", "ПАПКА.txt"})
            std::ofstream(root + "/" + f) << "x\n";
        fs::create_directory(root + "/sub");
        std::ofstream(root + "/run.sh") << "#!/bin/sh\n";
        fs::permissions(root + "/run.sh", fs::perms::owner_all);
    }
    ~browsed_dir() { fs::remove_all(root); }
};

void enter_browsed_dir() {
    static browsed_dir d;
    std::string error;
    FUZZ_CHECK(bp::dos_setup("C=" + d.root, d.root, error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return 0;
    std::string in(reinterpret_cast<const char*>(data), size);
    std::size_t cut = in.find('\0');
    std::string line = in.substr(0, cut), words = cut == std::string::npos ? "" : in.substr(cut + 1);

    std::vector<bp::word_span> spans = bp::entry_words_of(words, line);
    std::size_t end = 0;
    for (const bp::word_span& w : spans) {
        FUZZ_CHECK(w.start >= end && w.len > 0 && w.start + w.len <= line.size());
        end = w.start + w.len;
    }
    std::vector<bp::word_span> again = bp::entry_words_of(bp::entry_words_text(spans), line);
    FUZZ_CHECK(again.size() == spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
        FUZZ_CHECK(again[i].start == spans[i].start && again[i].len == spans[i].len);

    enter_browsed_dir();
    bp::command::host_line made = bp::command::make_host_line(line, spans);
    FUZZ_CHECK(made.ok == made.error.empty());
    if (made.ok) FUZZ_CHECK(made.text.find('\0') == std::string::npos);
    return 0;
}
