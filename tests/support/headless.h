// The headless machine: the virtual PC with a scripted key source and no
// terminal. A run ends when the program exits or waits for a key after the
// script has run out; the test then reads the video buffer cell by cell.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "pc/keyboard.h"

namespace bp::test {

// Key codes, as the BIOS gives them.
enum : std::uint16_t {
    K_ESC = 0x011B, K_BACKSPACE = 0x0E08, K_ENTER = 0x1C0D, K_CTRL_ENTER = 0x1C0A,
    K_CTRL_O = 0x180F, K_F1 = 0x3B00, K_F2 = 0x3C00, K_F3 = 0x3D00, K_F4 = 0x3E00,
    K_F5 = 0x3F00, K_F6 = 0x4000, K_F7 = 0x4100, K_F8 = 0x4200, K_F9 = 0x4300,
    K_F10 = 0x4400, K_HOME = 0x4700, K_UP = 0x4800, K_LEFT = 0x4B00, K_RIGHT = 0x4D00,
    K_END = 0x4F00, K_DOWN = 0x5000, K_INSERT = 0x5200,
};

// A printable ASCII character with its US-layout scan code.
std::uint16_t key_char(char c);
// Keys for every character of a text.
std::vector<std::uint16_t> key_text(const std::string& text);

// Hands the script out one key per wait, so that type-ahead draining never
// sees a key the user has not "pressed" yet.
class scripted_keys : public front_end {
public:
    explicit scripted_keys(std::vector<std::uint16_t> keys) : script_(std::move(keys)) {}
    void present() override { ++presents_; }
    bool wait_keys(key_queue& q) override;
    void poll_keys(key_queue&) override {}
    int presents() const { return presents_; }
    std::size_t left() const { return script_.size() - next_; }
    // Called before each key is handed out, with the key's index.
    std::function<void(std::size_t)> before_key;

private:
    std::vector<std::uint16_t> script_;
    std::size_t next_ = 0;
    int presents_ = 0;
};

// Hands out one terminal read per wait, decoded as the terminal view does:
// a read of several keys is type-ahead, a bracketed paste one act.
class terminal_reads : public front_end {
public:
    explicit terminal_reads(std::vector<std::string> reads) : reads_(std::move(reads)) {}
    void present() override {}
    bool wait_keys(key_queue& q) override;
    void poll_keys(key_queue&) override {}

private:
    std::vector<std::string> reads_;
    std::size_t next_ = 0;
    key_decoder decoder_;
};

struct run_outcome {
    bool exited = false;  // the program called exit
    int status = 0;
    std::size_t keys_left = 0;
};

// Resets the machine, then runs program with the keys as the user's input.
run_outcome run_with_keys(const std::function<void()>& program, std::vector<std::uint16_t> keys,
                          const std::function<void(std::size_t)>& before_key = {});

// Runs program with the reads as what the terminal sends.
run_outcome run_with_reads(const std::function<void()>& program, std::vector<std::string> reads);

// Screen readers: columns and rows 1-based, as the console counts them.
std::string screen_text(int row, int col_from = 1, int col_to = 80);  // UTF-8
std::string screen_bytes(int row, int col_from = 1, int col_to = 80);  // code page 866
unsigned char attr_at(int col, int row);
unsigned char char_at(int col, int row);
// True when every cell of the range has the attribute.
bool attrs_are(int row, int col_from, int col_to, unsigned char attr);

}  // namespace bp::test
