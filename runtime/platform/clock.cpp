// The real and the scaled clocks, the real-time wait for a wake signal, and taking part.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "clock.h"

#include <SDL.h>

#include <ctime>
#include <thread>
#include <utility>

namespace plat {

// ---- Waiting for a wake signal in real time --------------------------------------------------

void Clock::wait(WakeSignal& signal, uint32_t seen_generation, uint32_t timeout_ms) {
    // The signal's mutex is held while the generation is checked. Notify takes the same mutex to
    // move the generation on, so a notify between the check and the sleep is not lost.
    std::unique_lock<std::mutex> lock(signal.mutex_);
    // The predicate guards against spurious wakeups. When the generation already differs, either
    // wait returns at once without sleeping.
    const auto changed = [&] { return signal.generation_.load() != seen_generation; };
    if (timeout_ms == kWaitForever) {
        signal.changed_.wait(lock, changed);
    } else {
        // The timeout goes through real_time_of, so on a ScaledClock at speed 4 a 1000 ms wait
        // sleeps at most 250 ms of real time. A timeout and a notification return alike; callers
        // compare generation() themselves.
        signal.changed_.wait_for(lock, real_time_of(timeout_ms), changed);
    }
}

void Clock::notify(WakeSignal& signal) {
    {
        // Under the signal's lock, so that a waiter cannot miss it between its look at the
        // generation and its sleep.
        std::lock_guard<std::mutex> lock(signal.mutex_);
        signal.generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    // Waking after the lock is released lets the woken waiters take the mutex without waiting on
    // this thread.
    signal.changed_.notify_all();
}

// ---- Taking part --------------------------------------------------------------------------------

ClockSeat::ClockSeat(Clock* clock, const char* name)
    : clock_(clock), seat_(clock != nullptr ? clock->reserve_seat(name) : nullptr) {}

ClockSeat::ClockSeat(ClockSeat&& other) noexcept
    : clock_(std::exchange(other.clock_, nullptr)), seat_(std::exchange(other.seat_, nullptr)) {}

ClockSeat& ClockSeat::operator=(ClockSeat&& other) noexcept {
    if (this != &other) {
        // A seat still held here is given back to its clock first, as destruction would do. The
        // self-move check keeps a seat from being cancelled and then lost.
        if (clock_ != nullptr && seat_ != nullptr) clock_->cancel_seat(seat_);
        clock_ = std::exchange(other.clock_, nullptr);
        seat_ = std::exchange(other.seat_, nullptr);
    }
    return *this;
}

ClockSeat::~ClockSeat() {
    // A seat that a ClockThread took has a null seat_ here, so only seats that were never used are
    // cancelled.
    if (clock_ != nullptr && seat_ != nullptr) clock_->cancel_seat(seat_);
}

ClockThread::ClockThread(Clock* clock, const char* name) {
    // clock_ stays null when the thread already takes part, so the destructor's leave only
    // balances a join made here.
    if (clock != nullptr && clock->join_calling_thread(name)) clock_ = clock;
}

ClockThread::ClockThread(ClockSeat&& seat) {
    // Moving into a local leaves the caller's seat empty in every case. An empty seat leaves the
    // local with nothing to cancel.
    ClockSeat taken(std::move(seat));
    if (taken.clock_ != nullptr && taken.seat_ != nullptr) {
        // Nulling the local's seat_ first keeps its destructor from cancelling the seat that was
        // just taken.
        taken.clock_->take_seat(std::exchange(taken.seat_, nullptr));
        clock_ = taken.clock_;
    }
}

ClockThread::~ClockThread() {
    if (clock_ != nullptr) clock_->leave();
}

ClockAway::ClockAway(Clock* clock) : clock_(clock) {
    // step_out and step_in pair across the object's lifetime; a null clock skips both.
    if (clock_ != nullptr) clock_->step_out();
}

ClockAway::~ClockAway() {
    if (clock_ != nullptr) clock_->step_in();
}

// ---- Real time ----------------------------------------------------------------------------------

uint32_t SdlClock::ticks_ms() {
    return SDL_GetTicks();
}

void SdlClock::delay_ms(uint32_t delay_ms) {
    if (delay_ms == 0) {
        // A zero delay only yields and never reaches SDL_Delay.
        std::this_thread::yield();
    } else {
        SDL_Delay(delay_ms);
    }
}

TimeOfDay SdlClock::local_time() {
    return SystemLocalTime();
}

TimeOfDay SystemLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    TimeOfDay result;
    // When localtime_r fails, the default TimeOfDay is returned with valid still false.
    if (localtime_r(&seconds, &parts) == nullptr) return result;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    result.hours = parts.tm_hour;
    result.minutes = parts.tm_min;
    result.seconds = parts.tm_sec;
    // The milliseconds come from the same `now` as the seconds: 12345678 ms since the epoch gives
    // 678.
    result.millis = static_cast<int>(ms.count() % 1000);
    result.valid = true;
    return result;
}

// ---- Real time sped up --------------------------------------------------------------------------

namespace {
int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr int64_t kDayMs = 86'400'000;
}  // namespace

TimeOfDay TimeOfDayAt(int64_t day_offset_ms, int64_t elapsed_ms) {
    // elapsed_ms is reduced first, so the sum stays under two days before the outer modulo wraps
    // it. An offset of 82800000 (23:00) plus 7200000 elapsed gives 3600000, which is 01:00.
    const int64_t now_ms = (day_offset_ms + elapsed_ms % kDayMs) % kDayMs;
    TimeOfDay result;
    result.hours = static_cast<int>(now_ms / 3'600'000);
    result.minutes = static_cast<int>(now_ms / 60'000 % 60);
    result.seconds = static_cast<int>(now_ms / 1000 % 60);
    result.millis = static_cast<int>(now_ms % 1000);
    result.valid = true;
    return result;
}

int64_t DayOffsetFor(int seconds_of_day, int64_t elapsed_ms) {
    // For 01:00 (3600) with 7200000 elapsed, this gives -3600000. The correction below raises it
    // to 82800000, and TimeOfDayAt(82800000, 7200000) reads 01:00.
    int64_t offset = (int64_t{seconds_of_day} * 1000 - elapsed_ms % kDayMs) % kDayMs;
    // C++ % keeps the dividend's sign, so a negative remainder is moved into 0..kDayMs-1.
    if (offset < 0) offset += kDayMs;
    return offset;
}

// A speed of 0 becomes 1, so real_time_of never divides by zero.
ScaledClock::ScaledClock(uint32_t speed, int start_seconds_of_day)
    : speed_(speed == 0 ? 1 : speed), origin_ns_(SteadyNs()) {
    // Elapsed time is zero at origin_ns_, so the start time serves as the offset directly, without
    // reduction modulo a day.
    day_offset_ms_.store(int64_t{start_seconds_of_day} * 1000);
}

uint64_t ScaledClock::elapsed_us() {
    // Nanoseconds are cut to whole microseconds before scaling. At speed 10, 2500 ns of real time
    // gives 2 us, which scales to 20 us.
    return static_cast<uint64_t>(SteadyNs() - origin_ns_) / 1000 * speed_;
}

uint32_t ScaledClock::ticks_ms() {
    // The cast wraps the ticks at 2^32 ms, as SDL_GetTicks does.
    return static_cast<uint32_t>(elapsed_us() / 1000);
}

void ScaledClock::delay_ms(uint32_t delay_ms) {
    if (delay_ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(real_time_of(delay_ms));
}

std::chrono::microseconds ScaledClock::real_time_of(uint32_t clock_ms) const {
    // The division rounds down: 1 ms at speed 3 gives 333 us.
    return std::chrono::microseconds(uint64_t{clock_ms} * 1000 / speed_);
}

TimeOfDay ScaledClock::local_time() {
    return TimeOfDayAt(day_offset_ms_.load(), static_cast<int64_t>(elapsed_us() / 1000));
}

bool ScaledClock::set_time_of_day(int seconds_of_day) {
    // The offset is taken against the elapsed time now. local_time then reads seconds_of_day at
    // once and runs on from there, while ticks_ms is unchanged.
    day_offset_ms_.store(DayOffsetFor(seconds_of_day, static_cast<int64_t>(elapsed_us() / 1000)));
    return true;
}

}  // namespace plat
