#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "pc/dos.h"

namespace bp::test {
namespace {

std::atomic<int> begun{0}, finished{0};

void slow_handler() {
    ++begun;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ++finished;
}

bool wait_until(const std::atomic<int>& n, int want) {
    for (int i = 0; i < 500 && n < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return n >= want;
}

// The timer calls the handler while the read is still blocked (here: the
// test sleeping), once however long the read takes, and the end of the read
// waits for a handler that has begun, so that the screen is the caller's
// again when it goes on.
TEST(SlowRead, TheHandlerRunsWhileTheReadBlocksOnceAndIsWaitedFor) {
    begun = finished = 0;
    set_slow_read(slow_handler);
    ASSERT_TRUE(wait_until(begun, 1)) << "no call during a blocked read";
    set_slow_read(nullptr);
    EXPECT_EQ(finished, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(begun, 1);

    // A second read arms it afresh.
    set_slow_read(slow_handler);
    ASSERT_TRUE(wait_until(begun, 2));
    set_slow_read(nullptr);
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(finished, 2);
}

// The notice may be the first thing shown, and taking the terminal can
// fail: the failure reaches the program's own thread when the read ends.
TEST(SlowRead, WhatTheHandlerThrowsComesOutWhenTheReadEnds) {
    begun = 0;
    set_slow_read([] {
        ++begun;
        throw std::runtime_error("no terminal");
    });
    ASSERT_TRUE(wait_until(begun, 1));
    EXPECT_THROW(set_slow_read(nullptr), std::runtime_error);
    EXPECT_NO_THROW(set_slow_read(nullptr));
}

}  // namespace
}  // namespace bp::test
