// The presenter's pixel pages: the target on the surface, the rows of a palette page taken
// and converted where they changed, and true-colour pages.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cstring>

#include "platform.h"
#include "presenter_frame.h"
#include "screen.h"
#include "screen_state.h"

namespace present_detail {

namespace {

// The page pixels p with 0 <= offset + p * scale and offset + (p + 1) * scale <= size.
void Visible(int offset, int scale, int size, int page_size, int& first, int& end) {
    first = offset >= 0 ? 0 : (-offset + scale - 1) / scale;
    end = size - offset < 0 ? 0 : std::min(page_size, (size - offset) / scale);
}

}  // namespace

Target CurrentTarget(const Presenter& p, int page_width, int page_height) {
    Target t;
    t.pixels = reinterpret_cast<uint32_t*>(p.surface->pixels);
    t.pitch = static_cast<size_t>(p.surface->pitch_bytes / 4);
    t.width = std::min(p.surfaceWidth, p.surface->width);
    t.height = std::min(p.surfaceHeight, p.surface->height);
    t.scale = p.scale;
    t.offsetX = p.offsetX;
    t.offsetY = p.offsetY;
    Visible(p.offsetX, p.scale, t.width, page_width, t.firstColumn, t.endColumn);
    Visible(p.offsetY, p.scale, t.height, page_height, t.firstRow, t.endRow);
    return t;
}

void WriteLine(const Target& t, int x, int y, const uint32_t* line, int n) {
    if (y < t.firstRow || y >= t.endRow) return;
    const int from = std::max(x, t.firstColumn);
    const int to = std::min(x + n, t.endColumn);
    if (from >= to) return;
    uint32_t* out = At(t, from, y);
    const uint32_t* in = line + (from - x);
    if (t.scale == 1) {
        std::memcpy(out, in, static_cast<size_t>(to - from) * 4);
        return;
    }
    PutSquares(t, out, to - from, [in](int i) { return in[i]; });
}

namespace {

uint32_t ToSurface(const Presenter& p, uint32_t colour) {
    if (p.nativeFormat) return colour;
    return ((colour >> 16) & 0xFF) << p.redShift | ((colour >> 8) & 0xFF) << p.greenShift |
           (colour & 0xFF) << p.blueShift;
}

}  // namespace

void BuildColours(Presenter& p) {
    for (int i = 0; i < 256; ++i) p.colours[i] = ToSurface(p, p.savedPalette[i]);
    for (int i = 0; i < 256; ++i) {
        const uint32_t two[2] = {p.colours[i & 15], p.colours[i >> 4]};
        std::memcpy(&p.pairs[i], two, sizeof two);
    }
}

void MarkRows(Presenter& p, int rows, Span span) {
    p.changed.assign(static_cast<size_t>(rows), span);
}

void MarkCell(Presenter& p, int x0, int y0, int width, int height) {
    for (int y = y0; y < y0 + height; ++y) {
        Span& span = p.changed[static_cast<size_t>(y)];
        if (span.empty()) {
            span = {x0, x0 + width};
        } else {
            span.first = std::min(span.first, x0);
            span.last = std::max(span.last, x0 + width);
        }
    }
}

int MaskShift(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

namespace {

// Takes one row of shared pixel bytes into its saved copy, eight at a time where the row lies
// on word boundaries; returns where it changed (whole words), none when nowhere.
Span TakeRow(uint8_t* saved, const uint8_t* shared, int count) {
    Span span;
    auto changed = [&span](int from, int to) {
        if (span.last == 0) span.first = from;
        span.last = to;
    };
    auto saved_word = [saved](int at) {
        uint64_t word;
        std::memcpy(&word, saved + at, 8);
        return word;
    };
    int i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(shared + i) & 7) != 0; ++i) {
        const uint8_t byte = Pix_Load(shared + i);
        if (byte != saved[i]) saved[i] = byte, changed(i, i + 1);
    }
    // Equal words are passed over four at a time; the first block with a difference and all
    // after it are taken word by word.
    if (span.empty()) {
        for (; i + 32 <= count; i += 32) {
            const uint64_t difference = (Pix_Load64(shared + i) ^ saved_word(i)) |
                                        (Pix_Load64(shared + i + 8) ^ saved_word(i + 8)) |
                                        (Pix_Load64(shared + i + 16) ^ saved_word(i + 16)) |
                                        (Pix_Load64(shared + i + 24) ^ saved_word(i + 24));
            if (difference != 0) break;
        }
    }
    for (; i + 8 <= count; i += 8) {
        const uint64_t word = Pix_Load64(shared + i);
        if (word != saved_word(i)) {
            std::memcpy(saved + i, &word, 8);
            changed(i, i + 8);
        }
    }
    for (; i < count; ++i) {
        const uint8_t byte = Pix_Load(shared + i);
        if (byte != saved[i]) saved[i] = byte, changed(i, i + 1);
    }
    return span;
}

// Converts columns x0 .. x1 - 1 of one row of saved pixel bytes through the saved palette.
// Eight pixels of colours 0-15 (the usual case) take four look-ups of pairs.
void ConvertRow(const Presenter& p, const Target& t, const uint8_t* in, int y, int x0, int x1) {
    if (y < t.firstRow || y >= t.endRow) return;
    x0 = std::max(x0, t.firstColumn);
    x1 = std::min(x1, t.endColumn);
    if (x0 >= x1) return;
    uint32_t* out = At(t, x0, y);
    if (t.scale != 1) {
        const uint8_t* from = in + x0;
        PutSquares(t, out, x1 - x0, [&p, from](int i) { return p.colours[from[i]]; });
        return;
    }
    constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0;
    int x = x0;
    for (; x + 8 <= x1; x += 8, out += 8) {
        uint64_t eight;
        std::memcpy(&eight, in + x, 8);
        if ((eight & kHighNibbles) == 0) {
            // Byte 2k of `packed` is pixel 2k | pixel 2k+1 << 4 (every pixel is below 16).
            const uint64_t packed = eight | eight >> 4;
            std::memcpy(out, &p.pairs[packed & 0xFF], 8);
            std::memcpy(out + 2, &p.pairs[(packed >> 16) & 0xFF], 8);
            std::memcpy(out + 4, &p.pairs[(packed >> 32) & 0xFF], 8);
            std::memcpy(out + 6, &p.pairs[(packed >> 48) & 0xFF], 8);
        } else {
            for (int k = 0; k < 8; ++k) out[k] = p.colours[in[x + k]];
        }
    }
    for (; x < x1; ++x) *out++ = p.colours[in[x]];
}

}  // namespace

bool DrawPalettePage(Presenter& p, const Target& t, ImagePage& page) {
    const int width = page.width;
    const int height = page.height;
    const size_t count = static_cast<size_t>(width) * height;
    if (page.mode == 10) {
        // Mode 10 blinks through its colour table: entries 0-3 follow the indices in 4-7.
        plat::Clock* clock = plat::Plat().clock;
        const int phase = clock != nullptr ? static_cast<int>((clock->ticks_ms() >> 9) & 1) : 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t index = Pal_Get(page, 4 + i) % 9;
            Pal_Set(page, i, Scr_BlinkColour(phase, static_cast<int>(index)));
        }
    }
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = Pal_Get(page, i);
    const int compared = page.bitsPerPixel >= 8 ? 256 : 1 << page.bitsPerPixel;
    const bool palette_same =
        std::memcmp(palette, p.savedPalette, sizeof(uint32_t) * compared) == 0;
    // Taken before the page is read: whatever is drawn from now on raises it again.
    const bool written = Pix_TakeWritten();
    const bool redraw_all = !p.complete || p.savedPixels.size() != count;
    if (!redraw_all && !written && palette_same) return false;

    if (redraw_all) {
        p.savedPixels.resize(count);
        Pix_LoadRange(p.savedPixels.data(), page.store, count);
        MarkRows(p, height, {0, width});
    } else {
        MarkRows(p, height, {});
        bool any = false;
        for (int y = 0; y < height; ++y) {
            const size_t at = static_cast<size_t>(y) * width;
            const Span span = TakeRow(p.savedPixels.data() + at, page.store + at, width);
            p.changed[static_cast<size_t>(y)] = span;
            any = any || !span.empty();
        }
        if (!any && palette_same) return false;
    }
    // Any other colour (even of an index beyond the mode's colours) redraws every pixel.
    if (redraw_all || std::memcmp(palette, p.savedPalette, sizeof(palette)) != 0) {
        std::memcpy(p.savedPalette, palette, sizeof(palette));
        BuildColours(p);
        MarkRows(p, height, {0, width});
    }
    for (int y = 0; y < height; ++y) {
        const Span span = p.changed[static_cast<size_t>(y)];
        if (span.empty()) continue;
        ConvertRow(p, t, p.savedPixels.data() + static_cast<size_t>(y) * width, y, span.first,
                   span.last);
    }
    return true;
}

bool DrawTrueColourPage(Presenter& p, const Target& t, const ImagePage& page) {
    p.line.resize(page.width);
    for (int y = 0; y < page.height; ++y) {
        const uint8_t* row = page.store + static_cast<size_t>(y) * page.width * 4;
        for (int x = 0; x < page.width; ++x) p.line[x] = ToSurface(p, Pix_Load32(row + x * 4));
        WriteLine(t, 0, y, p.line.data(), page.width);
    }
    MarkRows(p, page.height, {0, page.width});
    return true;
}

}  // namespace present_detail
