// Scr_PutBlock in every action and row layout, its fit, clip and mask rules, and the capture.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "graphics_fixture.h"

namespace {

// A four-plane block of a 4-bit screen from one colour per pixel, row by row.
std::vector<uint8_t> FourPlane(int w, int h, const std::vector<uint8_t>& colours) {
    // Each plane row holds one bit per pixel rounded up to whole bytes: width 10 gives r = 2, so
    // one row of all four planes takes 8 bytes.
    const int r = (w + 7) / 8;
    // Four header bytes, then h rows of four planes of r bytes each, all zeroed so only the set
    // bits need writing.
    std::vector<uint8_t> block(4 + static_cast<size_t>(4 * r * h), 0);
    // Width and height go in as two little-endian 16-bit words, low byte first.
    block[0] = static_cast<uint8_t>(w);
    block[1] = static_cast<uint8_t>(w >> 8);
    block[2] = static_cast<uint8_t>(h);
    block[3] = static_cast<uint8_t>(h >> 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t c = colours[static_cast<size_t>(y * w + x)];
            for (int p = 0; p < 4; ++p) {
                // Bit p of the colour goes into plane p, which starts p * r bytes into the row, as
                // bit 7 - x % 8 of byte x / 8, so the leftmost pixel is the high bit: colour 9
                // (1001) sets the pixel in planes 0 and 3 only.
                if ((c >> p) & 1)
                    block[4 + static_cast<size_t>(y * 4 * r + p * r + x / 8)] |= 0x80 >> (x % 8);
            }
        }
    }
    return block;
}

// One colour for every pixel, for tests that only look at which area gets lit.
std::vector<uint8_t> Solid(int w, int h, uint8_t colour) {
    return FourPlane(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), colour));
}

// Scr_PutBlock takes the mask before the flags; this helper puts the flags first so the plain puts
// can leave both at 0.
void Put(float x, float y, const std::vector<uint8_t>& block, int32_t action, int32_t given = 0,
         uint32_t mask = 0) {
    Scr_PutBlock(x, y, block.data(), block.size(), action, mask, given);
}

// 624 + 16 = 640, so the block's last column is 639; at 630 it would need columns up to 645, and
// the whole put is refused with 5 rather than drawn in part.
TEST_F(GraphicsTest, SixteenBySixteenFitsAtTheRightEdgeAndNotPastIt) {
    const std::vector<uint8_t> block = Solid(16, 16, 9);
    Put(624, 0, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(At(624, 0), 9u);
    EXPECT_EQ(At(639, 15), 9u);
    EXPECT_EQ(Lit().size(), 256u);
    Clear();
    Put(630, 0, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 5u);
    EXPECT_TRUE(Lit().empty());
}

// Each position pushes one side out by one pixel: x -1 and y -1 start before the image, y 465
// needs rows up to 480, and x 625 needs columns up to 640; Err_Reset lets each raise be checked on
// its own.
TEST_F(GraphicsTest, BlocksOffAnyEdgeRaiseFiveAndDrawNothing) {
    const std::vector<uint8_t> block = Solid(16, 16, 9);
    for (auto [x, y] :
         {std::pair{-1, 0}, std::pair{0, -1}, std::pair{0, 465}, std::pair{625, 464}}) {
        Put(static_cast<float>(x), static_cast<float>(y), block, kPutOverwrite);
        EXPECT_EQ(Err_Pending(), 5u) << x << "," << y;
        Err_Reset();
    }
    // 464 + 15 = 479 is the last row, so this fits.
    Put(0, 464, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(Lit().size(), 256u);
}

// With kBlockClip at (630, -4), rows -4 to -1 and columns 640 to 645 are dropped, which leaves 10
// columns by 12 rows starting at row 0.
TEST_F(GraphicsTest, ClipRequestDrawsWhatLiesOnTheImage) {
    const std::vector<uint8_t> block = Solid(16, 16, 9);
    Put(630, -4, block, kPutOverwrite, kBlockClip);
    EXPECT_EQ(Err_Pending(), 0u);
    Points expected;
    for (int y = 0; y < 12; ++y) {
        for (int x = 630; x < 640; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(Lit(), expected);
}

// Over a 4 x 4 background of 12, overwrite also writes the block's zeros, so only index 5, at
// (201, 101), stays lit.
TEST_F(GraphicsTest, OverwriteReplacesColourZeroToo) {
    for (int y = 100; y < 104; ++y) {
        for (int x = 200; x < 204; ++x) Set(x, y, 12);
    }
    std::vector<uint8_t> colours(16, 0);
    colours[5] = 3;
    Put(200, 100, FourPlane(4, 4, colours), kPutOverwrite);
    EXPECT_EQ(Lit(), (Points{{201, 101}}));
    EXPECT_EQ(At(201, 101), 3u);
}

// One 1 x 1 block of colour 0110 goes over a background of 1100: AND gives 0100, OR gives 1110,
// both exclusive-or actions give 1010, and inverted writes the block's colour complemented within
// four bits, 1001.
TEST_F(GraphicsTest, EveryAction) {
    const std::vector<uint8_t> block = FourPlane(1, 1, {0b0110});
    const struct {
        int32_t action;
        uint32_t expected;
    } cases[] = {
        {kPutExclusiveOrPlain, 0b1100 ^ 0b0110},
        {kPutOverwrite, 0b0110},
        {kPutInverted, 0b1001},
        {kPutAnd, 0b0100},
        {kPutOr, 0b1110},
        {kPutExclusiveOr, 0b1010},
    };
    for (const auto& c : cases) {
        // The background is reset before each action so that the results don't chain.
        Set(50, 50, 0b1100);
        Put(50, 50, block, c.action);
        EXPECT_EQ(At(50, 50), c.expected) << "action " << c.action;
    }
    // Action values 6 and -1 are refused with 5.
    Put(50, 50, block, 6);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Put(50, 50, block, -1);
    EXPECT_EQ(Err_Pending(), 5u);
}

// Applying the same exclusive-or twice cancels out, so only the background's pixel at (3, 3) stays
// lit.
TEST_F(GraphicsTest, ExclusiveOrTwiceRestores) {
    std::vector<uint8_t> colours(64);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i % 16);
    const std::vector<uint8_t> block = FourPlane(8, 8, colours);
    Set(3, 3, 7);
    Put(0, 0, block, kPutExclusiveOr);
    // Pixel 27 of the block has colour 27 % 16 = 11, and 7 ^ 11 = 12.
    EXPECT_EQ(At(3, 3), 7u ^ colours[3 * 8 + 3]);
    Put(0, 0, block, kPutExclusiveOr);
    EXPECT_EQ(Lit(), (Points{{3, 3}}));
}

// Mask 0x21 compares as colour 1: pixels 0 and 2 match and keep the background 8, while pixel 3's
// colour 0 is not the mask and is written.
TEST_F(GraphicsTest, MaskColourSkipsItsPixels) {
    for (int x = 0; x < 4; ++x) Set(x, 0, 8);
    Put(0, 0, FourPlane(4, 1, {1, 5, 1, 0}), kPutOverwrite, kBlockMask, 0x21);  // low 4 bits: 1
    EXPECT_EQ(At(0, 0), 8u);
    EXPECT_EQ(At(1, 0), 5u);
    EXPECT_EQ(At(2, 0), 8u);
    EXPECT_EQ(At(3, 0), 0u);
}

// Width 10 spills two pixels into each plane's second byte; its low six bits are padding and must
// not draw columns 10 to 15.
TEST_F(GraphicsTest, FourBitBlockOfWidthTenIgnoresTheSpareBits) {
    std::vector<uint8_t> colours(20);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i * 7) % 16);
    std::vector<uint8_t> block = FourPlane(10, 2, colours);
    ASSERT_EQ(block.size(), 4u + 2 * 8);  // 2 bytes per plane, 8 per row
    // Fill bits 5-0 of every plane's second byte.
    for (int row = 0; row < 2; ++row) {
        // Offset row * 8 + plane * 2 + 1 is the second byte of that plane within the row.
        for (int plane = 0; plane < 4; ++plane)
            block[4 + static_cast<size_t>(row * 8 + plane * 2 + 1)] |= 0x3F;
    }
    Put(100, 200, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 0u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(100 + x, 200 + y), colours[static_cast<size_t>(y * 10 + x)]);
        for (int x = 10; x < 16; ++x) EXPECT_EQ(At(100 + x, 200 + y), 0u);
    }
}

// Solid(10, 3, 4) is 4 + 3 * 4 * 2 = 28 bytes; one byte short is refused, and 3 bytes can't even
// hold the size words.
TEST_F(GraphicsTest, BlockShorterThanItsSizeWordsRaisesFive) {
    std::vector<uint8_t> block = Solid(10, 3, 4);
    Scr_PutBlock(0, 0, block.data(), block.size() - 1, kPutOverwrite, 0, 0);
    EXPECT_EQ(Err_Pending(), 5u);
    EXPECT_TRUE(Lit().empty());
    Err_Reset();
    Scr_PutBlock(0, 0, block.data(), 3, kPutOverwrite, 0, 0);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    // Width and height 0 draw nothing and need nothing but the size words.
    const uint8_t empty[4] = {0, 0, 0, 0};
    Scr_PutBlock(10, 10, empty, sizeof empty, kPutOverwrite, 0, 0);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_TRUE(Lit().empty());
}

// With kBlockRelative the position adds to the last point: (20, 30) + (5, 6) puts the pixel at
// (25, 36), which then becomes the last point.
TEST_F(GraphicsTest, RelativePositionMovesTheLastPoint) {
    Page().lastPointX = 20;
    Page().lastPointY = 30;
    Put(5, 6, Solid(1, 1, 2), kPutOverwrite, kBlockRelative);
    EXPECT_EQ(Lit(), (Points{{25, 36}}));
    EXPECT_EQ(Page().lastPointX, 25.0f);
    EXPECT_EQ(Page().lastPointY, 36.0f);
}

// View state 1 adds the origin after rounding ties to even: 2.5 gives 2 and 3.5 gives 4, so (2, 4)
// + (10, 20) = (12, 24).
TEST_F(GraphicsTest, BlockPositionIsMappedLikeAnyPoint) {
    Page().viewState = 1;
    Page().viewOriginX = 10;
    Page().viewOriginY = 20;
    Put(2.5f, 3.5f, Solid(1, 1, 2), kPutOverwrite);
    EXPECT_EQ(Lit(), (Points{{12, 24}}));
}

// The view covers only 100 to 110, yet all four pixels of the block at (0, 0) are drawn.
TEST_F(GraphicsTest, BlocksAreNotClippedToTheGraphicsView) {
    SetView(100, 100, 110, 110);
    Put(0, 0, Solid(2, 2, 1), kPutOverwrite);
    EXPECT_EQ(Lit().size(), 4u);
}

// A pending error is kept as it is and the put draws nothing; after Scr_SetMode(0, ...) the put
// raises 5.
TEST_F(GraphicsTest, TextImagesAndPendingErrorsDrawNothing) {
    const std::vector<uint8_t> block = Solid(2, 2, 1);
    Err_Raise(54);
    Put(0, 0, block, kPutOverwrite);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(Err_Pending(), 54u);
    Err_Reset();
    Scr_SetMode(0, 0, 0, 0, 1);
    Put(0, 0, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 5u);
}

// Row 0 lights pixels 0 and 2 from its first byte and pixel 9 from bit 6 of its second; bits 5-0
// of that byte are padding. Row 1 lights pixel 7, then pixels 8 and 9.
TEST_F(GraphicsTest, OneBitRows) {
    Scr_SetMode(11, 0, 0, 0, 1);
    // Width 10: 2 bytes per row, leftmost pixel in bit 7.
    const std::vector<uint8_t> block = {10,         0,          2,          0,
                                        0b10100000, 0b01111111, 0b00000001, 0b11000000};
    Put(3, 4, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(Lit(), (Points{{3, 4}, {5, 4}, {12, 4}, {10, 5}, {11, 5}, {12, 5}}));
}

// Bytes 00011011 and 10000000 read in pairs from bit 7 give pixels 0, 1, 2, 3 and 2; a width word
// of 9 is not a whole number of 2-bit pixels, so it is refused.
TEST_F(GraphicsTest, TwoBitRowsHaveAnEvenWidthWord) {
    Scr_SetMode(1, 0, 0, 0, 1);
    // 5 pixels: width word 10, 2 bytes per row, leftmost pixel in bits 7-6.
    const std::vector<uint8_t> block = {10, 0, 1, 0, 0b00011011, 0b10000000};
    Put(0, 0, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(1, 0), 1u);
    EXPECT_EQ(At(2, 0), 2u);
    EXPECT_EQ(At(3, 0), 3u);
    EXPECT_EQ(At(4, 0), 2u);
    EXPECT_EQ(At(5, 0), 0u);
    const std::vector<uint8_t> odd = {9, 0, 1, 0, 0, 0};
    Put(0, 0, odd, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 5u);
}

// Width word 24 means 3 one-byte pixels per row; clipped at (318, 198), only the first two columns
// are drawn, and the put at (0, 0) shows the third column, 17 and 255. Width 12 is refused.
TEST_F(GraphicsTest, EightBitRowsHaveAWidthWordOfEightPerPixel) {
    Scr_SetMode(13, 0, 0, 0, 1);
    const std::vector<uint8_t> block = {24, 0, 2, 0, 200, 0, 17, 1, 2, 255};
    Put(318, 198, block, kPutOverwrite, kBlockClip);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(At(318, 198), 200u);
    EXPECT_EQ(At(319, 198), 0u);
    EXPECT_EQ(At(318, 199), 1u);
    EXPECT_EQ(At(319, 199), 2u);
    Put(0, 0, block, kPutOr);
    EXPECT_EQ(At(2, 0), 17u);
    EXPECT_EQ(At(2, 1), 255u);
    const std::vector<uint8_t> bad = {12, 0, 1, 0, 1, 2};
    Put(0, 0, bad, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 5u);
}

// Here the width word counts pixels, 2, and each pixel is four little-endian bytes: 44 33 22 11
// read back as 0x11223344. An 8-wide image has no column 8, so the put at (7, 3) is refused.
TEST_F(GraphicsTest, ThirtyTwoBitRows) {
    const int32_t image = Scr_NewImage(8, 4, kMode32Bit);
    ASSERT_NE(image, 0);
    Scr_SetMode(-image, 0, 0, 0, 1);
    ASSERT_EQ(Err_Pending(), 0u);
    ASSERT_EQ(Page().bitsPerPixel, 32);
    const std::vector<uint8_t> block = {2, 0, 1, 0, 0x44, 0x33, 0x22, 0x11, 0x01, 0x00, 0x00, 0xFF};
    Put(6, 3, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(At(6, 3), 0x11223344u);
    EXPECT_EQ(At(7, 3), 0xFF000001u);
    Put(6, 3, block, kPutInverted);
    EXPECT_EQ(At(6, 3), ~0x11223344u);
    Put(7, 3, block, kPutOverwrite);
    EXPECT_EQ(Err_Pending(), 5u);
}

// Random pixels captured, cleared and put back come out the same, in every layout.
void ExpectCaptureRoundTrips(int left, int top, int right, int bottom) {
    // The fixed seed gives the same pixels on every run; the colour mask keeps every value a
    // colour that the page can hold.
    std::mt19937 random(12345);
    const uint32_t mask = Page().colourMask;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) Set(x, y, static_cast<uint32_t>(random()) & mask);
    }
    std::vector<uint32_t> before;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) before.push_back(At(x, y));
    }
    // The corners are passed bottom-right first; other tests pass them top-left first, so either
    // order is accepted.
    const std::vector<uint8_t> block =
        Scr_CaptureBlock(static_cast<float>(right), static_cast<float>(bottom),
                         static_cast<float>(left), static_cast<float>(top));
    ASSERT_EQ(Err_Pending(), 0u);
    ASSERT_EQ(block.size(), Scr_BlockBytes(Page(), right - left + 1, bottom - top + 1));
    Clear();
    Put(static_cast<float>(left), static_cast<float>(top), block, kPutOverwrite);
    ASSERT_EQ(Err_Pending(), 0u);
    std::vector<uint32_t> after;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) after.push_back(At(x, y));
    }
    EXPECT_EQ(after, before);
    // The count of lit pixels equals the non-zero pixels of the rectangle, so the put drew nothing
    // outside it.
    EXPECT_EQ(Lit().size(), static_cast<size_t>(std::count_if(before.begin(), before.end(),
                                                              [](uint32_t c) { return c != 0; })));
}

TEST_F(GraphicsTest, CaptureRoundTripsOnAFourBitScreen) {
    // 23 pixels take 3 bytes per plane row, with one spare bit in each.
    ExpectCaptureRoundTrips(5, 7, 27, 19);  // 23 pixels wide: spare bits in every plane
    Clear();
    ExpectCaptureRoundTrips(600, 440, 639, 479);
}

TEST_F(GraphicsTest, CaptureRoundTripsInEveryLayout) {
    // The same rectangle in each listed mode, then a 32-bit image selected by passing its negated
    // number.
    for (int32_t mode : {2, 1, 13, 7}) {
        SCOPED_TRACE(mode);
        Scr_SetMode(mode, 0, 0, 0, 1);
        ExpectCaptureRoundTrips(3, 2, 21, 9);
    }
    const int32_t image = Scr_NewImage(16, 16, kMode32Bit);
    Scr_SetMode(-image, 0, 0, 0, 1);
    ExpectCaptureRoundTrips(1, 1, 14, 15);
}

// A capture of what was just put returns the same bytes, spare bits zeroed. Five 2-bit pixels give
// width word 10 and one 2-byte row; five 8-bit pixels by two rows give width word 40 and 10 bytes.
TEST_F(GraphicsTest, CaptureWritesTheSameLayoutThePutReads) {
    std::vector<uint8_t> colours(20);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i * 5 + 3) % 16);
    const std::vector<uint8_t> block = FourPlane(10, 2, colours);
    Put(40, 50, block, kPutOverwrite);
    EXPECT_EQ(Scr_CaptureBlock(40, 50, 49, 51), block);
    // Width words of the 2-bit and 8-bit layouts.
    Scr_SetMode(1, 0, 0, 0, 1);
    std::vector<uint8_t> two_bit = Scr_CaptureBlock(0, 0, 4, 0);
    ASSERT_GE(two_bit.size(), 4u);
    EXPECT_EQ(two_bit[0], 10);
    EXPECT_EQ(two_bit.size(), 4u + 2);
    Scr_SetMode(13, 0, 0, 0, 1);
    std::vector<uint8_t> eight_bit = Scr_CaptureBlock(0, 0, 4, 1);
    ASSERT_GE(eight_bit.size(), 4u);
    EXPECT_EQ(eight_bit[0], 40);
    EXPECT_EQ(eight_bit[2], 2);
    EXPECT_EQ(eight_bit.size(), 4u + 10);
}

// Column 640 lies off the page, so the capture returns nothing and raises 5; Scr_GetBlock checks
// the caller's buffer length before writing.
TEST_F(GraphicsTest, CaptureRefusesRectanglesOffTheImageAndSmallBlocks) {
    EXPECT_TRUE(Scr_CaptureBlock(630, 0, 640, 5).empty());
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    uint8_t small[10] = {};
    Scr_GetBlock(0, 0, 7, 1, small, sizeof small);  // needs 4 + 2 x 4 = 12
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    uint8_t enough[12] = {};
    Scr_GetBlock(0, 0, 7, 1, enough, sizeof enough);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(enough[0], 8);
    EXPECT_EQ(enough[2], 2);
}

}  // namespace

namespace {

// The presenter reads the visual page on its own thread while the program draws into it; every
// write of the drawing operations must be one it can race with safely.
TEST_F(GraphicsTest, DrawingWhileAnotherThreadReadsThePage) {
    const ImagePage& page = Page();
    std::atomic<bool> done{false};
    // Loads go through Pix_Load while the drawing writes run; the sum only gives the loop a use.
    std::thread reader([&page, &done] {
        uint32_t sum = 0;
        while (!done.load()) {
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 64; ++x)
                    sum += Pix_Load(page.store + static_cast<size_t>(y) * page.width + x);
            }
        }
        EXPECT_GE(sum, 0u);
    });
    const std::vector<uint8_t> block = Solid(16, 16, 5);
    // Each pass runs every drawing writer over the area the reader scans: puts, lines, a filled
    // box, pixels, fills and a capture.
    for (int i = 0; i < 200; ++i) {
        Put(static_cast<float>(i % 48), 0, block, i % 2 == 0 ? kPutOverwrite : kPutExclusiveOr);
        Scr_Line(0, 0, 63, 31, static_cast<uint32_t>(i), kShapeLine, 0,
                 kLineFirstGiven | kLineColourGiven);
        Scr_Line(0, 16, 63, 31, 2, kShapeFilledBox, 0, kLineFirstGiven | kLineColourGiven);
        Scr_PlotPixel(i % 64, 20, 7);
        Scr_FillBox(0, 0, 3, 3, 1);
        (void)Scr_CaptureBlock(0, 0, 63, 31);
    }
    // The reader is stopped and joined before the test ends, so it never reads a page that
    // TearDown has reset.
    done = true;
    reader.join();
    EXPECT_EQ(Err_Pending(), 0u);
}

}  // namespace
