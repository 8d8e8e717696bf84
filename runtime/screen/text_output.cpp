// Text output at the cursor: drawing cells, printing with control bytes, new lines and
// scrolling, the cursor and the text view.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>

#include "errors.h"
#include "screen.h"
#include "screen_state.h"
#include "sound.h"

namespace {

// Whether a cell at `column` would still lie inside the page.
bool CellFits(const ImagePage& page, int32_t column) {
    // On a text page the width counts cells, so a column fits while it is at most the width. On a
    // graphics page the width counts pixels: with 8-pixel cells and width 320, column 40 ends at
    // pixel 320 and fits, while column 41 would end at 328 and does not.
    if (page.text != 0) return column <= page.width;
    const int width = Scr_CellWidth(page);
    return (column - 1) * width + width <= page.width;
}

// Moves shared bytes towards lower addresses (to < from), whole words where both line up.
void CopyBytes(uint8_t* to, const uint8_t* from, size_t count) {
    const PixelBatch batch;
    size_t i = 0;
    // Whole words are used only when both addresses share the same offset within 8 bytes. Aligning
    // `from` then aligns `to` as well. For example, with to at 0x1003 and from at 0x1053, the
    // first loop copies 5 bytes and reaches 0x1058.
    if (((reinterpret_cast<uintptr_t>(to) ^ reinterpret_cast<uintptr_t>(from)) & 7) == 0) {
        for (; i < count && (reinterpret_cast<uintptr_t>(from + i) & 7) != 0; ++i) {
            Pix_StoreQuiet(to + i, Pix_Load(from + i));
        }
        // Copying forwards is correct only because `to` lies below `from`, so each source byte is
        // read before it can be overwritten. The words go through relaxed atomic_ref, so a thread
        // reading the store at the same time sees whole words.
        for (; i + 8 <= count; i += 8) {
            const uint64_t word = std::atomic_ref<uint64_t>(
                                      *reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(from + i)))
                                      .load(std::memory_order_relaxed);
            std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(to + i))
                .store(word, std::memory_order_relaxed);
        }
    }
    // Copies the tail bytes, or every byte when the two addresses differ in alignment.
    for (; i < count; ++i) Pix_StoreQuiet(to + i, Pix_Load(from + i));
}

// Moves text rows top + 1 .. bottom up by one row and blanks the bottom row.
void ScrollView(ImagePage& page) {
    // The view rows are 1-based, so row r starts at byte (r - 1) * row_bytes. With a view of rows
    // 1..25, 24 rows are moved from row 2 to row 1, and row 25 is blanked.
    const int32_t top = page.textViewTop;
    const int32_t bottom = page.textViewBottom;
    // A text cell takes 2 bytes (code, then attribute). On a graphics page, one text row spans the
    // cell height in pixel rows.
    const size_t row_bytes = page.text != 0 ? static_cast<size_t>(page.width) * 2
                                            : static_cast<size_t>(page.width) * page.bytesPerPixel *
                                                  static_cast<size_t>(Scr_CellHeight(page));
    // A one-row view has nothing to move; its only row is just blanked.
    if (bottom > top) {
        CopyBytes(page.store + (top - 1) * row_bytes, page.store + top * row_bytes,
                  static_cast<size_t>(bottom - top) * row_bytes);
    }
    Scr_FillTextRows(page, bottom, bottom, Scr_TextAttribute(page, page.background),
                     page.background);
}

// Plain leaves the cursor inside the row. NewLineMade means the row wrapped. Pending means the
// cursor stayed on the last cell with pendingNewline set.
enum class PrintStep : uint8_t { Plain, NewLineMade, Pending };

// Draws one printable byte at the cursor and advances; what happened at the end of the row.
PrintStep PrintByte(ImagePage& page, uint8_t code, bool more_follows) {
    Scr_DrawChar(code);
    page.cursorColumn = static_cast<int16_t>(page.cursorColumn + 1);
    if (CellFits(page, page.cursorColumn)) return PrintStep::Plain;
    if (more_follows) {
        Scr_NewLine();
        return PrintStep::NewLineMade;
    }
    // When nothing follows, the wrap is deferred. A print that exactly fills the last column
    // therefore does not scroll until more text arrives.
    page.cursorColumn = static_cast<int16_t>(page.cursorColumn - 1);
    page.pendingNewline = 1;
    return PrintStep::Pending;
}

}  // namespace

// Draws at the cursor without moving it. A text cell at row 2, column 3 of an 80-wide page starts
// at byte ((1 * 80) + 2) * 2 = 164.
void Scr_DrawChar(uint8_t code) {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr) return;
    const int32_t row = page->cursorRow;
    const int32_t column = page->cursorColumn;
    if (page->text != 0) {
        if (row < 1 || column < 1 || row > page->height || column > page->width) return;
        uint8_t* cell =
            page->store + static_cast<size_t>((row - 1) * page->width + (column - 1)) * 2;
        Pix_Store(cell, code);
        Pix_Store(cell + 1, Scr_TextAttribute(*page, page->background));
        return;
    }
    FontMetrics font;
    if (!Scr_FontMetrics(page->font, font)) return;
    const int x0 = (column - 1) * font.cellWidth;
    const int y0 = (row - 1) * font.cellHeight;
    // The cursor always lies inside the image; a cell that would not is never written.
    if (x0 < 0 || y0 < 0 || x0 + 8 > page->width || y0 + font.cellHeight > page->height) return;
    // Set glyph pixels are drawn only with kPrintForeground, and clear ones only with
    // kPrintBackground; any pixel not drawn keeps what was there.
    const bool draw_set = (page->printMode & kPrintForeground) != 0;
    const bool draw_clear = (page->printMode & kPrintBackground) != 0;
    // Glyphs hold one byte per pixel, 8 per row, so pixel (x, y) is at y * 8 + x.
    const uint8_t* glyph = font.glyphs + static_cast<size_t>(code) * font.glyphBytes;
    const size_t pitch = static_cast<size_t>(page->width) * page->bytesPerPixel;
    const PixelBatch batch;
    for (int y = 0; y < font.cellHeight; ++y) {
        uint8_t* out = page->store + static_cast<size_t>(y0 + y) * pitch +
                       static_cast<size_t>(x0) * page->bytesPerPixel;
        for (int x = 0; x < 8; ++x) {
            const bool set = glyph[y * 8 + x] != 0;
            if (set ? !draw_set : !draw_clear) continue;
            const uint32_t colour =
                set ? static_cast<uint32_t>(page->foreground) : page->background;
            // 4-byte pixels take the full colour, while 1-byte pixels keep only the bits in
            // colourMask.
            if (page->bytesPerPixel == 4) {
                Pix_StoreQuiet32(out + x * 4, colour);
            } else {
                Pix_StoreQuiet(out + x, static_cast<uint8_t>(colour & page->colourMask));
            }
        }
    }
}

// The cursor goes to column 1 of the next row when that row lies in the view. Any other row,
// including one above the view, scrolls the view and puts the cursor on its bottom row.
void Scr_NewLine() {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr) return;
    page->pendingNewline = 0;
    page->cursorColumn = 1;
    const int32_t row = page->cursorRow + 1;
    if (row >= page->textViewTop && row <= page->textViewBottom) {
        page->cursorRow = static_cast<int16_t>(row);
        return;
    }
    ScrollView(*page);
    page->cursorRow = page->textViewBottom;
}

void Scr_Print(const RtString& text, bool new_line) {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr) return;
    // A wrap deferred by an earlier print is carried out before non-empty text. Empty text with
    // new_line only clears it, so the final Scr_NewLine supplies exactly one line. Empty text
    // without new_line leaves it pending.
    if (page->pendingNewline != 0) {
        if (!text.empty()) {
            page->pendingNewline = 0;
            Scr_NewLine();
        } else if (new_line) {
            page->pendingNewline = 0;
        }
    }
    // Tracks only the last byte, so a trailing new_line is not doubled when the text ended by
    // wrapping or with CR or LF.
    bool last_made_new_line = false;
    const int32_t columns = Scr_Columns(*page);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        // True when another byte or a trailing new line will come, so a byte that fills the row
        // wraps at once instead of being deferred.
        const bool more_follows = i + 1 < text.size() || new_line;
        last_made_new_line = false;
        switch (code) {
            case 7:
                // The beep sleeps its 250 ms itself, exactly as a beep statement does.
                Snd_Beep();
                break;
            // Prints at least one space, then continues until the column is 1 more than a multiple
            // of 8. From column 3, spaces fill columns 3..8 and the cursor ends on 9; from column
            // 9, it ends on 17. It stops early if the row wraps or the wrap is deferred.
            case 9: {
                PrintStep step = PrintStep::Plain;
                do {
                    step = PrintByte(*page, ' ', more_follows);
                } while (step == PrintStep::Plain && (page->cursorColumn - 1) % 8 != 0);
                last_made_new_line = step == PrintStep::NewLineMade;
                break;
            }
            case 10:
            // LF and CR both make a full new line.
            case 13:
                Scr_NewLine();
                last_made_new_line = true;
                break;
            // Puts the cursor on the first column of the view's top row.
            case 11:
                page->cursorRow = page->textViewTop;
                page->cursorColumn = 1;
                break;
            case 12:
                Scr_Cls(0, 0, 0);
                break;
            // Bytes 28 to 31 move the cursor right, left, up and down inside the view without
            // drawing. Right at the last column wraps to the next row unless the cursor is on the
            // bottom row; left at column 1 goes to the end of the previous row.
            case 28:
                if (page->cursorColumn < columns) {
                    page->cursorColumn = static_cast<int16_t>(page->cursorColumn + 1);
                } else if (page->cursorRow < page->textViewBottom) {
                    page->cursorColumn = 1;
                    page->cursorRow = static_cast<int16_t>(page->cursorRow + 1);
                }
                break;
            case 29:
                if (page->cursorColumn > 1) {
                    page->cursorColumn = static_cast<int16_t>(page->cursorColumn - 1);
                } else if (page->cursorRow > page->textViewTop) {
                    page->cursorColumn = static_cast<int16_t>(columns);
                    page->cursorRow = static_cast<int16_t>(page->cursorRow - 1);
                }
                break;
            case 30:
                if (page->cursorRow - 1 >= page->textViewTop) {
                    page->cursorRow = static_cast<int16_t>(page->cursorRow - 1);
                }
                break;
            case 31:
                if (page->cursorRow + 1 <= page->textViewBottom) {
                    page->cursorRow = static_cast<int16_t>(page->cursorRow + 1);
                }
                break;
            default:
                last_made_new_line = PrintByte(*page, code, more_follows) == PrintStep::NewLineMade;
                break;
        }
        // Stops at the first raised error, for example one raised while clearing or drawing.
        if (Err_IsPending()) return;
    }
    if (new_line && !last_made_new_line) Scr_NewLine();
}

// Starts a new line when the text would run past the row end. For example, cursor 75 with 7
// characters on an 80-wide page gives 75 + 6 = 81 > 80. Nothing happens at column 1 or while a
// wrap is pending.
void Scr_FitCheck(const RtString& text) {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr || page->pendingNewline != 0 || page->cursorColumn == 1) return;
    const int64_t length = static_cast<int64_t>(text.size());
    bool overflows = false;
    if (page->text != 0) {
        overflows = page->cursorColumn + length - 1 > page->width;
    } else {
        const int64_t width = Scr_CellWidth(*page);
        overflows = (page->cursorColumn - 1) * width + length * width > page->width;
    }
    if (overflows) Scr_NewLine();
}

void Scr_Locate(int64_t row, int64_t column, int64_t cursor_visible, int64_t cursor_start,
                int64_t cursor_end, int32_t given) {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr) return;
    // Bits 1, 2, 4, 8 and 16 of `given` mark which arguments were supplied.
    const bool has_row = (given & 1) != 0;
    const bool has_column = (given & 2) != 0;
    const bool has_visible = (given & 4) != 0;
    const bool has_start = (given & 8) != 0;
    const bool has_end = (given & 16) != 0;

    // The untouched start-up screen grows to 80 x 50 rows instead of refusing rows 26-50.
    if (has_row && row >= 26 && row <= 50 && Scr_ModeNotChosen() && page->text != 0 &&
        page->width == 80 && page->height == 25 && Scr_ActiveHandle() == Scr_DisplayHandle()) {
        Scr_SwitchStartupTextTo80x50();
        page = Scr_ActivePage();
        if (page == nullptr) return;
    }

    const int32_t rows = Scr_RowsOf(*page);
    bool ok = true;
    // A row must lie inside the view, except that the page's last row is always accepted. Every
    // argument is checked before anything changes, so a bad one leaves the page untouched.
    if (has_row && (row < page->textViewTop || (row > page->textViewBottom && row != rows)))
        ok = false;
    if (has_column && (column < 1 || column > Scr_Columns(*page))) ok = false;
    if (has_visible && cursor_visible != 0 && cursor_visible != 1) ok = false;
    if (has_start && (cursor_start < 0 || cursor_start > 31)) ok = false;
    if (has_end && (cursor_end < 0 || cursor_end > 31)) ok = false;
    if (!ok) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    if (has_row) page->cursorRow = static_cast<int16_t>(row);
    if (has_column) page->cursorColumn = static_cast<int16_t>(column);
    // An explicit position cancels a deferred wrap. A call that sets only the cursor shape turns
    // state 1 into 2.
    if (has_row || has_column) {
        page->pendingNewline = 0;
    } else if (page->pendingNewline == 1) {
        page->pendingNewline = 2;
    }
    if (!has_visible && !has_start && !has_end) return;
    const auto apply = [&](ImagePage& target) {
        if (has_visible) target.cursorVisible = static_cast<uint8_t>(cursor_visible);
        if (has_start) target.cursorStartLine = static_cast<uint8_t>(cursor_start);
        if (has_end) target.cursorEndLine = static_cast<uint8_t>(cursor_end);
    };
    // On a screen page, cursor shape settings go to every page listed in pageList, skipping
    // entries for which Scr_Image returns null. Other images change only themselves.
    if ((page->ownership & kScreenPage) == 0) {
        apply(*page);
        return;
    }
    for (int32_t handle : Scr_State().pageList) {
        ImagePage* each = Scr_Image(handle);
        if (each != nullptr) apply(*each);
    }
}

// Returns the text that moves the cursor to `column` when printed. Values outside the int16 range
// raise OutOfMemory.
RtString Scr_Tab(int64_t column) {
    if (Err_IsPending()) return RtString();
    if (column < -32768 || column > 32767) {
        Err_Raise(ErrorNumber::OutOfMemory);
        return RtString();
    }
    const ImagePage* page = Scr_ActivePage();
    if (page == nullptr) return RtString();
    const int64_t width = Scr_Columns(*page);
    // On an 80-wide page, column 85 becomes 5, and column 160 becomes 0 and then 1.
    if (column > width) column %= width;
    if (column < 1) column = 1;
    const int64_t cursor = page->cursorColumn;
    // A column left of the cursor needs a CR, which Scr_Print turns into a full new line, then
    // column - 1 spaces. Cursor 40 and column 10 give "\r" plus 9 spaces.
    if (column < cursor) return RtString(1, '\r') + RtString(static_cast<size_t>(column - 1), ' ');
    return RtString(static_cast<size_t>(column - cursor), ' ');
}

void Scr_SetTextView(int32_t top, int32_t bottom, int32_t given) {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr) return;
    const int32_t rows = Scr_RowsOf(*page);
    // With no arguments the view becomes the whole page. Otherwise both bounds are required, with
    // 1 <= top <= bottom <= rows. Either way the cursor goes to the view's top row at column 1,
    // and any deferred wrap is dropped.
    if (given == 0) {
        top = 1;
        bottom = rows;
    } else if ((given & 3) != 3 || top < 1 || top > bottom || bottom > rows) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    page->textViewTop = static_cast<int16_t>(top);
    page->textViewBottom = static_cast<int16_t>(bottom);
    page->cursorRow = static_cast<int16_t>(top);
    page->cursorColumn = 1;
    page->pendingNewline = 0;
}
