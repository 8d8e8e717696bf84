// The game's X display: its loss, its window's destruction and the window's place.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "x11_display.h"

#include <dlfcn.h>
#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_syswm.h>
#endif

namespace plat {

namespace {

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

#ifndef __EMSCRIPTEN__
// The window the window manager (if any) places: the SDL library's own frame around the window
// that is drawn into, where it has one.
bool GameWindow(Display*& display, ::Window& window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    window = info.info.x11.wmwindow != 0 ? info.info.x11.wmwindow : info.info.x11.window;
    return display != nullptr && window != 0;
}
#endif

}  // namespace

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

void CentreWindow(int width, int height, int screen_width, int screen_height) {
#ifndef __EMSCRIPTEN__
    if (screen_width <= 0 || screen_height <= 0) return;
    Display* display = nullptr;
    ::Window window = 0;
    SDL_SysWMinfo info;
    if (!GameWindow(display, window, info)) return;
    static auto* const move = XlibFunction<decltype(XMoveWindow)>("XMoveWindow");
    static auto* const flush = XlibFunction<decltype(XFlush)>("XFlush");
    if (move == nullptr || flush == nullptr) return;
    if (info.info.x11.lock_func != nullptr) info.info.x11.lock_func();
    // A window larger than the screen keeps its top left corner on it.
    move(display, window, width < screen_width ? (screen_width - width) / 2 : 0,
         height < screen_height ? (screen_height - height) / 2 : 0);
    flush(display);
    if (info.info.x11.unlock_func != nullptr) info.info.x11.unlock_func();
#else
    (void)width;
    (void)height;
    (void)screen_width;
    (void)screen_height;
#endif
}

}  // namespace plat
