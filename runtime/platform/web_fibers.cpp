// The browser's clock and threads: fibers on the page's one thread, scheduled at the clock's waits.
// SPDX-License-Identifier: GPL-2.0-or-later
//
// WebAssembly threads need shared memory, which a browser gives only to a page served with
// isolation headers and never inside another site's frame. Every wait of the runtime's threads
// goes through the clock seam, so here each thread is a fiber (Asyncify's unwound stacks): a
// fiber that waits swaps back to the page's own context, and the page's waits (the display
// loop's sleep between passes, joins) run the fibers that are due and sleep in the browser.
#include "web_fibers.h"

#include <emscripten.h>
#include <emscripten/fiber.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "thread.h"

namespace plat {

namespace {

// A fiber's own C stack, and the room Asyncify needs for the locals of a stack it has unwound.
constexpr size_t kStackBytes = size_t{1} << 20;
constexpr size_t kUnwindBytes = size_t{512} << 10;
constexpr size_t kStackAlignment = 16;
// Statement ends between two looks at the time: a look is a call out to the page's script.
constexpr uint32_t kStatementsPerLook = 256;
// The page sleeps at most this long at once while nothing is due (a join of a waiting fiber).
constexpr double kLongestSleepMs = 50.0;
constexpr double kNever = std::numeric_limits<double>::infinity();

double NowMs() {
    return emscripten_get_now();
}

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, FreeBlock>;

Block Allocate(size_t bytes) {
    void* block = std::aligned_alloc(kStackAlignment, bytes);
    // Without C++ exceptions, as an allocation that fails.
    if (block == nullptr) std::abort();
    return Block(block);
}

// When a waiting context is due again: at a time, or when a wake signal has moved on.
struct Wake {
    double at_ms = 0.0;
    const WakeSignal* signal = nullptr;
    uint32_t seen_generation = 0;
};

bool IsDue(const Wake& wake, double now_ms) {
    return now_ms >= wake.at_ms ||
           (wake.signal != nullptr && wake.signal->generation() != wake.seen_generation);
}

struct Fiber {
    emscripten_fiber_t context{};
    std::unique_ptr<Thread::Body> body;
    Block stack;
    Block unwind;
    Wake wake;  // a new fiber is due at once
    bool finished = false;
};

// The page has one thread, hence one schedule: its own context and the fibers it runs.
struct Schedule {
    emscripten_fiber_t page{};
    Block page_unwind;
    std::vector<Fiber*> fibers;  // in the order they started; each owned by its Thread
    Fiber* running = nullptr;
    double slice_end_ms = 0.0;  // when the running fiber owes the page a turn
    uint32_t statements_to_look = kStatementsPerLook;
};

Schedule& Fibers() {
    static Schedule schedule;
    return schedule;
}

// From a fiber: back to the page until `wake` is due.
void FiberWait(Fiber& fiber, const Wake& wake) {
    fiber.wake = wake;
    emscripten_fiber_swap(&fiber.context, &Fibers().page);
}

// From the page: runs `fiber` until it waits or ends.
void Resume(Fiber& fiber, double slice_end_ms) {
    Schedule& schedule = Fibers();
    schedule.running = &fiber;
    schedule.slice_end_ms = slice_end_ms;
    schedule.statements_to_look = kStatementsPerLook;
    emscripten_fiber_swap(&schedule.page, &fiber.context);
    schedule.running = nullptr;
}

// Runs the fibers that are due, each in turn, until none is or `until_ms` has come (each due
// fiber runs at least once, so that a late page still lets them on).
void RunDueFibers(double until_ms) {
    Schedule& schedule = Fibers();
    bool ran_any = false;
    for (bool ran_in_round = true; ran_in_round;) {
        ran_in_round = false;
        // By index: a fiber may start another one.
        for (size_t i = 0; i < schedule.fibers.size(); ++i) {
            Fiber& fiber = *schedule.fibers[i];
            const double now_ms = NowMs();
            if (ran_any && now_ms >= until_ms) return;
            if (fiber.finished || !IsDue(fiber.wake, now_ms)) continue;
            Resume(fiber, until_ms);
            ran_in_round = ran_any = true;
        }
    }
}

// The page's own context waits until `wake` is due or `joined` has ended: the fibers run
// meanwhile, and the browser has at least one turn (its events, its frame).
void PageWait(const Wake& wake, const Fiber* joined) {
    Schedule& schedule = Fibers();
    if (!schedule.page_unwind) {
        schedule.page_unwind = Allocate(kUnwindBytes);
        emscripten_fiber_init_from_current_context(&schedule.page, schedule.page_unwind.get(),
                                                   kUnwindBytes);
    }
    for (bool browser_had_turn = false;; browser_had_turn = true) {
        RunDueFibers(std::min(wake.at_ms, NowMs() + kLongestSleepMs));
        const double now_ms = NowMs();
        const bool over = joined != nullptr ? joined->finished : IsDue(wake, now_ms);
        if (over && browser_had_turn) return;
        double next_ms = over ? now_ms : std::min(wake.at_ms, now_ms + kLongestSleepMs);
        for (const Fiber* fiber : schedule.fibers) {
            if (fiber->finished) continue;
            next_ms = std::min(next_ms, IsDue(fiber->wake, now_ms) ? now_ms : fiber->wake.at_ms);
        }
        emscripten_sleep(static_cast<unsigned>(std::ceil(std::max(0.0, next_ms - now_ms))));
    }
}

void Wait(const Wake& wake) {
    if (Fiber* fiber = Fibers().running) {
        FiberWait(*fiber, wake);
    } else {
        PageWait(wake, nullptr);
    }
}

[[noreturn]] void EndFiber(Fiber& fiber) {
    fiber.finished = true;
    // A finished fiber is never resumed.
    emscripten_fiber_swap(&fiber.context, &Fibers().page);
    std::abort();
}

void FiberEntry(void* argument) {
    Fiber& fiber = *static_cast<Fiber*>(argument);
    fiber.body->run();
    EndFiber(fiber);
}

}  // namespace

// ---- The clock ------------------------------------------------------------------------------

double FiberClock::NowMs() {
    return emscripten_get_now();
}

uint32_t FiberClock::ticks_ms() {
    return static_cast<uint32_t>(static_cast<uint64_t>(NowMs() - origin_ms_));
}

void FiberClock::delay_ms(uint32_t delay_ms) {
    // The page's own yield does nothing: the fibers have their turns at its next wait.
    if (delay_ms == 0 && Fibers().running == nullptr) return;
    Wait(Wake{NowMs() + delay_ms});
}

TimeOfDay FiberClock::local_time() {
    return SystemLocalTime();
}

void FiberClock::wait(WakeSignal& signal, uint32_t seen_generation, uint32_t timeout_ms) {
    if (signal.generation() != seen_generation) return;
    const double at_ms = timeout_ms == kWaitForever ? kNever : NowMs() + timeout_ms;
    Wait(Wake{at_ms, &signal, seen_generation});
}

void FiberClock::notify(WakeSignal& signal) {
    signal.generation_.fetch_add(1, std::memory_order_acq_rel);
}

// ---- The threads ----------------------------------------------------------------------------

struct Thread::State {
    Fiber fiber;
};

Thread::Thread(std::unique_ptr<Body> body) : state_(std::make_unique<State>()) {
    Fiber& fiber = state_->fiber;
    fiber.body = std::move(body);
    fiber.stack = Allocate(kStackBytes);
    fiber.unwind = Allocate(kUnwindBytes);
    emscripten_fiber_init(&fiber.context, FiberEntry, &fiber, fiber.stack.get(), kStackBytes,
                          fiber.unwind.get(), kUnwindBytes);
    Fibers().fibers.push_back(&fiber);
}

Thread::Thread() noexcept = default;
Thread::Thread(Thread&& other) noexcept = default;
Thread& Thread::operator=(Thread&& other) noexcept {
    if (state_ != nullptr) std::terminate();
    state_ = std::move(other.state_);
    return *this;
}

Thread::~Thread() {
    if (state_ != nullptr) std::terminate();
}

void Thread::join() {
    Schedule& schedule = Fibers();
    const Fiber& fiber = state_->fiber;
    if (schedule.running == nullptr) {
        if (!fiber.finished) PageWait(Wake{kNever}, &fiber);
    } else {
        while (!fiber.finished) FiberWait(*schedule.running, Wake{NowMs() + kLongestSleepMs});
    }
    schedule.fibers.erase(std::find(schedule.fibers.begin(), schedule.fibers.end(), &fiber));
    state_.reset();
}

void Thread_Preempt() {
    Schedule& schedule = Fibers();
    if (schedule.running == nullptr || --schedule.statements_to_look != 0) return;
    schedule.statements_to_look = kStatementsPerLook;
    const double now_ms = NowMs();
    if (now_ms >= schedule.slice_end_ms) FiberWait(*schedule.running, Wake{now_ms});
}

const void* Thread_CurrentFiber() {
    return Fibers().running;
}

void Thread_Exit() {
    Fiber* fiber = Fibers().running;
    if (fiber == nullptr) std::abort();  // the page's own context is no fiber
    EndFiber(*fiber);
}

}  // namespace plat
