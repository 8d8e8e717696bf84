// The key typer's queue of presses.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "key_typer.h"

#include <utility>

#include "platform.h"
#include "runtime_main.h"

// Called from any thread: the mutex guards the queue against serve() on the start-up thread, while
// pending_ lets drained() count waiting presses without taking the lock.
void KeyTyper::press(std::vector<plat::WindowEvent> events) {
    std::lock_guard<std::mutex> lock(mutex_);
    presses_.push_back(std::move(events));
    pending_.fetch_add(1, std::memory_order_acq_rel);
}

// Acts at most once per event pass; a second call within the same pass returns false.
bool KeyTyper::serve() {
    const uint64_t passes = Rt_EventPasses();
    if (passes == servedPass_) return false;
    servedPass_ = passes;
    // The pass after an injection has read it, so serve() reports news once more with an empty
    // queue. For example, with a press going in at pass 5, pass 6 still returns true and pass 7
    // returns false.
    bool news = injectionUnread_;
    injectionUnread_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!presses_.empty()) {
        for (const plat::WindowEvent& event : presses_.front()) {
            plat::Plat().window->inject_event(event);
        }
        presses_.pop_front();
        // Stored before pending_ drops, so a drained() that reads zero pending also sees this pass
        // and waits for a later one.
        lastInjectionPass_.store(passes, std::memory_order_release);
        pending_.fetch_sub(1, std::memory_order_acq_rel);
        injectionUnread_ = true;
        news = true;
    }
    return news;
}

bool KeyTyper::drained() const {
    return pending_.load(std::memory_order_acquire) == 0 &&
           Rt_EventPasses() > lastInjectionPass_.load(std::memory_order_acquire);
}
