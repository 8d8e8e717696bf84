// The presenter's text pages: the cells that changed (or blink, or hold the cursor) drawn from
// the font with the cursor's lines over them.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cstring>

#include "presenter_frame.h"
#include "screen.h"
#include "screen_state.h"

namespace present_detail {

namespace {

// The rows of the text cursor in a cell of height h, from its start and end scan lines.
bool CursorRows(int s, int e, int h, int& first, int& last) {
    const int bottom = h - 2;
    if (e == 0 && s == 0) {
        first = last = 0;
    } else if (e == 0) {
        return false;
    } else if (e < s) {
        first = e, last = h - 1;
    } else if (s == e) {
        first = last = s <= 3 ? s : bottom;
    } else if (s < 2) {
        first = s, last = e <= 3 ? e : h - 1;
    } else if (s == 2 && e == 3) {
        first = 2, last = 3;
    } else if (s == 2 && e == 4) {
        first = bottom - 2, last = bottom;
    } else if (s == 2) {
        first = 2, last = h - 1;
    } else if (e == s + 1) {
        first = bottom - 1, last = bottom;
    } else if (e == s + 2) {
        first = bottom - 2, last = bottom;
    } else {
        first = h - h / 2, last = h - 1;
    }
    first = std::max(first, 0);
    last = std::min(last, h - 1);
    return first < h && first <= last;
}

// A glyph row of eight pixels, eight pixels of the surface and a mask over them, as vectors.
using Glyph8 = uint8_t __attribute__((vector_size(8)));
using Pixels8 = uint32_t __attribute__((vector_size(32)));
using Mask8 = int32_t __attribute__((vector_size(32)));

// Draws one text cell: its glyph in its colours, and the cursor's lines over it.
void DrawCell(Presenter& p, const Target& t, const FontMetrics& font, const uint8_t* glyph, int x0,
              int y0, uint32_t foreground, uint32_t background, int cursor_first, int cursor_last,
              uint32_t cursor_colour) {
    const bool whole = t.scale == 1 && !font.doubleWidth && font.cellWidth == 8 &&
                       x0 >= t.firstColumn && x0 + 8 <= t.endColumn && y0 >= t.firstRow &&
                       y0 + font.cellHeight <= t.endRow;
    // Set glyph pixels take the foreground, without a branch per pixel.
    const uint32_t difference = foreground ^ background;
    uint32_t line[16];
    for (int y = 0; y < font.cellHeight; ++y) {
        const uint8_t* bits = glyph + y * 8;
        // The usual cell goes straight into the surface.
        uint32_t* out = whole ? At(t, x0, y0 + y) : line;
        if (y >= cursor_first && y <= cursor_last) {
            std::fill_n(out, font.cellWidth, cursor_colour);
        } else if (!font.doubleWidth) {
            // Eight pixels at once: all bits set where the glyph is.
            Glyph8 row;
            std::memcpy(&row, bits, sizeof row);
            const Pixels8 set = reinterpret_cast<Pixels8>(__builtin_convertvector(row != 0, Mask8));
            const Pixels8 pixels = background ^ (difference & set);
            std::memcpy(out, &pixels, sizeof pixels);
        } else {
            for (int x = 0; x < 16; ++x) {
                out[x] = background ^ (difference & (0u - static_cast<uint32_t>(bits[x / 2] != 0)));
            }
        }
        if (!whole) WriteLine(t, x0, y0 + y, line, font.cellWidth);
    }
    MarkCell(p, x0, y0, font.cellWidth, font.cellHeight);
}

// A new palette, or a page of another size, draws every cell anew. Returns whether it must.
bool TakeTextPalette(Presenter& p, const ImagePage& page, size_t cell_bytes) {
    bool redraw_all = !p.complete;
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = Pal_Get(page, i);
    if (redraw_all || std::memcmp(palette, p.savedPalette, sizeof(palette)) != 0) {
        redraw_all = true;
        std::memcpy(p.savedPalette, palette, sizeof(palette));
        BuildColours(p);
    }
    if (p.savedCells.size() != cell_bytes) {
        p.savedCells.assign(cell_bytes, 0);
        p.blinkingCells = 0;
        redraw_all = true;
    }
    return redraw_all;
}

// Where the cursor stands and how it looks this frame, the blink's phase, and what of it
// changed since the last frame (whose cursor place is kept to wipe it).
struct TextLook {
    int cursorX = 0;
    int cursorY = 0;
    bool cursorVisible = false;
    int startLine = 0;
    int endLine = 0;
    int cursorPhase = 0;
    int blinkPhase = 0;
    bool cursorMoved = false;
    bool cursorPhaseChanged = false;
    bool blinkPhaseChanged = false;
    int oldCursorX = -1;
    int oldCursorY = -1;
};

// This frame's look, remembered as the last one.
TextLook TakeTextLook(Presenter& p, const ImagePage& page, int rows) {
    TextLook look;
    look.cursorX = page.cursorColumn - 1;
    look.cursorY = page.cursorRow - 1;
    if (page.pendingNewline == 2 && page.cursorRow != rows) {
        look.cursorX = 0;
        look.cursorY = page.cursorRow;
    }
    look.cursorVisible = page.cursorVisible != 0;
    look.startLine = page.cursorStartLine;
    look.endLine = page.cursorEndLine;
    const uint32_t shape = (look.cursorVisible ? 1u : 0u) |
                           static_cast<uint32_t>(look.startLine) << 8 |
                           static_cast<uint32_t>(look.endLine) << 16;
    look.cursorPhase = static_cast<int>((p.frame >> 2) & 1);
    look.blinkPhase = static_cast<int>((p.frame >> 3) & 1);
    look.cursorMoved = look.cursorX != p.lastCursorX || look.cursorY != p.lastCursorY ||
                       shape != p.lastCursorShape;
    look.cursorPhaseChanged = look.cursorPhase != p.lastCursorPhase;
    look.blinkPhaseChanged = look.blinkPhase != p.lastBlinkPhase;
    look.oldCursorX = p.lastCursorX;
    look.oldCursorY = p.lastCursorY;
    p.lastCursorX = look.cursorX;
    p.lastCursorY = look.cursorY;
    p.lastCursorShape = shape;
    p.lastCursorPhase = look.cursorPhase;
    p.lastBlinkPhase = look.blinkPhase;
    return look;
}

// Whether the cell at `at` (column cx, row cy) looks as it was presented last.
bool CellUnchanged(const Presenter& p, const TextLook& look, size_t at, int cx, int cy) {
    const uint8_t character = p.cells[at];
    const uint8_t attribute = p.cells[at + 1];
    const bool is_cursor = cx == look.cursorX && cy == look.cursorY;
    const bool was_cursor = cx == look.oldCursorX && cy == look.oldCursorY;
    return character == p.savedCells[at] && attribute == p.savedCells[at + 1] &&
           ((attribute & 0x80) == 0 || !look.blinkPhaseChanged) &&
           !(is_cursor && ((look.cursorVisible && look.cursorPhaseChanged) || look.cursorMoved)) &&
           !(was_cursor && look.cursorMoved);
}

// Takes the cell at `at` into the saved cells and draws it, hidden in the blink's off phase
// when its attribute blinks, with the cursor's lines when the cursor shows on it.
void DrawChangedCell(Presenter& p, const Target& t, const FontMetrics& font, const TextLook& look,
                     size_t at, int cx, int cy) {
    const uint8_t character = p.cells[at];
    const uint8_t attribute = p.cells[at + 1];
    p.blinkingCells += ((attribute >> 7) & 1) - ((p.savedCells[at + 1] >> 7) & 1);
    p.savedCells[at] = character;
    p.savedCells[at + 1] = attribute;

    const bool is_cursor = cx == look.cursorX && cy == look.cursorY;
    const uint32_t background = p.colours[(attribute >> 4) & 7];
    const bool hidden = (attribute & 0x80) != 0 && look.blinkPhase == 1;
    const uint32_t foreground = hidden ? background : p.colours[attribute & 15];
    int first = 0, last = -1;
    if (!(is_cursor && look.cursorVisible && look.cursorPhase == 1 &&
          CursorRows(look.startLine, look.endLine, font.cellHeight, first, last))) {
        first = 0, last = -1;
    }
    DrawCell(p, t, font, font.glyphs + static_cast<size_t>(character) * font.glyphBytes,
             cx * font.cellWidth, cy * font.cellHeight, foreground, background, first, last,
             p.colours[attribute & 15]);
}

}  // namespace

bool DrawTextPage(Presenter& p, const Target& t, const ImagePage& page) {
    FontMetrics font;
    if (!Scr_FontMetrics(page.font, font)) return false;
    const int columns = page.width;
    const int rows = page.height;
    const size_t cell_bytes = static_cast<size_t>(columns) * rows * 2;
    const bool redraw_all = TakeTextPalette(p, page, cell_bytes);
    const TextLook look = TakeTextLook(p, page, rows);

    // Taken before the cells are read: whatever is written from now on raises it again.
    const bool written = Pix_TakeWritten();
    const bool same_look = !redraw_all && !look.cursorMoved &&
                           !(look.cursorVisible && look.cursorPhaseChanged) &&
                           !(look.blinkPhaseChanged && p.blinkingCells > 0);
    if (same_look && !written) return false;
    p.cells.resize(cell_bytes);
    Pix_LoadRange(p.cells.data(), page.store, cell_bytes);
    if (same_look && std::memcmp(p.cells.data(), p.savedCells.data(), cell_bytes) == 0) {
        return false;
    }
    MarkRows(p, rows * font.cellHeight, {});
    bool changed = false;
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < columns; ++cx) {
            const size_t at = (static_cast<size_t>(cy) * columns + cx) * 2;
            if (!redraw_all && CellUnchanged(p, look, at, cx, cy)) continue;
            DrawChangedCell(p, t, font, look, at, cx, cy);
            changed = true;
        }
    }
    return changed;
}

}  // namespace present_detail
