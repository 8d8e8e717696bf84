// The virtual clock: one thread runs at a time, and time jumps to the earliest wake-up.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "virtual_clock.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

namespace plat {

// One taking-part thread. The scheduler picks among seats by state and then by (wake_ms, order),
// and turn wakes the seat's own thread once running_ points at it.
struct VirtualSeat {
    enum class State { Ready, Running, Sleeping, Waiting, Away };
    std::string name;
    State state = State::Ready;
    uint64_t wake_ms = 0;                // when it may run (Ready: when it became ready)
    uint64_t order = 0;                  // first come, first served among equal wake-ups
    const WakeSignal* signal = nullptr;  // while Waiting
    std::condition_variable turn;
};

namespace {

// A wake time of kNever means no deadline. A seat Waiting with it can run only after a notify, and
// advance_to never moves time to it.
constexpr uint64_t kNever = UINT64_MAX;
constexpr int64_t kDayMs = 86'400'000;

// The seat of the calling thread, and the clock it is a seat of.
thread_local VirtualSeat* t_seat = nullptr;
// Paired with t_seat, so own_seat returns a seat only when the calling thread sits at this clock
// and not at another one.
thread_local const VirtualClock* t_seat_clock = nullptr;

// Ready and Sleeping seats always have a wake time, and a Waiting seat counts only while it has a
// timeout. Running and Away seats are never chosen.
bool CanRun(const VirtualSeat& seat) {
    switch (seat.state) {
        case VirtualSeat::State::Ready:
        case VirtualSeat::State::Sleeping:
            return true;
        case VirtualSeat::State::Waiting:
            return seat.wake_ms != kNever;
        default:
            return false;
    }
}

const char* StateName(VirtualSeat::State state) {
    switch (state) {
        case VirtualSeat::State::Ready:
            return "ready";
        case VirtualSeat::State::Running:
            return "running";
        case VirtualSeat::State::Sleeping:
            return "sleeping";
        case VirtualSeat::State::Waiting:
            return "waiting for a signal";
        case VirtualSeat::State::Away:
            return "away";
    }
    return "?";
}

}  // namespace

VirtualClock::VirtualClock(int start_seconds_of_day) {
    // Seconds become milliseconds: a start of 3600 stores 3,600,000.
    day_offset_ms_.store(int64_t{start_seconds_of_day} * 1000);
}

VirtualClock::~VirtualClock() = default;

uint32_t VirtualClock::ticks_ms() {
    // The 64-bit virtual time is cut to 32 bits, so the ticks wrap after about 49.7 days of
    // virtual time.
    return static_cast<uint32_t>(now_ms_.load(std::memory_order_acquire));
}

TimeOfDay VirtualClock::local_time() {
    return TimeOfDayAt(day_offset_ms_.load(), static_cast<int64_t>(now_ms_.load() % kDayMs));
}

bool VirtualClock::set_time_of_day(int seconds_of_day) {
    day_offset_ms_.store(
        DayOffsetFor(seconds_of_day, static_cast<int64_t>(now_ms_.load() % kDayMs)));
    return true;
}

// ---- Sleeping and waiting -----------------------------------------------------------------------

void VirtualClock::delay_ms(uint32_t delay_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    VirtualSeat* self = own_seat();
    const uint64_t now = now_ms_.load();
    // A thread with no seat here, or whose seat does not hold the turn, stays outside the
    // schedule. It only waits until virtual time reaches the end of the delay.
    if (self == nullptr || running_ != self) {
        outsider_wait(lock, now + delay_ms, nullptr, 0);
        return;
    }
    uint64_t wake = now + delay_ms;
    if (delay_ms == 0) {
        // Everyone else who can run now goes first; with nobody, the next one to wake does.
        const VirtualSeat* other = earliest(self);
        if (other == nullptr) return;
        // Example: at 500 ms, with only another sleeper due at 800, the wake becomes 800 with a
        // later order. Time then jumps to 800 and the other thread runs before this one.
        wake = std::max(now, other->wake_ms);
    }
    self->state = VirtualSeat::State::Sleeping;
    self->wake_ms = wake;
    // A fresh order puts this seat behind every seat already due at the same time.
    self->order = ++order_;
    pass_turn(lock, *self);
}

void VirtualClock::wait(WakeSignal& signal, uint32_t seen_generation, uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The generation is compared under the lock, so a notify since seen_generation was read makes
    // this return at once instead of being missed.
    if (signal.generation_.load() != seen_generation) return;
    VirtualSeat* self = own_seat();
    const uint64_t deadline = timeout_ms == kWaitForever ? kNever : now_ms_.load() + timeout_ms;
    if (self == nullptr || running_ != self) {
        outsider_wait(lock, deadline, &signal, seen_generation);
        return;
    }
    self->state = VirtualSeat::State::Waiting;
    self->signal = &signal;
    self->wake_ms = deadline;
    self->order = ++order_;
    pass_turn(lock, *self);
}

void VirtualClock::notify(WakeSignal& signal) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Later wait calls and outsider waits check this bump; only seats already Waiting on this
    // signal are made Ready below.
    signal.generation_.fetch_add(1, std::memory_order_acq_rel);
    const uint64_t now = now_ms_.load();
    for (const auto& seat : seats_) {
        if (seat->state == VirtualSeat::State::Waiting && seat->signal == &signal) {
            seat->state = VirtualSeat::State::Ready;
            seat->signal = nullptr;
            seat->wake_ms = now;
            seat->order = ++order_;
        }
    }
    outsiders_.notify_all();
    // While a thread holds the turn, the woken seats are picked up when it next passes the turn;
    // otherwise the schedule runs now.
    if (running_ == nullptr) dispatch();
}

// ---- Taking part --------------------------------------------------------------------------------

void* VirtualClock::reserve_seat(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualSeat* seat = add_seat(name);
    // The new seat is Ready at the current time, so this dispatch may hand it the turn before its
    // thread calls take_seat, which then returns at once.
    if (running_ == nullptr) dispatch();
    return seat;
}

void VirtualClock::cancel_seat(void* seat) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* cancelled = static_cast<VirtualSeat*>(seat);
    // Removing frees the seat, so the pointer must not be used afterwards; the turn is handed on
    // only when this seat held it.
    const bool held = running_ == cancelled;
    remove_seat(cancelled);
    if (held) {
        running_ = nullptr;
        dispatch();
    }
}

void VirtualClock::take_seat(void* seat) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto* taken = static_cast<VirtualSeat*>(seat);
    t_seat = taken;
    t_seat_clock = this;
    wait_for_turn(lock, *taken);
}

bool VirtualClock::join_calling_thread(const char* name) {
    // A thread already seated at this clock gets false and keeps its seat.
    if (own_seat() != nullptr) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    VirtualSeat* seat = add_seat(name);
    t_seat = seat;
    t_seat_clock = this;
    if (running_ == nullptr) dispatch();
    wait_for_turn(lock, *seat);
    return true;
}

void VirtualClock::leave() {
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualSeat* self = own_seat();
    if (self == nullptr) return;
    t_seat = nullptr;
    t_seat_clock = nullptr;
    const bool held = running_ == self;
    remove_seat(self);
    if (held) {
        running_ = nullptr;
        dispatch();
    }
}

void VirtualClock::step_out() {
    std::lock_guard<std::mutex> lock(mutex_);
    VirtualSeat* self = own_seat();
    if (self == nullptr || running_ != self) return;
    // An Away seat is never scheduled. While any seat is Away, dispatch reports no deadlock,
    // because that thread may still notify.
    self->state = VirtualSeat::State::Away;
    running_ = nullptr;
    dispatch();
}

void VirtualClock::step_in() {
    std::unique_lock<std::mutex> lock(mutex_);
    VirtualSeat* self = own_seat();
    // Only a seat that stepped out comes back. It rejoins at the current time behind the seats
    // already due and blocks until its turn.
    if (self == nullptr || self->state != VirtualSeat::State::Away) return;
    self->state = VirtualSeat::State::Ready;
    self->wake_ms = now_ms_.load();
    self->order = ++order_;
    if (running_ == nullptr) dispatch();
    wait_for_turn(lock, *self);
}

// ---- The schedule (callers hold the lock) -------------------------------------------------------

VirtualSeat* VirtualClock::own_seat() const {
    return t_seat_clock == this ? t_seat : nullptr;
}

VirtualSeat* VirtualClock::add_seat(const char* name) {
    auto seat = std::make_unique<VirtualSeat>();
    seat->name = name != nullptr ? name : "thread";
    seat->state = VirtualSeat::State::Ready;
    seat->wake_ms = now_ms_.load();
    seat->order = ++order_;
    seats_.push_back(std::move(seat));
    return seats_.back().get();
}

void VirtualClock::remove_seat(VirtualSeat* seat) {
    for (auto it = seats_.begin(); it != seats_.end(); ++it) {
        if (it->get() == seat) {
            seats_.erase(it);
            return;
        }
    }
}

VirtualSeat* VirtualClock::earliest(const VirtualSeat* except) const {
    VirtualSeat* best = nullptr;
    for (const auto& seat : seats_) {
        if (seat.get() == except || !CanRun(*seat)) continue;
        // Example: A is Ready at 100 ms with order 5 and B is Sleeping until 100 ms with order 3;
        // they tie on time, so B is chosen.
        if (best == nullptr ||
            std::tie(seat->wake_ms, seat->order) < std::tie(best->wake_ms, best->order)) {
            best = seat.get();
        }
    }
    return best;
}

void VirtualClock::dispatch() {
    VirtualSeat* next = earliest(nullptr);
    // With nothing able to run, an Away seat may still come back and notify, so the schedule just
    // stops; with no seat at all there is nothing to report.
    if (next == nullptr) {
        for (const auto& seat : seats_) {
            if (seat->state == VirtualSeat::State::Away) return;
        }
        if (!seats_.empty()) report_deadlock();
        return;
    }
    // A Ready seat's wake time can lie in the past, and advance_to leaves time as it is then.
    advance_to(next->wake_ms);
    running_ = next;
    hand_offs_.fetch_add(1, std::memory_order_relaxed);
    next->turn.notify_one();
}

void VirtualClock::pass_turn(std::unique_lock<std::mutex>& lock, VirtualSeat& self) {
    // Self counts here too, as Sleeping or as Waiting with a timeout.
    if (earliest(nullptr) == &self) {
        // The thread that waits is itself the first to wake: it goes on without a switch.
        advance_to(self.wake_ms);
        self.state = VirtualSeat::State::Running;
        self.signal = nullptr;
        return;
    }
    running_ = nullptr;
    dispatch();
    wait_for_turn(lock, self);
}

void VirtualClock::wait_for_turn(std::unique_lock<std::mutex>& lock, VirtualSeat& self) {
    // The predicate ignores spurious wakes and any notify meant for an earlier turn.
    self.turn.wait(lock, [&] { return running_ == &self; });
    self.state = VirtualSeat::State::Running;
    self.signal = nullptr;
}

void VirtualClock::advance_to(uint64_t when_ms) {
    if (when_ms != kNever && when_ms > now_ms_.load()) {
        now_ms_.store(when_ms, std::memory_order_release);
        // Outsider waits are woken to compare the new time with their deadlines.
        outsiders_.notify_all();
    }
}

void VirtualClock::outsider_wait(std::unique_lock<std::mutex>& lock, uint64_t when_ms,
                                 const WakeSignal* signal, uint32_t seen_generation) {
    for (;;) {
        if (signal != nullptr && signal->generation_.load() != seen_generation) return;
        if (now_ms_.load() >= when_ms) return;
        // With kNever and no seats, only a notify, or time moved by a thread that joins later,
        // ends the wait.
        if (seats_.empty() && when_ms != kNever) {
            // Nobody takes part, so nobody else keeps time: it is this thread's to move.
            advance_to(when_ms);
            return;
        }
        outsiders_.wait(lock);
    }
}

void VirtualClock::report_deadlock() const {
    std::string who;
    // Every seat is listed with its state before the process aborts.
    for (const auto& seat : seats_) {
        if (!who.empty()) who += ", ";
        who += seat->name + " (" + StateName(seat->state) + ")";
    }
    std::fprintf(stderr,
                 "virtual clock: at %llu ms every thread waits for a signal that none of them "
                 "can give: %s\n",
                 static_cast<unsigned long long>(now_ms_.load()), who.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace plat
