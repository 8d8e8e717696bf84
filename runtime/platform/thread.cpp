// The runtime's threads as system threads.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "thread.h"

#include <thread>

namespace plat {

struct Thread::State {
    std::thread thread;
};

Thread::Thread(std::unique_ptr<Body> body) : state_(std::make_unique<State>()) {
    state_->thread = std::thread([body = std::move(body)] { body->run(); });
}

Thread::Thread() noexcept = default;
Thread::Thread(Thread&& other) noexcept = default;
Thread& Thread::operator=(Thread&& other) noexcept = default;
// A joinable std::thread ends the process in its destructor, as it should.
Thread::~Thread() = default;

void Thread::join() {
    state_->thread.join();
    state_.reset();
}

}  // namespace plat
