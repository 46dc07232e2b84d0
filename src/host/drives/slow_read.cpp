// The slow-read notice's clock. A read blocked in the kernel (a slow disk,
// a network file system) cannot look at the time itself, so a timer of its
// own, armed for the read, calls the handler while the read still waits.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "pc/dos.h"

namespace bp {

namespace {

constexpr auto slow_after = std::chrono::milliseconds(250);

std::mutex lock;
std::condition_variable ended;
bool reading = false;
std::thread timer;
// What the handler threw (the terminal could not be taken for the notice):
// the program's own thread hears of it when the read ends.
std::exception_ptr failure;

void watch(void (*handler)()) {
    std::unique_lock<std::mutex> held(lock);
    if (ended.wait_for(held, slow_after, [] { return !reading; })) return;
    held.unlock();
    try {
        handler();
    } catch (...) {
        failure = std::current_exception();
    }
}

// The read is over: a handler that has begun finishes before the caller
// goes on with the screen.
void end_read() {
    {
        std::lock_guard<std::mutex> held(lock);
        reading = false;
    }
    ended.notify_all();
    if (timer.joinable()) timer.join();
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

}  // namespace

void set_slow_read(void (*handler)()) {
    end_read();
    if (!handler) return;
    reading = true;
    // Signals stay with the program's own thread, where their handlers
    // expect to run: the timer starts with all of them blocked.
    sigset_t all, was;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &was);
    timer = std::thread(watch, handler);
    ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

}  // namespace bp
