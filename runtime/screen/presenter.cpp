// Scr_Present: the visual page converted into the window, with full screen, blinking and
// change detection; only what changed is converted and shown. The page drawers are in
// presenter_pages.cpp and presenter_text.cpp.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cstring>
#include <vector>

#include "full_screen.h"
#include "platform.h"
#include "presenter_frame.h"
#include "screen.h"
#include "screen_state.h"
#include "shared_words.h"

namespace {

using present_detail::MaskShift;
using present_detail::Presenter;
using present_detail::Span;
using present_detail::Target;

constexpr uint32_t kRedMask = 0xFF0000;
constexpr uint32_t kGreenMask = 0xFF00;
constexpr uint32_t kBlueMask = 0xFF;
// More separate changed bands than this are shown as one rectangle around them all: each
// rectangle is a request to the display.
constexpr size_t kMostRects = 16;

// Runtime table: the presenter's memory of what the window shows (start-up thread).
Presenter g_presenter;
// Raised by Scr_ForceCompleteFrame from any thread, taken by the presenter.
std::atomic<int32_t> g_force_complete{0};

// The closest listed full-screen size for a page (width > 639, at least the needed size);
// `four_three` keeps only sizes with width / 4 == height / 3. Later sizes win ties.
bool Closest(const Presenter& p, int needed_width, int needed_height, bool four_three,
             plat::ScreenSize& best) {
    std::vector<plat::ScreenSize> candidates = p.sizes;
    if (candidates.empty() && p.anySize) candidates.push_back({needed_width, needed_height});
    bool found = false;
    int best_distance = 0;
    for (const plat::ScreenSize& size : candidates) {
        if (size.width <= 639 || size.width < needed_width || size.height < needed_height) continue;
        if (four_three && size.width / 4 != size.height / 3) continue;
        const int distance = size.width + size.height - needed_width - needed_height;
        if (!found || distance <= best_distance) {
            best = size;
            best_distance = distance;
            found = true;
        }
    }
    return found;
}

void ShowMouse(bool visible) {
    plat::Window* window = plat::Plat().window;
    if (window != nullptr) window->show_cursor(visible);
}

// Where the changed rows lie on the surface: one rectangle per band of neighbouring changed
// rows, as wide as their changes; a single one around them all when there are many.
void CollectRects(Presenter& p, const Target& t) {
    p.rects.clear();
    const int rows = static_cast<int>(p.changed.size());
    for (int y = 0; y < rows;) {
        if (p.changed[static_cast<size_t>(y)].empty()) {
            ++y;
            continue;
        }
        const int top = y;
        Span band = p.changed[static_cast<size_t>(y)];
        for (; y < rows && !p.changed[static_cast<size_t>(y)].empty(); ++y) {
            band.first = std::min(band.first, p.changed[static_cast<size_t>(y)].first);
            band.last = std::max(band.last, p.changed[static_cast<size_t>(y)].last);
        }
        const int x0 = std::max(band.first, t.firstColumn), x1 = std::min(band.last, t.endColumn);
        const int y0 = std::max(top, t.firstRow), y1 = std::min(y, t.endRow);
        if (x0 >= x1 || y0 >= y1) continue;
        p.rects.push_back({t.offsetX + x0 * t.scale, t.offsetY + y0 * t.scale, (x1 - x0) * t.scale,
                           (y1 - y0) * t.scale});
    }
    if (p.rects.size() > kMostRects) {
        plat::SurfaceRect all = p.rects.front();
        for (const plat::SurfaceRect& r : p.rects) {
            const int right = std::max(all.x + all.width, r.x + r.width);
            all.x = std::min(all.x, r.x);
            all.width = right - all.x;
        }
        all.height = p.rects.back().y + p.rects.back().height - all.y;
        p.rects.assign(1, all);
    }
}

void GrantModeChange() {
    SharedWords& words = Rt_Words();
    Handshake requested = Handshake::Asked;
    if (words.modeHandshake.compare_exchange_strong(requested, Handshake::Ready,
                                                    std::memory_order_acq_rel)) {
        plat::Clock* clock = plat::Plat().clock;
        if (clock != nullptr) clock->delay_ms(0);
    }
}

// Whether this frame may be presented: a mode change that was asked for is granted instead,
// and one under way waits for its end.
bool ModeChangeAllowsFrame(SharedWords& words) {
    if (words.modeHandshake.load(std::memory_order_acquire) == Handshake::Asked) {
        GrantModeChange();
        return false;
    }
    return words.modeHandshake.load(std::memory_order_acquire) == Handshake::Idle;
}

// A new screen, another visual page or a request from any thread draws the next frame whole.
void NoteScreenChange(Presenter& p, const ImagePage* page) {
    const uint32_t generation = Scr_State().screenGeneration.load(std::memory_order_acquire);
    if (generation != p.generation || page != p.lastPage ||
        g_force_complete.exchange(0, std::memory_order_acq_rel) != 0) {
        p.generation = generation;
        p.lastPage = page;
        p.complete = false;
    }
}

// The full-screen sizes once, and at the first frame the desktop's size. Returns whether this
// is the first frame.
bool StartFrames(Presenter& p, plat::Window& window, bool desktop_wanted) {
    if (!p.sizesKnown) {
        p.sizes = window.full_screen_sizes(p.anySize);
        p.sizesKnown = true;
    }
    const bool starting = !p.started;
    if (starting) {
        p.started = true;
        if (desktop_wanted) p.desktop = window.desktop_size();
    }
    return starting;
}

// The page's size in pixels and the sizes the full screen could take for it.
struct FrameSizes {
    int pageWidth = 0;
    int pageHeight = 0;
    // A small page is shown doubled in the listed full-screen sizes.
    bool small = false;
    plat::ScreenSize closest;
    plat::ScreenSize closest43;
    bool hasClosest = false;
    bool hasClosest43 = false;
    // The largest whole scale at which the page fits on the desktop; 0 when it does not fit
    // or the desktop's size is unknown.
    int desktopScale = 0;
};

// Returns false when the page's font is unknown, so that it cannot be shown.
bool MeasureFrame(const Presenter& p, const ImagePage& page, bool desktop_wanted, FrameSizes& s) {
    s.pageWidth = page.width;
    s.pageHeight = page.height;
    if (page.text != 0) {
        FontMetrics font;
        if (!Scr_FontMetrics(page.font, font)) return false;
        s.pageWidth *= font.cellWidth;
        s.pageHeight *= font.cellHeight;
    }
    s.small = s.pageWidth <= 512 && s.pageHeight <= 384;
    const int needed_width = s.small ? s.pageWidth * 2 : s.pageWidth;
    const int needed_height = s.small ? s.pageHeight * 2 : s.pageHeight;
    s.hasClosest = Closest(p, needed_width, needed_height, false, s.closest);
    s.hasClosest43 = Closest(p, needed_width, needed_height, true, s.closest43);
    s.desktopScale = desktop_wanted && s.pageWidth > 0 && s.pageHeight > 0
                         ? std::min(p.desktop.width / s.pageWidth, p.desktop.height / s.pageHeight)
                         : 0;
    return true;
}

// The full-screen state of this frame, taking at most one full-screen request; the mouse is
// hidden in full screen.
void StepFullScreen(Presenter& p, SharedWords& words, const FrameSizes& s, bool starting,
                    bool desktop_wanted) {
    const FullScreenState previous_state = p.fullScreenState;
    int32_t requests = words.fullScreenRequests.load(std::memory_order_acquire);
    while (requests > 0 && !words.fullScreenRequests.compare_exchange_weak(
                               requests, requests - 1, std::memory_order_acq_rel)) {
    }
    FullScreenFrame frame;
    frame.starting = starting;
    frame.requested = requests > 0;
    frame.desktopWanted = desktop_wanted;
    frame.desktopFits = s.desktopScale > 0;
    frame.hasClosest = s.hasClosest;
    frame.hasClosest43 = s.hasClosest43;
    frame.distinct43 = s.hasClosest43 && (!s.hasClosest || s.closest43.width != s.closest.width ||
                                          s.closest43.height != s.closest.height);
    p.fullScreenState = Scr_NextFullScreenState(p.fullScreenState, frame);
    if (p.fullScreenState != previous_state) {
        if (previous_state == FullScreenState::Window) ShowMouse(false);
        if (p.fullScreenState == FullScreenState::Window) ShowMouse(true);
    }
}

// A new video mode of this size; its channel order is noted and the next frame is whole.
// Returns false when the window made no surface.
bool NewSurface(Presenter& p, plat::Window& window, int width, int height, bool full) {
    p.surface = window.set_video_mode(width, height, full);
    if (p.surface == nullptr) {
        p.surfaceWidth = p.surfaceHeight = 0;
        return false;
    }
    p.surfaceWidth = width;
    p.surfaceHeight = height;
    p.surfaceFull = full;
    p.nativeFormat = p.surface->red_mask == kRedMask && p.surface->green_mask == kGreenMask &&
                     p.surface->blue_mask == kBlueMask;
    p.redShift = MaskShift(p.surface->red_mask);
    p.greenShift = MaskShift(p.surface->green_mask);
    p.blueShift = MaskShift(p.surface->blue_mask);
    p.complete = false;
    return true;
}

// The surface's size, the scale and the page's place on it in this full-screen state, with a
// new video mode when they changed. Returns false when there is no surface to draw on.
bool PlaceOnSurface(Presenter& p, plat::Window& window, const FrameSizes& s, int window_scale) {
    int surface_width = s.pageWidth * window_scale, surface_height = s.pageHeight * window_scale;
    p.scale = window_scale;
    if (p.fullScreenState == FullScreenState::DesktopSize) {
        surface_width = p.desktop.width;
        surface_height = p.desktop.height;
        p.scale = s.desktopScale;
    } else if (p.fullScreenState != FullScreenState::Window) {
        const plat::ScreenSize& chosen =
            p.fullScreenState == FullScreenState::ClosestSize ? s.closest : s.closest43;
        surface_width = chosen.width;
        surface_height = chosen.height;
        p.scale = s.small ? 2 : 1;
    }
    p.offsetX = (surface_width - s.pageWidth * p.scale) / 2;
    p.offsetY = (surface_height - s.pageHeight * p.scale) / 2;
    const bool full = p.fullScreenState != FullScreenState::Window;
    if (p.surface == nullptr || surface_width != p.surfaceWidth ||
        surface_height != p.surfaceHeight || full != p.surfaceFull) {
        return NewSurface(p, window, surface_width, surface_height, full);
    }
    return true;
}

// Converts the page into the target; a frame that is not complete starts from black. Returns
// whether anything changed.
bool DrawPage(Presenter& p, const Target& target, ImagePage& page) {
    if (!p.complete) {
        // A new surface, page or mode: black first, then the whole page.
        for (int y = 0; y < target.height; ++y) {
            std::fill_n(target.pixels + static_cast<size_t>(y) * target.pitch, target.width, 0u);
        }
    }
    if (page.text != 0) return present_detail::DrawTextPage(p, target, page);
    if (page.bitsPerPixel == 32) return present_detail::DrawTrueColourPage(p, target, page);
    return present_detail::DrawPalettePage(p, target, page);
}

// Shows the changed rectangles, or all of a frame drawn whole; the frame is complete from now on.
void ShowFrame(Presenter& p, plat::Window& window, const Target& target) {
    if (p.complete) {
        CollectRects(p, target);
    } else {
        p.rects.assign(1, {0, 0, target.width, target.height});
    }
    window.update_rects(p.rects);
    ++p.updates;
    p.complete = true;
}

}  // namespace

void Scr_ResetPresenter() {
    g_presenter = Presenter{};
    g_force_complete.store(0, std::memory_order_relaxed);
}

void Scr_SetFullScreenSizes(const std::vector<plat::ScreenSize>& sizes, bool any_size) {
    g_presenter.sizes = sizes;
    g_presenter.anySize = any_size;
    g_presenter.sizesKnown = true;
}

plat::VideoSurface* Scr_CurrentSurface() {
    return g_presenter.surface;
}

void Scr_ForceCompleteFrame() {
    g_force_complete.store(1, std::memory_order_release);
}

PresentGeometry Scr_PresentGeometry() {
    PresentGeometry g;
    g.surfaceWidth = g_presenter.surfaceWidth;
    g.surfaceHeight = g_presenter.surfaceHeight;
    g.scale = g_presenter.scale;
    g.offsetX = g_presenter.offsetX;
    g.offsetY = g_presenter.offsetY;
    g.fullScreenState = g_presenter.fullScreenState;
    g.frames = g_presenter.frame;
    g.updates = g_presenter.updates;
    return g;
}

uint32_t Scr_PresentedPixel(int x, int y) {
    const Presenter& p = g_presenter;
    if (p.surface == nullptr || x < 0 || y < 0 || x >= p.surfaceWidth || y >= p.surfaceHeight)
        return 0;
    const plat::VideoSurface& s = *p.surface;
    const uint32_t v =
        reinterpret_cast<const uint32_t*>(s.pixels + static_cast<size_t>(y) * s.pitch_bytes)[x];
    return ((v & s.red_mask) >> MaskShift(s.red_mask)) << 16 |
           ((v & s.green_mask) >> MaskShift(s.green_mask)) << 8 |
           ((v & s.blue_mask) >> MaskShift(s.blue_mask));
}

void Scr_Present() {
    Presenter& p = g_presenter;
    SharedWords& words = Rt_Words();
    ++p.frame;
    if (!ModeChangeAllowsFrame(words)) return;
    ImagePage* page = Scr_State().visualPage.load(std::memory_order_acquire);
    plat::Window* window = plat::Plat().window;
    if (page == nullptr || window == nullptr) return;
    NoteScreenChange(p, page);
    const plat::DisplayOptions& options = plat::Plat().display;
    const int window_scale = std::clamp(options.window_scale, 1, plat::kMaxWindowScale);
    const bool desktop_wanted = options.desktop_full_screen;
    const bool starting = StartFrames(p, *window, desktop_wanted);
    FrameSizes sizes;
    if (!MeasureFrame(p, *page, desktop_wanted, sizes)) return;
    StepFullScreen(p, words, sizes, starting, desktop_wanted);
    if (!PlaceOnSurface(p, *window, sizes, window_scale)) return;

    const Target target = present_detail::CurrentTarget(p, sizes.pageWidth, sizes.pageHeight);
    if (!DrawPage(p, target, *page) && p.complete) return;
    ShowFrame(p, *window, target);
    if (words.modeHandshake.load(std::memory_order_acquire) == Handshake::Asked) {
        GrantModeChange();
    }
    int32_t once_more = -1;
    words.displayEnable.compare_exchange_strong(once_more, 0, std::memory_order_acq_rel);
}
