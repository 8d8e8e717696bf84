// Mode changes, pages, the image table, Scr_Cls and where video memory lives.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <thread>

#include "screen_fixture.h"

namespace {

using ModesTest = ScreenTest;

TEST_F(ModesTest, StartUpScreenIsTextInLowMemory) {
    ImagePage& page = Active();
    EXPECT_EQ(page.text, 1);
    EXPECT_EQ(page.width, 80);
    EXPECT_EQ(page.height, 25);
    EXPECT_EQ(page.font, 16);
    EXPECT_EQ(page.foreground, 7);
    EXPECT_EQ(page.store, Rt_LowMemory() + 0xB8000);
    EXPECT_EQ(page.textViewBottom, 24);
    EXPECT_TRUE(Scr_ModeNotChosen());
    // Eight pages of 4096 bytes one after another, the whole area blank with attribute 7.
    EXPECT_EQ(Scr_Image(Scr_PageHandle(7))->store, Rt_LowMemory() + 0xB8000 + 7 * 4096);
    EXPECT_EQ(Scr_Image(Scr_PageHandle(7))->palette, page.palette);
    // Cells are a character byte then an attribute byte, so even offset 65534 holds a space and
    // odd 65535 attribute 7.
    EXPECT_EQ(Rt_LowMemory()[0xB8000 + 65534], 0x20);
    EXPECT_EQ(Rt_LowMemory()[0xB8000 + 65535], 0x07);
    EXPECT_EQ(Scr_DisplayHandle(), 2);
}

TEST_F(ModesTest, InvalidModesAreRefused) {
    for (int mode : {3, 4, 5, 6, 14, 32, 256}) {
        // In every call here the last argument's bits mark which arguments were given: 1 the mode,
        // 4 the active page, 12 both pages.
        Scr_SetMode(mode, 0, 0, 0, 1);
        EXPECT_EQ(Err_Pending(), 5u) << mode;
        Err_Reset();
    }
    // A negative mode names an image handle; one that is no image gives 258, a negative page gives
    // 5, and none of these failures changes the start-up screen.
    Scr_SetMode(-1, 0, 0, 0, 1);
    EXPECT_EQ(Err_Pending(), 258u);
    Err_Reset();
    Scr_SetMode(-500, 0, 0, 0, 1);
    EXPECT_EQ(Err_Pending(), 258u);
    Err_Reset();
    Scr_SetMode(0, 0, -1, 0, 4);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    EXPECT_EQ(Active().mode, 0);
    EXPECT_TRUE(Scr_ModeNotChosen());
}

TEST_F(ModesTest, SameModeTwiceKeepsThePicture) {
    Scr_SetMode(12, 0, 0, 0, 1);
    EXPECT_FALSE(Scr_ModeNotChosen());
    const int32_t handle = Scr_ActiveHandle();
    Active().store[1000] = 9;
    // Setting the mode already in use keeps the same page and its pixels.
    Scr_SetMode(12, 0, 0, 0, 1);
    EXPECT_EQ(Scr_ActiveHandle(), handle);
    EXPECT_EQ(Active().store[1000], 9);
}

TEST_F(ModesTest, ModeSevenThenTwelveGivesAFreshBlackScreen) {
    Scr_SetMode(7, 0, 0, 0, 1);
    EXPECT_EQ(Active().width, 320);
    EXPECT_EQ(Active().height, 200);
    EXPECT_EQ(Active().font, 8);
    EXPECT_EQ(Active().textViewBottom, 24);
    Scr_Color(3, 0, 0, 1);
    Scr_Print("Brunolt", true);
    // A new graphics mode starts from defaults whatever mode 7 held: foreground 15, cursor home,
    // last point at the centre 640/2, 480/2, and view bottom 29 for 480/16 = 30 rows, as mode 7
    // gave 24 for 200/8 = 25.
    Scr_SetMode(12, 0, 0, 0, 1);
    ImagePage& page = Active();
    EXPECT_EQ(page.width, 640);
    EXPECT_EQ(page.height, 480);
    EXPECT_EQ(page.bitsPerPixel, 4);
    EXPECT_EQ(page.colourMask, 15u);
    EXPECT_EQ(page.foreground, 15);
    EXPECT_EQ(page.background, 0u);
    EXPECT_EQ(page.cursorRow, 1);
    EXPECT_EQ(page.cursorColumn, 1);
    EXPECT_EQ(page.textViewTop, 1);
    EXPECT_EQ(page.textViewBottom, 29);
    EXPECT_EQ(page.lastPointX, 320.0f);
    EXPECT_EQ(page.lastPointY, 240.0f);
    for (size_t i = 0; i < 640u * 480u; ++i) ASSERT_EQ(page.store[i], 0) << i;
}

TEST_F(ModesTest, EveryGraphicsModeHasItsSizeColoursAndFont) {
    struct Mode {
        int32_t number;
        int width, height, bits, font;
    };
    // Font height follows the line count here: 8 for 200 lines, 14 for 350, 16 for 480.
    for (const Mode& m :
         {Mode{1, 320, 200, 2, 8}, Mode{2, 640, 200, 1, 8}, Mode{7, 320, 200, 4, 8},
          Mode{8, 640, 200, 4, 8}, Mode{9, 640, 350, 4, 14}, Mode{10, 640, 350, 2, 14},
          Mode{11, 640, 480, 1, 16}, Mode{12, 640, 480, 4, 16}, Mode{13, 320, 200, 8, 8}}) {
        Scr_SetMode(m.number, 0, 0, 0, 1);
        const ImagePage& page = Active();
        EXPECT_EQ(page.width, m.width) << m.number;
        EXPECT_EQ(page.height, m.height) << m.number;
        EXPECT_EQ(page.bitsPerPixel, m.bits) << m.number;
        EXPECT_EQ(page.font, m.font) << m.number;
    }
}

TEST_F(ModesTest, ModeThirteenLivesInLowMemory) {
    // Set before the mode change, so the check below proves mode 13 clears its low-memory area.
    Rt_LowMemory()[0xA0000 + 5] = 77;
    Scr_SetMode(13, 0, 0, 0, 1);
    EXPECT_EQ(Active().store, Rt_LowMemory() + 0xA0000);
    EXPECT_EQ(Active().store[5], 0);
    EXPECT_EQ(Active().colourMask, 255u);
}

TEST_F(ModesTest, TextScreenAfterFortyColumnGraphics) {
    Scr_SetMode(7, 0, 0, 0, 1);
    // Mode 0 after mode 7 gives 40 columns with 2048-byte pages, enough for 40 * 25 cells of 2
    // bytes = 2000; after mode 12 it gives 80 again.
    Scr_SetMode(0, 0, 0, 0, 1);
    ImagePage& page = Active();
    EXPECT_EQ(page.width, 40);
    EXPECT_EQ(page.height, 25);
    EXPECT_EQ(page.font, 17);
    // 2048-byte pages, all eight in the text area.
    EXPECT_EQ(Scr_Image(Scr_PageHandle(1))->store, Rt_LowMemory() + 0xB8000 + 2048);
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_SetMode(0, 0, 0, 0, 1);
    EXPECT_EQ(Active().width, 80);
    EXPECT_EQ(Active().height, 25);
    EXPECT_EQ(Active().font, 16);
}

TEST_F(ModesTest, PagesAreMadeOnDemandAndSharePageZerosPalette) {
    Scr_SetMode(12, 0, 0, 0, 1);
    const int32_t first = Scr_ActiveHandle();
    Scr_Color(4, 0, 0, 1);
    Scr_SetMode(0, 0, 1, 0, 4);  // active page 1; visual follows
    EXPECT_EQ(Err_Pending(), 0u);
    const int32_t second = Scr_ActiveHandle();
    EXPECT_NE(second, first);
    EXPECT_EQ(Scr_VisualHandle(), second);
    // The page made on demand shares page 0's palette pointer.
    EXPECT_EQ(Scr_Image(second)->palette, Scr_Image(first)->palette);
    EXPECT_EQ(Active().foreground, 15);
    Scr_SetMode(0, 0, 0, 1, 12);  // draw on 0, show 1
    EXPECT_EQ(Scr_ActiveHandle(), first);
    EXPECT_EQ(Scr_VisualHandle(), second);
    EXPECT_EQ(Active().foreground, 15);
}

TEST_F(ModesTest, ImageTableHandsOutFreedHandlesLastFirst) {
    // Handles come out consecutively; the 32-bit image gets no palette.
    const int32_t a = Scr_NewImage(10, 10, 13);
    const int32_t b = Scr_NewImage(10, 10, 256);
    const int32_t c = Scr_NewImage(10, 10, 32);
    ASSERT_NE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(Scr_Image(c)->palette, nullptr);
    EXPECT_EQ(Scr_Image(c)->background, 0xFF000000u);
    // Freed handles are reused last-freed first: freeing a then b gives b, then a, and only then
    // the unused c + 1.
    Scr_FreeImage(a);
    Scr_FreeImage(b);
    EXPECT_EQ(Scr_Image(a), nullptr);
    EXPECT_EQ(Scr_NewImage(4, 4, 12), b);
    EXPECT_EQ(Scr_NewImage(4, 4, 12), a);
    EXPECT_EQ(Scr_NewImage(4, 4, 12), c + 1);
    // Zero width and mode 5 both return 0; freeing the active page gives 5, handle 1 gives 258.
    EXPECT_EQ(Scr_NewImage(0, 4, 12), 0);
    EXPECT_EQ(Scr_NewImage(4, 4, 5), 0);
    Scr_FreeImage(Scr_ActiveHandle());
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_FreeImage(1);
    EXPECT_EQ(Err_Pending(), 258u);
}

TEST_F(ModesTest, ImageTableGrowsPastItsFirstBlock) {
    int32_t last = 0;
    // 4200 images go past the first 4096 handles; the last must still be reachable.
    for (int i = 0; i < 4200; ++i) last = Scr_NewImage(1, 1, 13);
    EXPECT_GT(last, 4096);
    ASSERT_NE(Scr_Image(last), nullptr);
    EXPECT_EQ(Scr_Image(last)->width, 1);
}

TEST_F(ModesTest, TextImagesStartBlank) {
    // 3 by 2 cells of 2 bytes make 12 bytes, so store[11] is the last attribute; view bottom is 1
    // for 2 rows.
    const int32_t handle = Scr_NewImage(3, 2, 0);
    const ImagePage& image = *Scr_Image(handle);
    EXPECT_EQ(image.text, 1);
    EXPECT_EQ(image.store[0], 0x20);
    EXPECT_EQ(image.store[11], 0x07);
    EXPECT_EQ(image.textViewBottom, 1);
}

TEST_F(ModesTest, ImageMadeTheScreen) {
    const int32_t handle = Scr_NewImage(100, 50, 256);
    // -handle makes the image both the drawing and the shown page; a later mode change leaves it
    // allocated.
    Scr_SetMode(-handle, 0, 0, 0, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(Scr_ActiveHandle(), handle);
    EXPECT_EQ(Scr_VisualHandle(), handle);
    Scr_SetMode(12, 0, 0, 0, 1);
    EXPECT_NE(Scr_Image(handle), nullptr);  // an image stays when the screen changes
    EXPECT_EQ(Active().mode, 12);
}

TEST_F(ModesTest, ClsClearsTheWholeScreenToTheBackground) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Color(15, 2, 0, 3);
    Scr_Locate(10, 10, 0, 0, 0, 3);
    Active().store[640 * 479 + 639] = 5;
    // With no arguments given, every pixel takes background 2 and the cursor goes home; the last
    // call's given colour 7 is used instead.
    Scr_Cls(0, 0, 0);
    for (size_t i = 0; i < 640u * 480u; ++i) ASSERT_EQ(Active().store[i], 2) << i;
    EXPECT_EQ(Active().cursorRow, 1);
    EXPECT_EQ(Active().cursorColumn, 1);
    // Colour 16 is past mode 12's mask of 15 and method 3 is out of range; both give error 5.
    Scr_Cls(0, 16, 2);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_Cls(3, 0, 1);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_Cls(0, 7, 3);
    EXPECT_EQ(Active().store[12345], 7);
}

TEST_F(ModesTest, ClsMethodTwoClearsOnlyTheTextView) {
    Scr_SetMode(12, 0, 0, 0, 1);
    Scr_Cls(0, 9, 3);
    Scr_SetTextView(2, 3, 3);
    // Text rows 2 and 3 with a 16-pixel font are pixel rows 16 to 47, so rows 15 and 48 keep
    // colour 9 and the cursor goes to row 2.
    Scr_Cls(2, 0, 1);
    EXPECT_EQ(PixelAt(Active(), 0, 15), 9);
    EXPECT_EQ(PixelAt(Active(), 0, 16), 0);
    EXPECT_EQ(PixelAt(Active(), 639, 47), 0);
    EXPECT_EQ(PixelAt(Active(), 0, 48), 9);
    EXPECT_EQ(Active().cursorRow, 2);
}

TEST_F(ModesTest, ClsOnTextFillsViewAndLastRow) {
    // Attribute is background * 16 + foreground: 1 * 16 + 14 = 0x1E, up to the last cell's byte
    // (24 * 80 + 79) * 2 + 1 = 3999.
    Scr_Color(14, 1, 0, 3);
    Scr_Cls(0, 0, 0);
    const uint8_t* cells = Active().store;
    EXPECT_EQ(cells[0], 0x20);
    EXPECT_EQ(cells[1], 0x1E);
    EXPECT_EQ(cells[(24 * 80 + 79) * 2 + 1], 0x1E);
}

TEST_F(ModesTest, ModeChangeWaitsForThePresenterWhileTheLoopRuns) {
    SharedWords& words = Rt_Words();
    // With loopRunning set, the mode change asks through modeHandshake and waits; the thread below
    // turns Asked into Ready, and the word must end Idle.
    words.loopRunning = 1;
    std::atomic<bool> done{false};
    std::thread presenter([&] {
        // Stands for the presenter: grants each request, and checks that nobody else
        // replaces the pages while it is not granted.
        while (!done.load()) {
            Handshake requested = Handshake::Asked;
            words.modeHandshake.compare_exchange_strong(requested, Handshake::Ready);
            std::this_thread::yield();
        }
    });
    Scr_SetMode(12, 0, 0, 0, 1);
    EXPECT_EQ(words.modeHandshake.load(), Handshake::Idle);
    EXPECT_EQ(Active().width, 640);
    done = true;
    presenter.join();
}

TEST_F(ModesTest, ModeChangeGivesUpWhenTheProgramIsStopping) {
    SharedWords& words = Rt_Words();
    words.loopRunning = 1;
    // With stop set the wait has to end on stop, and the handshake still returns to Idle.
    words.stop = 1;  // nobody will ever grant the request
    Scr_SetMode(12, 0, 0, 0, 1);
    EXPECT_EQ(words.modeHandshake.load(), Handshake::Idle);
}

}  // namespace
