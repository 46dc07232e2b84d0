// The headless machine: the virtual PC with a scripted key source and no
// terminal. A run ends when the program exits or waits for a key after the
// script has run out; the test then reads the video buffer cell by cell.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/pc/front_end.h"
#include "pc/keys.h"

namespace bp::test {


// A printable ASCII character with its US-layout scan code.
std::uint16_t key_char(char c);
// Keys for every character of a text.
std::vector<std::uint16_t> key_text(const std::string& text);

// Hands the script out one key per wait, as a person types.
class scripted_keys : public front_end {
public:
    explicit scripted_keys(std::vector<std::uint16_t> keys) : script_(std::move(keys)) {}
    void present() override { ++presents_; }
    bool wait_keys(key_queue& q) override;
    // Hands out the keys typed ahead.
    void poll_keys(key_queue& q) override;
    int presents() const { return presents_; }
    std::size_t left() const { return script_.size() - next_; }
    // Called before each key is handed out, with the key's index.
    std::function<void(std::size_t)> before_key;
    // Keys that arrive in the same wait as the next one, behind it.
    key_queue together;
    // Keys that arrive while the program is busy with the key in hand.
    key_queue ahead;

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

// During run_with_keys: a key that arrives while the program is busy with
// the key in hand (paste: the number of the paste it is part of).
void type_ahead(std::uint16_t code, unsigned paste = 0);
// During run_with_keys, from before_key: a key that arrives together with
// the key about to be handed out, in the same wait.
void arrive_together(std::uint16_t code);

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
