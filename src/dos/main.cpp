// bluepanel on a DOS machine: start.S has checked the processor and set up
// the memory; here the screen is made the colour text screen and the shell
// runs on it.
#include "dos/environment.h"
#include "dos/key_source.h"
#include "dos/real.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "shell/main_loop.h"

extern "C" int dos_main() {
    bp::real::regs r;
    r.ax = 0x0F00;
    bp::real::interrupt<0x10>(r);
    if ((r.ax & 0x7F) != 3) {  // only 80 x 25 colour text has its buffer at B800
        r = {};
        r.ax = 0x0003;
        bp::real::interrupt<0x10>(r);
    }
    bp::video_reset();
    bp::console_reset();
    // The console goes on where DOS left the cursor: that screen is the
    // user screen the shell saves.
    r = {};
    r.ax = 0x0300;
    bp::real::interrupt<0x10>(r);
    bp::console_set_cursor(r.dx & 0xFF, r.dx >> 8);
    bp::choose_language_from_environment();
    bp::key_source_start();
    bp::main();
    bp::exit(0);
}
