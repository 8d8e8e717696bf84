// The exit guard: no exit of a library runs beside the runtime's threads.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "process_exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

constexpr int kMaxNormalExitHandlers = 4;

// Process-wide by nature, like the exit handlers themselves: written before and after the
// threads run, read by the exit handler on whichever thread called exit().
std::atomic<bool> g_armed{false};
std::atomic<int> g_normal_handler_count{0};
std::atomic<void (*)()> g_normal_handlers[kMaxNormalExitHandlers];

void RunNormalHandlers() {
    for (int i = g_normal_handler_count.load(std::memory_order_acquire) - 1; i >= 0; --i) {
        if (void (*handler)() = g_normal_handlers[i].load(std::memory_order_acquire)) handler();
    }
}

#ifdef __GLIBC__
// glibc tells the handler the status that exit() was called with.
extern "C" void OnProcessExit(int status, void*) {
    if (g_armed.load(std::memory_order_acquire)) _exit(status);
    RunNormalHandlers();
}
void RegisterOnce() {
    static std::once_flag registered;
    std::call_once(registered, [] { on_exit(OnProcessExit, nullptr); });
}
#else
extern "C" void OnProcessExit() {
    if (g_armed.load(std::memory_order_acquire)) _exit(EXIT_FAILURE);
    RunNormalHandlers();
}
void RegisterOnce() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(OnProcessExit); });
}
#endif

}  // namespace

void ExitGuard_Arm() {
    RegisterOnce();
    g_armed.store(true, std::memory_order_release);
}

void ExitGuard_Disarm() {
    g_armed.store(false, std::memory_order_release);
}

void ExitGuard_AtNormalExit(void (*handler)()) {
    RegisterOnce();
    const int index = g_normal_handler_count.load(std::memory_order_acquire);
    if (index >= kMaxNormalExitHandlers) return;
    g_normal_handlers[index].store(handler, std::memory_order_release);
    g_normal_handler_count.store(index + 1, std::memory_order_release);
}

}  // namespace plat
