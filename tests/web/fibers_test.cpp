// The browser's fibers under Node: waits hand the page its turn, a notification wakes its
// waiter, a long computation is preempted at its statement ends, delays never end early, a
// fiber ends without unwinding, and the page's joins wait for the end (tools/test.sh runs it
// after tools/web.sh has built it).
// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>

#include "thread.h"
#include "web_fibers.h"

namespace {

int g_failed = 0;

void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok    " : "FAILED", what);
    if (!ok) ++g_failed;
}

plat::FiberClock g_clock;

// A notification from the page wakes the fiber that waits on the signal, and only then.
void NotifyWakesItsWaiter() {
    plat::WakeSignal signal;
    int woken = 0;
    plat::Thread waiter([&] {
        g_clock.wait(signal, signal.generation(), plat::kWaitForever);
        ++woken;
    });
    g_clock.delay_ms(20);
    Check(woken == 0, "a fiber waiting on a signal sleeps while nobody notifies it");
    g_clock.notify(signal);
    waiter.join();
    Check(woken == 1, "the page's notification wakes the waiting fiber");
}

// A computation that never waits still lets the page run: it gives way at its statement ends
// once the page's sleep is over.
void ComputationIsPreempted() {
    constexpr long kStatementLimit = 2'000'000'000;
    bool page_ran = false;
    long statements = 0;
    plat::Thread computation([&] {
        while (!page_ran && statements < kStatementLimit) {
            ++statements;
            plat::Thread_Preempt();
        }
    });
    g_clock.delay_ms(16);
    page_ran = true;
    computation.join();
    Check(statements < kStatementLimit, "a long computation gives the page its turns");
}

// A fiber's delay never ends before its time, and the fibers take turns meanwhile.
void DelaysKeepTheirTime() {
    uint32_t slept_ms = 0;
    int other_turns = 0;
    bool done = false;
    plat::Thread sleeper([&] {
        const uint32_t start_ms = g_clock.ticks_ms();
        for (int i = 0; i < 5; ++i) g_clock.delay_ms(10);
        slept_ms = g_clock.ticks_ms() - start_ms;
        done = true;
    });
    plat::Thread other([&] {
        while (!done) {
            ++other_turns;
            g_clock.delay_ms(1);
        }
    });
    sleeper.join();
    other.join();
    Check(slept_ms >= 50, "five delays of 10 ms take at least 50 ms");
    Check(other_turns > 1, "another fiber runs while one sleeps");
}

// Thread_Exit ends the fiber at once: nothing after it runs, nothing on its stack is unwound.
void ExitEndsWithoutUnwinding() {
    struct Marker {
        bool& destroyed;
        ~Marker() { destroyed = true; }
    };
    bool destroyed = false;
    bool went_on = false;
    const void* fiber = nullptr;
    plat::Thread ending([&] {
        fiber = plat::Thread_CurrentFiber();
        const Marker marker{destroyed};
        plat::Thread_Exit();
        went_on = true;
    });
    ending.join();
    Check(fiber != nullptr && plat::Thread_CurrentFiber() == nullptr,
          "a fiber knows itself; the page is no fiber");
    Check(!went_on && !destroyed, "Thread_Exit ends the fiber without unwinding its stack");
}

}  // namespace

int main() {
    NotifyWakesItsWaiter();
    ComputationIsPreempted();
    DelaysKeepTheirTime();
    ExitEndsWithoutUnwinding();
    std::printf("%s\n", g_failed == 0 ? "all passed" : "some FAILED");
    return g_failed == 0 ? 0 : 1;
}
