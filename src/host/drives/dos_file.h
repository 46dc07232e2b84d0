// A file opened through the DOS services on the host: a host stdio stream.
#pragma once
#include <cstdio>

#include "pc/dos.h"

namespace bp {

struct dos_file {
    std::FILE* host;
};

}  // namespace bp
