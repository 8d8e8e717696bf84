// The replay driver reads every glyph back from the pixels, in several colour pairs.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cp437.h"
#include "font_data.h"
#include "image_page.h"
#include "platform.h"
#include "screen.h"

namespace {

// One colour index for the glyph's lit pixels and one for the rest, drawn together; each pair gets
// a band of rows of its own in CheckEveryGlyph.
struct ColourPair {
    int foreground;
    int background;
};

// The code whose glyph is the inverse of `code`'s, or -1.
int InverseOf(const uint8_t* font, int glyph_bytes, int code) {
    // Scans codes from 0 upward and returns the first whose glyph bytes all differ from `code`'s
    // at the same offsets; the inner loop stops at the first equal byte, and a code never matches
    // itself unless its glyph has no bytes.
    for (int other = 0; other < 256; ++other) {
        bool inverse = true;
        for (int i = 0; i < glyph_bytes && inverse; ++i) {
            inverse = font[code * glyph_bytes + i] != font[other * glyph_bytes + i];
        }
        if (inverse) return other;
    }
    return -1;
}

// True when every byte of the glyph equals `value`, so the cell shows a single colour and its code
// cannot be told from its pixels.
bool Blank(const uint8_t* font, int glyph_bytes, int code, uint8_t value) {
    for (int i = 0; i < glyph_bytes; ++i) {
        if (font[code * glyph_bytes + i] != value) return false;
    }
    return true;
}

// Draws all 256 glyphs in each pair, `per_row` to a row, and checks what is read back.
void CheckEveryGlyph(int mode, int per_row, const std::vector<ColourPair>& pairs,
                     const uint8_t* font, int glyph_bytes) {
    Scr_SetMode(mode, 0, 0, 0, 1);
    // Mode 12 with 64 to a row gives 4 rows a pair, so its four pairs fill rows 1 to 16; mode 7
    // with 32 gives 8 rows, so three pairs fill rows 1 to 24.
    const int rows_per_pair = 256 / per_row;
    for (size_t p = 0; p < pairs.size(); ++p) {
        Scr_Color(pairs[p].foreground, pairs[p].background, 0, 3);
        for (int code = 0; code < 256; ++code) {
            // Locate is 1-based: code 70 in pair 1 of mode 12 goes to row 1+4+1 = 6, column 1+6 =
            // 7.
            Scr_Locate(1 + static_cast<int>(p) * rows_per_pair + code / per_row, 1 + code % per_row,
                       0, 0, 0, 3);
            Scr_DrawChar(static_cast<uint8_t>(code));
        }
    }
    ScreenSnapshot shot;
    ASSERT_TRUE(Snapshot_Take(shot));
    const auto cells = Snapshot_Recognise(shot);
    int exact = 0;
    for (size_t p = 0; p < pairs.size(); ++p) {
        const int fg = pairs[p].foreground;
        const int bg = pairs[p].background;
        for (int code = 0; code < 256; ++code) {
            // Recognised rows and cells are 0-based, so that same code 70 is read from
            // cells[5][6].
            const auto& cell = cells.at(p * rows_per_pair + code / per_row).at(code % per_row);
            SCOPED_TRACE("mode " + std::to_string(mode) + " code " + std::to_string(code) +
                         " colours " + std::to_string(fg) + "/" + std::to_string(bg));
            ASSERT_TRUE(cell.glyph);
            // A single-colour cell is expected back as a space when its colour is 0 and as 0xDB
            // otherwise, both colours set to the one shown: a blank glyph in pair 15/0 gives a
            // space, a full one gives 0xDB in colour 15.
            if (Blank(font, glyph_bytes, code, 0x00) || Blank(font, glyph_bytes, code, 0xFF)) {
                const int colour = Blank(font, glyph_bytes, code, 0x00) ? bg : fg;
                EXPECT_EQ(cell.foreground, colour);
                EXPECT_EQ(cell.background, colour);
                EXPECT_EQ(cell.code, colour == 0 ? ' ' : 0xDB);
                continue;
            }
            if (cell.code == code) {
                EXPECT_EQ(cell.foreground, fg);
                EXPECT_EQ(cell.background, bg);
                ++exact;
            } else {
                // Only a glyph whose inverse is another glyph may be read as that one, with the
                // colours the other way round.
                EXPECT_EQ(cell.code, InverseOf(font, glyph_bytes, code));
                EXPECT_EQ(cell.foreground, bg);
                EXPECT_EQ(cell.background, fg);
            }
        }
    }
    // At least 240 of the 256 codes of every pair must come back exactly, 960 for the four pairs
    // of mode 12.
    EXPECT_GE(exact, static_cast<int>(pairs.size()) * 240);
}

// Each test installs a platform with its own scaled clock and starts the screen, so every test
// begins from a fresh screen.
class Recognition : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::Platform platform;
        platform.clock = &clock_;
        plat::Plat_Install(platform);
        Scr_Startup();
    }
    plat::ScaledClock clock_{100, 0};
};

TEST_F(Recognition, EveryGlyphInModeTwelve) {
    // The last argument is the stride of one glyph in its font table: 128 here for the 8×16 font,
    // 64 for the 8×8 one in mode 7.
    CheckEveryGlyph(12, 64, {{15, 0}, {14, 1}, {2, 7}, {0, 12}}, kFont8x16, 128);
}

TEST_F(Recognition, EveryGlyphInModeSeven) {
    // Mode 7 draws every background in colour 0 (its palette entry carries the colour).
    CheckEveryGlyph(7, 32, {{15, 0}, {10, 0}, {4, 0}}, kFont8x8, 64);
}

TEST_F(Recognition, TextRowsAreUtf8AndABoxIsAddedBelow) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Color(14, 0, 0, 1);
    Scr_Locate(3, 5, 0, 0, 0, 3);
    Scr_Print(Cp437_FromUtf8("Città è già ╔═╗ 1°"), false);
    ScreenSnapshot shot;
    ASSERT_TRUE(Snapshot_Take(shot));
    const auto rows = Snapshot_TextRows(shot);
    ASSERT_EQ(rows.size(), 30u);
    // Locate(3, 5) is 1-based, so the text sits in rows[2] after four spaces; strlen counts UTF-8
    // bytes, which matches the row's own UTF-8 encoding.
    EXPECT_EQ(rows[2].substr(0, 4 + std::strlen("Città è già ╔═╗ 1°")), "    Città è già ╔═╗ 1°");
    EXPECT_EQ(Snapshot_Recognise(shot)[2][4].foreground, 14);
    EXPECT_EQ(Cp437_FromUtf8("→←◄"), "\x1A\x1B\x11");
    EXPECT_EQ(Cp437_ToUtf8("\xC9\xCD\xBB"), "╔═╗");
}

}  // namespace
