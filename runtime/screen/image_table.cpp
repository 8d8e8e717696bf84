// The image table: handing out and freeing image records, making images, fonts of images.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cstring>
#include <new>

#include "errors.h"
#include "screen_state.h"

namespace {

// Keeps the image records in blocks of kImageBlockRecords records inside the single ScreenState,
// and addresses each record by an integer handle. After Scr_ResetImageTable, handles 0 and 1 are
// never handed out, so 0 can mean failure. MakeImage looks up the mode row, takes a handle (the
// most recently freed first), fills the record from the row, and then either wraps the caller's
// buffer or allocates and clears one; if any step fails, the handle is released again.
// Scr_FreeImage refuses screen pages and the current display, active and visual handles. The font
// number sets the cell size, which gives the columns and rows of a pixel image.
struct ModeRow {
    int32_t mode;
    int width;  // 0: chosen by the caller (images only)
    int height;
    uint8_t bits;
    int32_t font;
    int32_t foreground;
};

constexpr ModeRow kModes[] = {
    {0, 80, 25, 16, 16, 7},   {1, 320, 200, 2, 8, 3},       {2, 640, 200, 1, 8, 1},
    {7, 320, 200, 4, 8, 15},  {8, 640, 200, 4, 8, 15},      {9, 640, 350, 4, 14, 15},
    {10, 640, 350, 2, 14, 3}, {11, 640, 480, 1, 16, 1},     {12, 640, 480, 4, 16, 15},
    {13, 320, 200, 8, 8, 15}, {kMode8Bit, 0, 0, 8, 16, 15}, {kMode32Bit, 0, 0, 32, 16, -1},
};

const ModeRow* FindMode(int32_t mode) {
    for (const ModeRow& row : kModes) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

// Takes a free handle: the last freed first, else the next never used, growing the table.
int32_t TakeHandle() {
    ScreenState& state = Scr_State();
    if (!state.freeHandles.empty()) {
        const int32_t handle = state.freeHandles.back();
        state.freeHandles.pop_back();
        return handle;
    }
    // Handles run densely across the blocks, so with B blocks the handles 0 to
    // B·kImageBlockRecords−1 already have storage; reaching that limit appends one block, so that
    // handle nextFresh lands in it.
    const int32_t capacity = static_cast<int32_t>(state.blocks.size()) * kImageBlockRecords;
    if (state.nextFresh >= capacity) {
        try {
            state.blocks.push_back(std::make_unique<ImagePage[]>(kImageBlockRecords));
        } catch (const std::bad_alloc&) {
            // The 0 returned here is the failure value that MakeImage checks, because handle 0 is
            // never handed out.
            Err_Raise(ErrorNumber::ImageTableGrowth);
            return 0;
        }
    }
    return state.nextFresh++;
}

// Fills a fresh record from the mode table around `store` (which may be null yet).
bool FillRecord(ImagePage& page, int32_t width, int32_t height, const ModeRow& row) {
    page.inUse = 1;
    // Only mode 0 is a text page: each cell is two bytes (character, attribute), which is why
    // bytesPerPixel is 2 there.
    page.text = row.mode == 0 ? 1 : 0;
    page.width = static_cast<uint16_t>(width);
    page.height = static_cast<uint16_t>(height);
    page.bitsPerPixel = row.bits;
    page.bytesPerPixel = row.mode == 0 ? 2 : row.bits == 32 ? 4 : 1;
    // The 32-bit case is separate because 1u << 32 is undefined; for example bits 4 gives (1 << 4)
    // − 1 = 15, and bits 2 gives 3.
    page.colourMask = row.bits == 32 ? 0xFFFFFFFFu : (1u << row.bits) - 1u;
    page.mode = static_cast<uint16_t>(row.mode);
    page.foreground = row.foreground;
    page.background = row.bits == 32 ? 0xFF000000u : 0u;
    page.font = row.font;
    page.transparentColour = -1;
    page.printMode = kPrintBoth;
    page.cursorColumn = 1;
    page.cursorRow = 1;
    page.textViewTop = 1;
    // This needs text, height and font set above it, since Scr_RowsOf reads them: 640 × 480 with
    // font 16 has 30 rows, giving bottom row 29; a text page 80 × 25 gives 24; one row still gives
    // 1.
    page.textViewBottom = static_cast<int16_t>(std::max(1, Scr_RowsOf(page) - 1));
    page.viewX1 = 0;
    page.viewY1 = 0;
    page.viewX2 = width - 1;
    page.viewY2 = height - 1;
    // Integer halving before the conversion: a width of 321 puts the last point at 160.
    page.lastPointX = static_cast<float>(width / 2);
    page.lastPointY = static_cast<float>(height / 2);
    // 32-bit pages carry no palette; every other depth gets an owned 256-entry palette holding the
    // mode's defaults.
    if (row.bits != 32) {
        page.ownedPalette.reset(new (std::nothrow) uint32_t[256]);
        if (!page.ownedPalette) return false;
        page.palette = page.ownedPalette.get();
        page.ownership |= kOwnsPalette;
        Scr_FillDefaultPalette(row.mode, page.palette);
    }
    return true;
}

int32_t MakeImage(uint8_t* store, int32_t width, int32_t height, int32_t mode) {
    if (Err_IsPending()) return 0;
    const ModeRow* row = FindMode(mode);
    // The 1 to 65535 limit matches the uint16_t width and height fields of the record.
    if (row == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535) return 0;
    const int32_t handle = TakeHandle();
    if (handle == 0) return 0;
    ImagePage& page = *Scr_RecordOf(handle);
    if (!FillRecord(page, width, height, *row)) {
        // A failed fill puts the handle back on the free list at once, so a later image can reuse
        // it.
        Scr_ReleaseImage(handle);
        return 0;
    }
    // A wrapped buffer is neither owned (no kOwnsStore) nor cleared: its bytes stay as the caller
    // left them.
    if (store != nullptr) {
        page.store = store;
        return handle;
    }
    // Computed in size_t: 640 × 480 × 4 is 1,228,800 bytes, and even 65535 × 65535 × 4 fits a
    // 64-bit size_t.
    const size_t bytes =
        static_cast<size_t>(width) * static_cast<size_t>(height) * page.bytesPerPixel;
    page.ownedStore.reset(new (std::nothrow) uint8_t[bytes]);
    if (!page.ownedStore) {
        Scr_ReleaseImage(handle);
        return 0;
    }
    page.store = page.ownedStore.get();
    page.ownership |= kOwnsStore;
    if (page.text != 0) {
        // bytes is even here (two per cell), so i + 1 stays inside the buffer; each cell becomes a
        // space (0x20) with attribute 0x07.
        for (size_t i = 0; i < bytes; i += 2) {
            page.store[i] = 0x20;
            page.store[i + 1] = 0x07;
        }
    } else {
        std::memset(page.store, 0, bytes);
    }
    return handle;
}

}  // namespace

ScreenState& Scr_State() {
    // A function-local static: it is built on the first call, and every part of the runtime shares
    // it.
    static ScreenState state;
    return state;
}

ImagePage* Scr_RecordOf(int32_t handle) {
    ScreenState& state = Scr_State();
    if (handle < 0) return nullptr;
    // For example, handle kImageBlockRecords + 3 is block 1, record 3; the record is returned
    // whether or not it is in use.
    const size_t block = static_cast<size_t>(handle) / kImageBlockRecords;
    if (block >= state.blocks.size()) return nullptr;
    return &state.blocks[block][static_cast<size_t>(handle) % kImageBlockRecords];
}

ImagePage* Scr_Image(int32_t handle) {
    ImagePage* page = Scr_RecordOf(handle);
    // Unlike Scr_RecordOf, this yields only records that are in use.
    return page != nullptr && page->inUse != 0 ? page : nullptr;
}

void Scr_ResetImageTable() {
    ScreenState& state = Scr_State();
    // The visual page pointer is cleared before the blocks it could point into are destroyed.
    state.visualPage.store(nullptr, std::memory_order_release);
    state.blocks.clear();
    state.blocks.push_back(std::make_unique<ImagePage[]>(kImageBlockRecords));
    // Starting at 2 keeps handles 0 and 1 out of TakeHandle; Scr_ReleaseImage ignores them as
    // well.
    state.nextFresh = 2;
    state.freeHandles.clear();
    state.pageList.clear();
    state.displayHandle = 0;
    state.activeHandle = 0;
    state.visualHandle = 0;
    state.modeNotChosen = true;
}

void Scr_ReleaseImage(int32_t handle) {
    ImagePage* page = Scr_RecordOf(handle);
    // The in-use flag is not checked: any handle from 2 up that has storage is reset and pushed
    // onto the free list.
    if (page == nullptr || handle < 2) return;
    *page = ImagePage{};
    try {
        Scr_State().freeHandles.push_back(handle);
    } catch (const std::bad_alloc&) {
        // By this point the record is already cleared, but the handle has not been queued for
        // reuse.
        Err_Raise(ErrorNumber::FreeHandleStackGrowth);
    }
}

int32_t Scr_NewImage(int32_t width, int32_t height, int32_t mode) {
    return MakeImage(nullptr, width, height, mode);
}

int32_t Scr_WrapImage(uint8_t* store, int32_t width, int32_t height, int32_t mode) {
    if (store == nullptr) return 0;
    return MakeImage(store, width, height, mode);
}

void Scr_FreeImage(int32_t handle) {
    if (Err_IsPending()) return;
    ScreenState& state = Scr_State();
    ImagePage* page = Scr_Image(handle);
    if (page == nullptr || handle < 2) {
        Err_Raise(ErrorNumber::InvalidHandle);
        return;
    }
    // Screen pages and the display, active and visual pages stay alive; freeing one of them raises
    // IllegalFunctionCall instead.
    if ((page->ownership & kScreenPage) != 0 || handle == state.displayHandle ||
        handle == state.activeHandle || handle == state.visualHandle) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    Scr_ReleaseImage(handle);
}

bool Scr_FontMetrics(int32_t font, FontMetrics& metrics) {
    ScreenState& state = Scr_State();
    switch (font) {
        case 8:
        case 9:
            metrics.cellHeight = 8;
            metrics.glyphs = state.font8;
            metrics.glyphBytes = 64;
            break;
        case 14:
        case 15:
            // Rows 1-14 of the 8 x 16 set: its first and last rows are left out.
            metrics.cellHeight = 14;
            metrics.glyphs = state.font16 + 8;
            metrics.glyphBytes = 128;
            break;
        case 16:
        case 17:
            metrics.cellHeight = 16;
            metrics.glyphs = state.font16;
            metrics.glyphBytes = 128;
            break;
        default:
            return false;
    }
    // Fonts come in pairs, and the odd number of each pair is the double-width one: font 17 gives
    // 8 × 16 glyphs in 16-pixel-wide cells.
    metrics.doubleWidth = (font & 1) != 0;
    metrics.cellWidth = metrics.doubleWidth ? 16 : 8;
    return true;
}

int Scr_CellWidth(const ImagePage& page) {
    FontMetrics metrics;
    // An unknown font number falls back to 8-pixel-wide cells.
    return Scr_FontMetrics(page.font, metrics) ? metrics.cellWidth : 8;
}

int Scr_CellHeight(const ImagePage& page) {
    FontMetrics metrics;
    // An unknown font number falls back to 16-pixel-high cells.
    return Scr_FontMetrics(page.font, metrics) ? metrics.cellHeight : 16;
}

int32_t Scr_Columns(const ImagePage& page) {
    // Text pages count their size in cells already; pixel pages divide by the cell size, so 640
    // wide with font 8 has 80 columns.
    return page.text != 0 ? page.width : page.width / Scr_CellWidth(page);
}

int32_t Scr_RowsOf(const ImagePage& page) {
    return page.text != 0 ? page.height : page.height / Scr_CellHeight(page);
}

void Scr_SetFont(int32_t font, int32_t handle) {
    if (Err_IsPending()) return;
    ImagePage* page = Scr_Image(handle);
    if (page == nullptr) {
        Err_Raise(ErrorNumber::InvalidHandle);
        return;
    }
    FontMetrics metrics;
    // Double-width fonts are accepted only on text pages.
    if (!Scr_FontMetrics(font, metrics) || (metrics.doubleWidth && page->text == 0)) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    page->font = font;
    if (page->text != 0) return;
    // The rows of a pixel image depend on its font: the text view and cursor start over.
    page->textViewTop = 1;
    // For example, a 640 × 480 page switching from font 16 to font 8 goes from 30 to 60 rows, so
    // the bottom of the text view becomes 59.
    page->textViewBottom = static_cast<int16_t>(std::max(1, Scr_RowsOf(*page) - 1));
    page->cursorRow = 1;
    page->cursorColumn = 1;
    page->pendingNewline = 0;
}
