// The exit guard and the end on a lost X display.
#include "process_exit.h"

#include <dlfcn.h>
#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_syswm.h>
#endif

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

#ifndef __EMSCRIPTEN__
void EndWithLine(const char* line, size_t length) {
    // Only what is safe wherever the X library noticed it: one write and the end.
    const ssize_t written = write(STDERR_FILENO, line, length);
    (void)written;
    _exit(kExitDisplayLost);
}

extern "C" int OnDisplayLost(Display*) {
    static const char kLine[] = "Brunolt: the connection to the X server was lost\n";
    EndWithLine(kLine, sizeof kLine - 1);
    return 0;
}

// Set only for the one request of EndIfWindowGone, on the thread that owns the window.
bool g_window_error = false;
extern "C" int OnWindowCheckError(Display*, XErrorEvent*) {
    g_window_error = true;
    return 0;
}

// The X library's own functions, from the copy the SDL library has loaded; null without one.
template <typename Function>
Function* XlibFunction(const char* name) {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return nullptr;
    auto* function = reinterpret_cast<Function*>(dlsym(xlib, name));
    // The SDL library keeps its own reference, so the functions stay where they are.
    dlclose(xlib);
    return function;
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

void EndOnDisplayLoss() {
#ifndef __EMSCRIPTEN__
    // The SDL library has loaded the X library by now if it drives an X display; it is never
    // loaded here for that purpose alone.
    if (auto* set_handler = XlibFunction<decltype(XSetIOErrorHandler)>("XSetIOErrorHandler")) {
        set_handler(OnDisplayLost);
    }
#endif
}

void EndIfWindowGone() {
#ifndef __EMSCRIPTEN__
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    static auto* const set_handler = XlibFunction<decltype(XSetErrorHandler)>("XSetErrorHandler");
    static auto* const attributes =
        XlibFunction<decltype(XGetWindowAttributes)>("XGetWindowAttributes");
    if (set_handler == nullptr || attributes == nullptr) return;
    Display* display = info.info.x11.display;
    if (info.info.x11.lock_func != nullptr) info.info.x11.lock_func();
    g_window_error = false;
    const auto previous = set_handler(OnWindowCheckError);
    XWindowAttributes seen;
    const Status got = attributes(display, info.info.x11.window, &seen);
    set_handler(previous);
    if (info.info.x11.unlock_func != nullptr) info.info.x11.unlock_func();
    if (got == 0 || g_window_error) {
        static const char kLine[] = "Brunolt: the game's window was destroyed\n";
        EndWithLine(kLine, sizeof kLine - 1);
    }
#endif
}

}  // namespace plat
