// The runtime's own threads: system threads, or in a browser fibers of the page's one thread.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <utility>

namespace plat {

// Started at construction, joined by join(), like std::thread; a thread that is still joinable
// when its object goes ends the process. A browser page without shared memory runs each one as
// a fiber that gives the page back at every wait of the clock seam (web_fibers.cpp).
class Thread {
  public:
    // What the thread runs; move-only callables are welcome.
    struct Body {
        virtual ~Body() = default;
        virtual void run() = 0;
    };

    Thread() noexcept;
    // Throws std::system_error when the thread cannot be started (the body is then destroyed);
    // the page, built without C++ exceptions, ends instead.
    template <class Function>
    explicit Thread(Function function)
        : Thread(std::unique_ptr<Body>(new BodyOf<Function>(std::move(function)))) {}
    explicit Thread(std::unique_ptr<Body> body);
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    bool joinable() const { return state_ != nullptr; }
    void join();

  private:
    template <class Function>
    struct BodyOf final : Body {
        explicit BodyOf(Function f) : function(std::move(f)) {}
        void run() override { function(); }
        Function function;
    };
    struct State;
    std::unique_ptr<State> state_;
};

#ifdef __EMSCRIPTEN__
// A long computation ends every statement here: a fiber that has had its share of the page's
// time gives the page a turn, so that frames keep coming.
void Thread_Preempt();
// The fiber running now (null in the page's own context), for what is kept per thread.
const void* Thread_CurrentFiber();
// Ends the calling fiber at once, its stack not unwound (the page has no C++ exceptions).
[[noreturn]] void Thread_Exit();
#else
inline void Thread_Preempt() {}
#endif

}  // namespace plat
