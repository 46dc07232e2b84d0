/*
 * Writes a number in decimal: digits are gathered lowest first and sent in reverse, negatives as
 * 0.
 */
#include "host/terminal/byte_sink.h"

namespace bp {

void byte_sink::put_number(int v) {
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n) put(&digits[--n], 1);
}

}  // namespace bp
