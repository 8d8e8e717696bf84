// The presenter's memory between frames and what its files share: the page's target on the
// surface, change spans, conversion and the page drawers (private to this folder).
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "full_screen.h"
#include "image_page.h"
#include "platform.h"

namespace present_detail {

// The changed pixels of one page row: columns first .. last - 1; none when last <= first.
struct Span {
    int first = 0;
    int last = 0;
    bool empty() const { return last <= first; }
};

// Everything the presenter remembers between frames. Start-up thread only, except the
// request for a complete frame, which any thread may raise.
struct Presenter {
    uint32_t frame = 0;
    FullScreenState fullScreenState = FullScreenState::Window;
    std::vector<plat::ScreenSize> sizes;
    bool anySize = false;
    bool sizesKnown = false;
    // The desktop's size, asked once at the first frame, which also takes the starting state.
    plat::ScreenSize desktop;
    bool started = false;

    plat::VideoSurface* surface = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    bool surfaceFull = false;
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
    // How the surface stores a colour: as it is (0xAARRGGBB, alpha included) when its masks
    // are the usual ones, else its red, green and blue bytes moved to where its masks say.
    bool nativeFormat = true;
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;

    bool complete = false;
    uint32_t generation = 0;
    const ImagePage* lastPage = nullptr;
    uint32_t updates = 0;

    // The last presented palette, its colours as the surface stores them, and the same for
    // two neighbouring pixels of colours 0-15 at once (index: first | second << 4).
    uint32_t savedPalette[256] = {};
    uint32_t colours[256] = {};
    uint64_t pairs[256] = {};
    // Palette pages: the last presented pixel bytes.
    std::vector<uint8_t> savedPixels;
    // Text pages: the last presented cells, cursor and blink phases.
    std::vector<uint8_t> savedCells;
    int blinkingCells = 0;  // saved cells whose attribute blinks
    std::vector<uint8_t> cells;
    int lastCursorX = -1;
    int lastCursorY = -1;
    int lastCursorPhase = -1;
    int lastBlinkPhase = -1;
    uint32_t lastCursorShape = 0;

    // This frame: the changed span of every page pixel row, the rectangles of the surface
    // to show, and a row of converted pixels.
    std::vector<Span> changed;
    std::vector<plat::SurfaceRect> rects;
    std::vector<uint32_t> line;
};

// The surface's pixels and the part of the page that lands on it whole.
struct Target {
    uint32_t* pixels = nullptr;
    size_t pitch = 0;  // in pixels
    int width = 0;
    int height = 0;
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
    int firstColumn = 0;  // page columns firstColumn .. endColumn - 1 are drawn
    int endColumn = 0;
    int firstRow = 0;  // page rows likewise
    int endRow = 0;
};

Target CurrentTarget(const Presenter& p, int page_width, int page_height);

inline uint32_t* At(const Target& t, int x, int y) {
    return t.pixels + static_cast<size_t>(t.offsetY + y * t.scale) * t.pitch + t.offsetX +
           x * t.scale;
}

// The top row of count squares N pixels wide: each colour N times.
template <int N, typename ColourOf>
void SpreadRow(uint32_t* out, int count, ColourOf colour_of) {
    for (int i = 0; i < count; ++i, out += N) {
        const uint32_t colour = colour_of(i);
        for (int k = 0; k < N; ++k) out[k] = colour;
    }
}

// Draws count page pixels (colour_of(0) .. colour_of(count - 1)) from `out` on as squares of
// scale x scale surface pixels: the first surface row, then its copies below it. Scale 1 does
// not come here.
template <typename ColourOf>
void PutSquares(const Target& t, uint32_t* out, int count, ColourOf colour_of) {
    switch (t.scale) {
        case 2:
            SpreadRow<2>(out, count, colour_of);
            break;
        case 3:
            SpreadRow<3>(out, count, colour_of);
            break;
        case 4:
            SpreadRow<4>(out, count, colour_of);
            break;
        default:
            for (int i = 0; i < count; ++i) std::fill_n(out + i * t.scale, t.scale, colour_of(i));
            break;
    }
    const size_t bytes = static_cast<size_t>(count) * t.scale * 4;
    for (int r = 1; r < t.scale; ++r) std::memcpy(out + r * t.pitch, out, bytes);
}

// Writes n converted pixels of page row y from column x on, scaled, leaving out what does not
// land on the surface.
void WriteLine(const Target& t, int x, int y, const uint32_t* line, int n);
// The saved palette's colours as the surface stores them, single and in pairs.
void BuildColours(Presenter& p);
// Every page pixel row's changed span set to `span`.
void MarkRows(Presenter& p, int rows, Span span);
// The pixels of one cell (x0, y0, width, height) added to the changed spans.
void MarkCell(Presenter& p, int x0, int y0, int width, int height);
// Where a colour mask's lowest bit lies.
int MaskShift(uint32_t mask);

// The page drawers: each converts what changed into the target and marks it, returning
// whether anything did (presenter_pages.cpp, presenter_text.cpp).
bool DrawPalettePage(Presenter& p, const Target& t, ImagePage& page);
bool DrawTrueColourPage(Presenter& p, const Target& t, const ImagePage& page);
bool DrawTextPage(Presenter& p, const Target& t, const ImagePage& page);

}  // namespace present_detail
