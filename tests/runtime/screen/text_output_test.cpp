// Text output: glyph pixels in modes 12 and 7, cells in mode 0, wrapping, scrolling, the
// cursor, tabs and the text view.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "font_data.h"
#include "screen_fixture.h"
#include "sound.h"
#include "virtual_mixer.h"

namespace {

using TextTest = ScreenTest;

// Checks the cell at (row, column) against the glyph rows of `code`.
void ExpectCell(const ImagePage& page, int row, int column, uint8_t code, uint8_t fg, uint8_t bg,
                int cell_height) {
    // Cells 16 pixel rows high take their glyphs from the 8x16 set, and every other height from
    // the 8x8 set.
    const uint8_t* glyphs = cell_height == 16 ? kFont8x16 : kFont8x8;
    // Glyphs hold one byte per pixel, so each glyph takes 8 columns times its rows: 8 × 16 = 128
    // bytes, or 8 × 8 = 64.
    const int glyph_bytes = cell_height == 16 ? 128 : 64;
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Rows and columns are 1-based, so column 5 starts at x = (5 − 1) × 8 = 32.
            const int px = (column - 1) * 8 + x;
            const int py = (row - 1) * cell_height + y;
            // Any nonzero glyph byte counts as a set pixel. For example, code 65 in the 16-row set
            // starts at byte 65 × 128 = 8320.
            const uint8_t expected = glyphs[code * glyph_bytes + y * 8 + x] != 0 ? fg : bg;
            // The page stores one byte per pixel, row after row, each row page.width bytes long.
            // ASSERT stops at the first wrong pixel, so a bad glyph gives a single message.
            ASSERT_EQ(page.store[static_cast<size_t>(py) * page.width + px], expected)
                << "code " << int(code) << " at " << px << "," << py;
        }
    }
}

TEST_F(TextTest, ModeTwelveDrawsGlyphRowsInTheColours) {
    // Mode 12 gives 80 columns of 8-pixel cells and 30 rows of 16 pixels on a 640 × 480 page.
    Scr_SetMode(12, 0, 0, 0, 1);
    // The last argument marks which colours are given: 3 sets both foreground and background, 1
    // sets only the foreground.
    Scr_Color(14, 1, 0, 3);
    Scr_Locate(3, 5, 0, 0, 0, 3);
    const RtString text = "\xC9\xCD\xBB \x8A\x82\x85\xF8\x1A\x1B\x11";
    Scr_Print(text, false);
    for (size_t i = 0; i < text.size(); ++i) {
        ExpectCell(Active(), 3, 5 + static_cast<int>(i), static_cast<uint8_t>(text[i]), 14, 1, 16);
    }
    // Each byte moves the cursor one column, so 5 + 11 = 16.
    EXPECT_EQ(Active().cursorColumn, 5 + static_cast<int>(text.size()));
    EXPECT_EQ(Active().cursorRow, 3);
    // Nothing outside the printed cells.
    EXPECT_EQ(PixelAt(Active(), 31, 32), 0);
    // Cell (3, 5) begins at x 32 and y (3 − 1) × 16 = 32. So (31, 32) lies just left of it and
    // (32, 31) just above it.
    EXPECT_EQ(PixelAt(Active(), 32, 31), 0);
}

TEST_F(TextTest, ModeSevenUsesTheEightByEightSet) {
    // Mode 7 has 40 columns and 25 rows of 8 × 8 cells on a 320 × 200 page.
    Scr_SetMode(7, 0, 0, 0, 1);
    Scr_Color(10, 0, 0, 1);
    Scr_Locate(25, 40, 0, 0, 0, 3);
    Scr_Print("\xDB", false);
    // Printing into the last cell of the last row does not scroll the page, so the glyph is still
    // found at (25, 40).
    ExpectCell(Active(), 25, 40, 0xDB, 10, 0, 8);
    // That cell spans x 312–319 and y 192–199, so (319, 199) is its last pixel, and this glyph
    // sets it.
    EXPECT_EQ(PixelAt(Active(), 319, 199), 10);
    Scr_Locate(1, 1, 0, 0, 0, 3);
    Scr_Print("Tempo \xB1\xB0", false);
    const RtString text = "Tempo \xB1\xB0";
    for (size_t i = 0; i < text.size(); ++i) {
        ExpectCell(Active(), 1, 1 + static_cast<int>(i), static_cast<uint8_t>(text[i]), 10, 0, 8);
    }
}

TEST_F(TextTest, PrintModesDrawOnlyTheirPixels) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Cls(0, 3, 3);
    // Foreground mode writes only the glyph's set pixels. Everywhere else the cell keeps the
    // colour 3 that Scr_Cls filled in.
    Active().printMode = kPrintForeground;
    Scr_Color(9, 0, 0, 1);
    Scr_DrawChar('A');
    ExpectCell(Active(), 1, 1, 'A', 9, 3, 16);
    // Background mode writes only the unset pixels. The set pixels keep the 9 from the first draw,
    // so the cell reads 9 on 5.
    Active().printMode = kPrintBackground;
    Scr_Color(9, 5, 0, 3);
    // Both draws land on cell (1, 1), so Scr_DrawChar does not move the cursor.
    Scr_DrawChar('A');
    ExpectCell(Active(), 1, 1, 'A', 9, 5, 16);
}

// With no Scr_SetMode call the screen is in text mode, where each cell is a character byte
// followed by an attribute byte.
TEST_F(TextTest, TextModeStoresCharacterAndAttribute) {
    // Foreground 20 is 16 + 4: the 16 gives bit 0x80 and the 4 goes in the low nibble. Background
    // 3 goes in the high nibble as 0x30, so the attribute is 0x80 | 0x30 | 4 = 0xB4.
    Scr_Color(20, 3, 0, 3);  // blinking red on cyan
    Scr_Print("\xC9", false);
    EXPECT_EQ(Active().store[0], 0xC9);
    EXPECT_EQ(Active().store[1], 0x80 | 0x30 | 4);
    // Mask 1 changes only the foreground, and 16 is 0x80 with colour 0. The second cell's
    // attribute at store[3] therefore becomes 0xB0.
    Scr_Color(16, 0, 0, 1);
    Scr_Print("x", false);
    EXPECT_EQ(Active().store[3], 0x80 | 0x30);  // the background stays
}

TEST_F(TextTest, FullRowLeavesANewLinePending) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Locate(5, 1, 0, 0, 0, 3);
    // Eighty characters from column 1 fill the row. The cursor stays on column 80 and the new line
    // is left owed instead of made at once.
    Scr_Print(RtString(80, 'x'), false);
    EXPECT_EQ(Active().cursorColumn, 80);
    EXPECT_EQ(Active().cursorRow, 5);
    EXPECT_EQ(Active().pendingNewline, 1);
    // The next printed byte first makes the owed new line, so 'y' lands at (6, 1) in the default
    // 15 on 0.
    Scr_Print("y", false);
    EXPECT_EQ(Active().cursorRow, 6);
    EXPECT_EQ(Active().cursorColumn, 2);
    ExpectCell(Active(), 6, 1, 'y', 15, 0, 16);

    Scr_Locate(10, 1, 0, 0, 0, 3);
    Scr_Print(RtString(80, 'x'), false);
    // An empty print that asks for a new line settles the owed one, moving one row down rather
    // than two.
    Scr_Print("", true);
    EXPECT_EQ(Active().cursorRow, 11);
    EXPECT_EQ(Active().cursorColumn, 1);
    EXPECT_EQ(Active().pendingNewline, 0);

    // A full row with a new line requested makes exactly one new line.
    Scr_Locate(12, 1, 0, 0, 0, 3);
    Scr_Print(RtString(80, 'x'), true);
    EXPECT_EQ(Active().cursorRow, 13);
    EXPECT_EQ(Active().cursorColumn, 1);
}

TEST_F(TextTest, LongTextWrapsToTheNextRow) {
    Scr_SetMode(7, 0, 0, 0, 1);
    // In 40 columns 'a' goes to column 39 and 'b' fills column 40. 'c' then makes the owed new
    // line and is drawn at (3, 1).
    Scr_Locate(2, 39, 0, 0, 0, 3);
    Scr_Print("abc", false);
    EXPECT_EQ(Active().cursorRow, 3);
    EXPECT_EQ(Active().cursorColumn, 2);
    ExpectCell(Active(), 2, 40, 'b', 15, 0, 8);
    ExpectCell(Active(), 3, 1, 'c', 15, 0, 8);
}

TEST_F(TextTest, FitCheck) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Locate(4, 75, 0, 0, 0, 3);
    // Ten characters from column 75 would need columns 75–84, which runs past 80, so the cursor
    // moves to the start of the next row.
    Scr_FitCheck("0123456789");
    EXPECT_EQ(Active().cursorRow, 5);
    EXPECT_EQ(Active().cursorColumn, 1);
    Scr_Locate(4, 71, 0, 0, 0, 3);
    // From column 71 they need exactly columns 71–80, which fit, so the cursor does not move.
    Scr_FitCheck("0123456789");
    EXPECT_EQ(Active().cursorRow, 4);
    EXPECT_EQ(Active().cursorColumn, 71);
    Scr_Locate(4, 1, 0, 0, 0, 3);
    // Text longer than a whole row leaves the cursor's row unchanged.
    Scr_FitCheck(RtString(200, 'x'));
    EXPECT_EQ(Active().cursorRow, 4);
}

TEST_F(TextTest, NewLineAtTheViewBottomScrollsOnlyTheView) {
    Scr_SetMode(12, 0, 0, 0, 1);
    ImagePage& page = Active();
    // Mark every text row with its own colour.
    for (int row = 1; row <= 30; ++row) {
        // Row r covers pixel rows (r − 1) × 16 through r × 16 − 1 and is painted r % 16, so row 16
        // gets 0 and row 30 gets 14.
        for (int y = (row - 1) * 16; y < row * 16; ++y) {
            for (int x = 0; x < 640; ++x)
                page.store[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>(row % 16);
        }
    }
    Scr_Color(15, 6, 0, 3);
    Scr_Locate(29, 10, 0, 0, 0, 3);
    // Row 29 is the lowest row that scrolls here. A new line on it keeps the cursor on row 29 and
    // moves it to column 1.
    Scr_NewLine();
    EXPECT_EQ(page.cursorRow, 29);
    EXPECT_EQ(page.cursorColumn, 1);
    for (int row = 1; row <= 28; ++row) {
        // After the scroll, row r shows what row r + 1 had. This is checked at the top-left and
        // bottom-right pixel of each band.
        EXPECT_EQ(PixelAt(page, 0, (row - 1) * 16), (row + 1) % 16) << row;
        EXPECT_EQ(PixelAt(page, 639, row * 16 - 1), (row + 1) % 16) << row;
    }
    // The freed row 29 is filled with the background colour 6 set above.
    for (int y = 28 * 16; y < 29 * 16; ++y) ASSERT_EQ(PixelAt(page, 320, y), 6) << y;
    // Row 30 is not scrolled and keeps its colour 14.
    for (int y = 29 * 16; y < 480; ++y) ASSERT_EQ(PixelAt(page, 320, y), 30 % 16) << y;

    // A new line made on the last row, outside the view, scrolls the view above it.
    Scr_Locate(30, 1, 0, 0, 0, 3);
    Scr_NewLine();
    EXPECT_EQ(page.cursorRow, 29);
    // After a second scroll, row 1 shows the colour first painted on row 3, which is 3. Row 30
    // still keeps its own colour.
    EXPECT_EQ(PixelAt(page, 0, 0), 3);
    EXPECT_EQ(PixelAt(page, 0, 29 * 16), 30 % 16);
}

TEST_F(TextTest, TextModeScrollsCellsWithTheCurrentAttribute) {
    Scr_SetTextView(2, 4, 3);
    Scr_Locate(2, 1, 0, 0, 0, 3);
    // "two" and "three" move the cursor to rows 3 and 4. "four" is printed on row 4, and its new
    // line scrolls the view of rows 2–4.
    Scr_Print("two", true);
    Scr_Print("three", true);
    Scr_Print("four", true);
    Scr_Color(2, 1, 0, 3);
    // "five" is printed on row 4 with attribute 0x12 (background 1 high, foreground 2 low). Its
    // new line scrolls again, so rows 2–4 now hold "four", "five" and an empty row.
    Scr_Print("five", true);
    const uint8_t* cells = Active().store;
    EXPECT_EQ(cells[0], ' ');  // row 1 lies outside the view
    // A text row is 80 cells of 2 bytes, so row r starts at byte (r − 1) × 160.
    EXPECT_EQ(cells[80 * 2 * 1], 'f');
    EXPECT_EQ(cells[80 * 2 * 1 + 2], 'o');
    // "four" keeps the attribute 0x07 it was printed with, because attributes move with their
    // characters.
    EXPECT_EQ(cells[80 * 2 * 1 + 1], 0x07);
    EXPECT_EQ(cells[80 * 2 * 2], 'f');
    EXPECT_EQ(cells[80 * 2 * 2 + 2], 'i');
    EXPECT_EQ(cells[80 * 2 * 2 + 1], 0x12);
    EXPECT_EQ(cells[80 * 2 * 3], ' ');
    // The row freed by the scroll is blanked with the current attribute 0x12 rather than the
    // default.
    EXPECT_EQ(cells[80 * 2 * 3 + 1], 0x12);
    EXPECT_EQ(Active().cursorRow, 4);
}

TEST_F(TextTest, LocateChecksRowsAndColumns) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Locate(30, 1, 0, 0, 0, 3);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(Active().cursorRow, 30);
    Scr_Locate(31, 1, 0, 0, 0, 3);
    // One past the last row or the last column raises error 5 and leaves the cursor where it was.
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_Locate(1, 81, 0, 0, 0, 3);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    EXPECT_EQ(Active().cursorRow, 30);
    EXPECT_EQ(Active().cursorColumn, 1);
    // With a view of rows 5 to 10, a row outside the view is refused, even when only the row is
    // given (mask 1).
    Scr_SetTextView(5, 10, 3);
    Scr_Locate(4, 1, 0, 0, 0, 1);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_Locate(11, 1, 0, 0, 0, 1);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    // Mask 4 gives only the third argument, the cursor visibility, and the value 2 is refused
    // there.
    Scr_Locate(0, 0, 2, 0, 0, 4);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    // Mask 28 gives visibility, start line and end line. An end line of 32 is refused, while 7 is
    // taken.
    Scr_Locate(0, 0, 1, 6, 32, 28);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_Locate(0, 0, 1, 6, 7, 28);
    EXPECT_EQ(Active().cursorVisible, 1);
    EXPECT_EQ(Active().cursorEndLine, 7);
}

TEST_F(TextTest, LocateWithoutCoordinatesMarksThePendingNewLine) {
    Scr_SetMode(7, 0, 0, 0, 1);
    Scr_Locate(3, 1, 0, 0, 0, 3);
    Scr_Print(RtString(40, '-'), false);
    EXPECT_EQ(Active().pendingNewline, 1);
    // A locate that gives only the visibility keeps the owed new line and marks it as 2; giving a
    // row clears it.
    Scr_Locate(0, 0, 1, 0, 0, 4);
    EXPECT_EQ(Active().pendingNewline, 2);
    Scr_Locate(4, 0, 0, 0, 0, 1);
    EXPECT_EQ(Active().pendingNewline, 0);
}

TEST_F(TextTest, UntouchedStartUpScreenGrowsTo80x50) {
    Scr_Color(14, 1, 0, 3);
    Scr_Print("kept", false);
    // Row 40 lies past the start-up screen's 25 rows. Instead of refusing it, the screen grows to
    // 50 rows in the 8-pixel font and keeps its cells and colours.
    Scr_Locate(40, 3, 0, 0, 0, 3);
    EXPECT_EQ(Err_Pending(), 0u);
    ImagePage& page = Active();
    EXPECT_EQ(page.height, 50);
    EXPECT_EQ(page.font, 8);
    EXPECT_EQ(page.cursorRow, 40);
    EXPECT_EQ(page.cursorColumn, 3);
    EXPECT_EQ(page.foreground, 14);
    EXPECT_EQ(page.store[0], 'k');
    // 0x1E is background 1 in the high nibble and foreground 14 in the low nibble.
    EXPECT_EQ(page.store[1], 0x1E);
    EXPECT_EQ(page.textViewBottom, 49);
    // The grown screen still refuses row 51.
    Scr_Locate(51, 1, 0, 0, 0, 1);
    EXPECT_EQ(Err_Pending(), 5u);
}

TEST_F(TextTest, ChosenTextScreenDoesNotGrow) {
    Scr_SetMode(12, 0, 0, 0, 1);
    // Choosing mode 0 explicitly stops the screen from growing, so row 40 is refused and the
    // screen stays 25 rows high.
    Scr_SetMode(0, 0, 0, 0, 1);
    Scr_Locate(40, 1, 0, 0, 0, 3);
    EXPECT_EQ(Err_Pending(), 5u);
    EXPECT_EQ(Active().height, 25);
}

TEST_F(TextTest, ControlBytes) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Locate(5, 3, 0, 0, 0, 3);
    // A tab moves to the next column of the form 8k + 1: from 3 to 9, and after "ab" from 11 to
    // 17.
    Scr_Print("\t", false);
    EXPECT_EQ(Active().cursorColumn, 9);
    Scr_Print("ab\t", false);
    EXPECT_EQ(Active().cursorColumn, 17);
    // Each \x1E moves up one row, so row 5 becomes 3. \x1F moves down one row and \x1D moves left
    // one column.
    Scr_Print("\x1E\x1E", false);
    EXPECT_EQ(Active().cursorRow, 3);
    Scr_Print("\x1F", false);
    EXPECT_EQ(Active().cursorRow, 4);
    Scr_Print("\x1D", false);
    EXPECT_EQ(Active().cursorColumn, 16);
    Scr_Locate(4, 1, 0, 0, 0, 3);
    // Moving left from column 1 goes to column 80 of the row above, and moving right from column
    // 80 goes back to column 1 below.
    Scr_Print("\x1D", false);
    EXPECT_EQ(Active().cursorRow, 3);
    EXPECT_EQ(Active().cursorColumn, 80);
    Scr_Print("\x1C", false);
    EXPECT_EQ(Active().cursorRow, 4);
    EXPECT_EQ(Active().cursorColumn, 1);
    Scr_Print("\x0B", false);
    EXPECT_EQ(Active().cursorRow, 1);
    // \r makes a new line, so "y" is printed at (2, 1) and the cursor ends on column 2.
    Scr_Print("x\ry", false);
    EXPECT_EQ(Active().cursorRow, 2);
    EXPECT_EQ(Active().cursorColumn, 2);
    Scr_Print("z\n", true);  // the line feed itself ends the line: one new line only
    EXPECT_EQ(Active().cursorRow, 3);
    // Byte 7 sounds the beep, which waits 250 ms once, and prints nothing.
    ManualClock clock;
    plat::VirtualMixer mixer;
    plat::Platform platform;
    platform.clock = &clock;
    platform.mixer = &mixer;
    plat::Plat_Install(platform);
    Snd_Reset();
    Scr_Locate(10, 10, 0, 0, 0, 3);
    Scr_Print("\x07", false);
    EXPECT_EQ(clock.ticks_ms(), 250u);
    EXPECT_TRUE(mixer.is_open());
    Snd_Reset();
    // The clock and mixer are locals of this test, so an empty platform is installed before they
    // go out of scope.
    plat::Plat_Install(plat::Platform{});
    EXPECT_EQ(Active().cursorColumn, 10);
    // Cell (10, 10) spans x 72–79 and y 144–159. Its middle pixel is still 0, so the beep drew
    // nothing.
    EXPECT_EQ(PixelAt(Active(), 72 + 3, 144 + 8), 0);
    // \x0C clears the page and sends the cursor to row 1.
    Scr_Print("\x0C", false);
    EXPECT_EQ(Active().cursorRow, 1);
    EXPECT_EQ(PixelAt(Active(), 8, 16), 0);
    // Tab at the end of the last column keeps the new line pending instead of looping.
    Scr_Locate(6, 80, 0, 0, 0, 3);
    Scr_Print("\t", false);
    EXPECT_EQ(Active().pendingNewline, 1);
}

TEST_F(TextTest, TabStrings) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Locate(1, 30, 0, 0, 0, 3);
    // The cursor is on column 30. A target behind it gives "\r" plus 19 spaces to reach column 20
    // on the next line, and a target ahead gives the 5 spaces from 30 to 35.
    EXPECT_EQ(Scr_Tab(20), "\r" + RtString(19, ' '));
    EXPECT_EQ(Scr_Tab(35), RtString(5, ' '));
    EXPECT_EQ(Scr_Tab(30), "");
    EXPECT_EQ(Scr_Tab(110), "");  // 110 mod 80 = 30, where the cursor is
    // Targets wrap modulo 80, so 100 acts as 20.
    EXPECT_EQ(Scr_Tab(100), "\r" + RtString(19, ' '));
    EXPECT_EQ(Scr_Tab(0), "\r");
    // 40000 yields an empty string, and error 7 is left pending.
    EXPECT_EQ(Scr_Tab(40000), "");
    EXPECT_EQ(Err_Pending(), 7u);
}

TEST_F(TextTest, TextViewArguments) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_SetTextView(30, 30, 3);
    EXPECT_EQ(Active().cursorRow, 30);
    // A one-row view scrolls only row 30, so the prompt stays on it.
    Scr_Print("", true);
    Scr_Print("Press any key to continue", false);
    EXPECT_EQ(Active().cursorRow, 30);
    // A top of 0, a top below the bottom, and a bottom past row 30 each raise error 5.
    Scr_SetTextView(0, 3, 3);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_SetTextView(5, 4, 3);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_SetTextView(5, 31, 3);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    // Mask 0 gives no bounds and restores the view to the whole screen, rows 1 to 30.
    Scr_SetTextView(0, 0, 0);
    EXPECT_EQ(Active().textViewTop, 1);
    EXPECT_EQ(Active().textViewBottom, 30);
    EXPECT_EQ(Scr_Rows(), 30);
}

TEST_F(TextTest, NothingHappensWhileAnErrorIsPending) {
    Scr_SetMode(12, 0, 0, 0, 1);
    // While error 5 is pending, print, locate and mode change all do nothing, so the cursor, mode
    // and pixels are unchanged.
    Err_Raise(5);
    Scr_Print("abc", true);
    Scr_Locate(10, 10, 0, 0, 0, 3);
    Scr_SetMode(7, 0, 0, 0, 1);
    EXPECT_EQ(Active().cursorRow, 1);
    EXPECT_EQ(Active().mode, 12);
    EXPECT_EQ(PixelAt(Active(), 3, 5), 0);
}

}  // namespace
