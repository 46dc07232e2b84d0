/*
 * Turns the program's arguments into an options value and holds the fixed texts for help and
 * version. getopt_long first consumes the options, then whatever it leaves at optind is taken as
 * operands: the first is the start directory, a second one is an error. Nothing is printed here;
 * the outcome travels back in action, with problem filled when action is error. The scan works
 * through getopt's global variables (opterr, optind, optopt), so two parses must not run at the
 * same time.
 */
#include "options.h"

#include <getopt.h>

namespace bp {

namespace {

// The null flag field makes getopt_long return the last field, so --help and -h both arrive as
// 'h'. The all-zero entry must stay last: it is how getopt_long finds the end of the table.
const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

// An error outranks help, and help outranks version, whatever their order. With no arguments the
// result keeps its defaults: action run and an empty directory.
options parse_options(int argc, char** argv) {
    options o;
    opterr = 0;  // the problem is said once, by the caller
    // optind is global and keeps its value between scans; 1 starts at the first argument after the
    // program name.
    optind = 1;
    for (int c; (c = ::getopt_long(argc, argv, "hV", long_options, nullptr)) != -1;) {
        if (c == 'h') {
            o.action = options::help;
        } else if (c == 'V') {
            // "-h -V" stays help because of this test, and "-V -h" becomes help because the branch
            // above assigns unconditionally.
            if (o.action != options::help) o.action = options::version;
        } else {
            // Replaces a help or version seen earlier: "-h -x" ends as an error with "unknown
            // option -x".
            o.action = options::error;
            // optopt is 0 for an unknown long option: its text is argv[optind - 1].
            o.problem = optopt ? std::string("unknown option -") + static_cast<char>(optopt)
                               : std::string("unknown option ") + argv[optind - 1];
            // Stops at the first bad option, so problem names that one and the operands are not
            // looked at.
            return o;
        }
    }
    // The increment moves optind on to a possible second operand, which the next test looks for.
    // For "/a /b", directory becomes "/a" and the problem quotes "/b".
    if (optind < argc) o.directory = argv[optind++];
    if (optind < argc) {
        // Also overrides help and version, so "-h /a /b" is an error.
        o.action = options::error;
        o.problem = std::string("one directory only; what is \"") + argv[optind] + "\"?";
    }
    return o;
}

// The adjacent literals join into one string with static lifetime; the caller must not free it.
const char* usage_text() {
    return "Usage: bluepanel [OPTION]... [DIRECTORY]\n"
           "A single-panel file shell for DOS in an 80x25 colour text screen, over the\n"
           "host's files. It starts in DIRECTORY, or in the directory it was started from.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Keys:\n"
           "  F1 help        F2 copy           F3 rename or move  F4 make a directory\n"
           "  F5 delete      F6 edit           F7 remember path   F8 memory map\n"
           "  F9 full/brief  F10 quit          Alt-1 ... Alt-0 are F1 ... F10\n"
           "  Up Down Home End PgUp PgDn, Left Right (19 entries)  move the cursor\n"
           "  Insert      mark or unmark the cursor entry, then move down\n"
           "  Enter       run the command line, or enter or run the cursor entry\n"
           "  Ctrl-Enter  the cursor entry's name to the command line (also Alt-Enter,\n"
           "              Ctrl-J)\n"
           "  Ctrl-O      the user screen (what the commands wrote)\n"
           "  Ctrl-R      read the directory again      Esc  clear the command line\n"
           "  Ctrl-E      the previous command run (of the last 32) to the command line,\n"
           "  Ctrl-X      the next one, then the empty line; also on the user screen\n"
           "  Alt-letter  find by typing: the next entry whose name begins with the text\n"
           "              (also Ctrl-S, then letters); Ctrl-S again the next, Backspace\n"
           "              back, Esc ends; any other key ends the search and acts as usual\n"
           "F2, F3 and F5 act on the marked entries, or else on the cursor entry.\n"
           "  Alt-F3      view the cursor file, read-only (also Shift-F3); in the viewer:\n"
           "              Up Down PgUp PgDn Home End move, Left Right across long lines,\n"
           "              F7 search forward (either case), F8 search again, F4 text/hex,\n"
           "              Esc or F10 back to the panel\n"
           "  keypad + -  with an empty command line, mark or unmark the files a mask\n"
           "              matches (* and ?, several apart by ; or ,: *.c;*.h)\n"
           "  keypad *    turn the marks of the files over\n"
           "  Alt-.       show the hidden entries (names beginning with a dot), or hide\n"
           "              them again\n"
           "Mouse (where the terminal reports it; Shift with the mouse selects text):\n"
           "  a click moves the cursor to the entry, a double click is Enter, a right\n"
           "  click marks or unmarks the entry in place, the wheel moves three entries;\n"
           "  a click on a key-bar label is its key, on a box's button or on the Y/N of\n"
           "  a question answers it\n"
           "\n"
           "Environment:\n"
           "  BLUEPANEL_DRIVES  drive letters for host directories, e.g. C=/;D=/mnt/usb\n"
           "                    (default: C=/)\n"
           "  COMSPEC           the command interpreter, an absolute path (default: the\n"
           "                    bluepanel-command installed with the shell)\n"
           "  VISUAL, EDITOR    the editor of F6 (else nano, vi, ... from the PATH)\n"
           "  LANG, LC_ALL      the terminal's character set: UTF-8 shows the PC's\n"
           "                    box drawing and Cyrillic, others get stand-ins\n"
           "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG\n"
           "                    the messages' language, as gettext chooses it:\n"
           "                    English for en, else Russian (also in the C locale)\n"
           "\n"
           "Exit status:\n"
           "  1      quit with F10, the shell's normal end\n"
           "  0      --help, --version\n"
           "  2      the shell cannot start (the reason on standard error), or a bad option\n"
           "  3      the terminal went away\n"
           "  128+N  ended by signal N\n";
}

// BP_VERSION has to expand to a string literal, since it is joined to its neighbours at compile
// time.
const char* version_text() { return "bluepanel " BP_VERSION "\n"; }

}  // namespace bp
