// Scr_Line: mapping and rounding, the stepping rule, clipping with the dash phase, boxes.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <cmath>
#include <vector>

#include "graphics_fixture.h"

namespace {

// First point and colour are given with no style, so the line is solid, in 15 by default.
void Line(float x1, float y1, float x2, float y2, uint32_t colour = 15) {
    Scr_Line(x1, y1, x2, y2, colour, kShapeLine, 0, kLineFirstGiven | kLineColourGiven);
}

// The style's 16 bits pick which pixels along the line are lit.
void Dashed(float x1, float y1, float x2, float y2, uint32_t style) {
    Scr_Line(x1, y1, x2, y2, 15, kShapeLine, style,
             kLineFirstGiven | kLineColourGiven | kLineStyleGiven);
}

// x moves 4 and y only 2, so x is major: five steps with y = 0, 0.5, 1, 1.5 and 2, rounded half
// away from zero to 0, 1, 1, 2 and 2.
TEST_F(GraphicsTest, LineZeroZeroToFourTwoPlotsExactlyFivePixels) {
    Line(0, 0, 4, 2);
    EXPECT_EQ(Lit(), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(GraphicsTest, LineRunsFromTheFirstPointAndRoundsHalfAwayFromZero) {
    // Drawn backwards the minor steps are -0.5 and -1.5: away from zero they give -1 and -2.
    Line(4, 2, 0, 0);
    EXPECT_EQ(Lit(), (Points{{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}));
}

TEST_F(GraphicsTest, EqualPointsPlotOnePixel) {
    Line(7, 9, 7, 9, 4);
    EXPECT_EQ(Lit(), (Points{{7, 9}}));
    EXPECT_EQ(At(7, 9), 4u);
}

// When both distances are equal, y is the major axis.
TEST_F(GraphicsTest, EqualDistancesStepAlongY) {
    Line(10, 10, 13, 13);
    EXPECT_EQ(Lit(), (Points{{10, 10}, {11, 11}, {12, 12}, {13, 13}}));
}

// Without kLineColourGiven the line takes the page's drawing colour, 3 from Scr_Color, which stays
// set.
TEST_F(GraphicsTest, TheGamesTwoPixelEyeLines) {
    Scr_Color(3, 0, 0, 1);
    Scr_Line(221, 202, 222, 202, 0, kShapeLine, 0, kLineFirstGiven);
    EXPECT_EQ(Lit(), (Points{{221, 202}, {222, 202}}));
    EXPECT_EQ(At(221, 202), 3u);
    EXPECT_EQ(Page().drawingColour, 3u);
}

// 0x1F is kept within mask 15, giving 15.
TEST_F(GraphicsTest, ColourIsKeptWithinTheColourMask) {
    Line(0, 0, 0, 0, 0x1F);
    EXPECT_EQ(At(0, 0), 15u);
}

TEST_F(GraphicsTest, LastPointAndRelativePoints) {
    Line(10, 20, 30, 40);
    EXPECT_EQ(Page().lastPointX, 30.0f);
    EXPECT_EQ(Page().lastPointY, 40.0f);
    Clear();
    // No first point: from the last point; second relative to the first.
    Scr_Line(0, 0, 2, 0, 15, kShapeLine, 0, kLineSecondRelative | kLineColourGiven);
    // From the last point (30, 40) to (30 + 2, 40 + 0).
    EXPECT_EQ(Lit(), (Points{{30, 40}, {31, 40}, {32, 40}}));
    EXPECT_EQ(Page().lastPointX, 32.0f);
    Clear();
    // First point relative to the last point.
    Scr_Line(1, 1, 40, 41, 15, kShapeLine, 0,
             kLineFirstGiven | kLineFirstRelative | kLineColourGiven);
    // The last point is now (32, 40), so the first point is (33, 41); the second point (40, 41) is
    // taken as given.
    EXPECT_EQ(
        Lit(),
        (Points{{33, 41}, {34, 41}, {35, 41}, {36, 41}, {37, 41}, {38, 41}, {39, 41}, {40, 41}}));
}

// Ties go to even and the rest to nearest: 2.5 gives 2, 3.5 gives 4, 100.4 gives 100 and 0.6 gives
// 1.
TEST_F(GraphicsTest, CoordinatesRoundToNearestTiesToEven) {
    Line(2.5f, 3.5f, 2.5f, 3.5f);
    Line(100.4f, 0.6f, 100.4f, 0.6f);
    EXPECT_EQ(Lit(), (Points{{2, 4}, {100, 1}}));
}

TEST_F(GraphicsTest, WindowCoordinatesAndViewOrigin) {
    ImagePage& page = Page();
    page.viewState = 1;
    page.viewOriginX = 100;
    page.viewOriginY = 50;
    Line(1, 2, 1, 2);
    EXPECT_EQ(Lit(), (Points{{101, 52}}));
    Clear();
    // View state 2 scales and offsets before rounding and adding the origin.
    page.viewState = 2;
    page.windowScaleX = 2;
    page.windowScaleY = 0.5f;
    page.windowOffsetX = 1;
    page.windowOffsetY = 0;
    Line(3, 5, 3, 5);  // (7, 2.5) -> (7, 2) -> (107, 52)
    EXPECT_EQ(Lit(), (Points{{107, 52}}));
    // The last point keeps the coordinates as given.
    EXPECT_EQ(page.lastPointX, 3.0f);
}

// Only the part on the image is drawn: from x -5 only 0 to 4 remain, the diagonal stops at column
// 639, and lines wholly off the image draw nothing and raise nothing.
TEST_F(GraphicsTest, LinePartlyOffTheImageIsDrawnOnlyOnIt) {
    Line(-5, 3, 4, 3);
    EXPECT_EQ(Lit(), (Points{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
    Clear();
    Line(636, 470, 645, 479);
    EXPECT_EQ(Lit(), (Points{{636, 470}, {637, 471}, {638, 472}, {639, 473}}));
    Clear();
    Line(-100, -100, -1, 479);  // wholly off the image
    Line(5000, 5000, 7000, 9000);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(GraphicsTest, LineKeepsToTheGraphicsView) {
    SetView(10, 10, 20, 20);
    // The view's corners are inclusive, so x runs from 10 through 20.
    Line(0, 15, 30, 15);
    Points expected;
    for (int x = 10; x <= 20; ++x) expected.insert({x, 15});
    EXPECT_EQ(Lit(), expected);
}

// The dashes of a line clipped at its first end stay where the whole line has them: the same
// places along the major axis are lit (the minor coordinates may shift by the clipping's rounding).
std::set<int> MajorPlaces(const Points& points, bool x_major) {
    std::set<int> places;
    for (const auto& p : points) places.insert(x_major ? p.first : p.second);
    return places;
}

void ExpectClippedDashesMatch(float x1, float y1, float x2, float y2, uint32_t style, int vx1,
                              int vy1, int vx2, int vy2) {
    // A strict > leaves equal distances y-major, as the line's stepping does.
    const bool x_major = std::abs(x2 - x1) > std::abs(y2 - y1);
    Dashed(x1, y1, x2, y2, style);
    Points whole;
    // The unclipped line, cut to the view afterwards, is what the clipped drawing must match.
    for (const auto& p : Lit()) {
        if (p.first >= vx1 && p.first <= vx2 && p.second >= vy1 && p.second <= vy2) whole.insert(p);
    }
    Clear();
    SetView(vx1, vy1, vx2, vy2);
    Dashed(x1, y1, x2, y2, style);
    const Points clipped = Lit();
    for (const auto& p : clipped) {
        EXPECT_TRUE(p.first >= vx1 && p.first <= vx2 && p.second >= vy1 && p.second <= vy2);
    }
    EXPECT_EQ(MajorPlaces(clipped, x_major), MajorPlaces(whole, x_major))
        << "style " << std::hex << style;
    // Without this, two empty sets would pass the comparison.
    EXPECT_FALSE(whole.empty());
}

TEST_F(GraphicsTest, ClippedDashedLineKeepsItsDashes) {
    // Horizontal, steep, shallow and backwards lines whose first end lies outside the view by
    // distances that are not multiples of 16.
    ExpectClippedDashesMatch(0, 15, 200, 15, 0xF0F0, 37, 0, 639, 479);
    Clear();
    // Clear leaves the view in place, so each case starts from the full page.
    SetView(0, 0, 639, 479);
    ExpectClippedDashesMatch(20, 0, 29, 150, 0xCCC3, 0, 23, 639, 479);
    Clear();
    SetView(0, 0, 639, 479);
    ExpectClippedDashesMatch(300, 90, 5, 10, 0xFF00, 0, 0, 251, 479);
    Clear();
    SetView(0, 0, 639, 479);
    ExpectClippedDashesMatch(3, 3, 120, 61, 0xE38F, 50, 10, 639, 479);
}

TEST_F(GraphicsTest, DashedLineOffTheLeftEdgeOfTheImage) {
    // The image edge is the view edge: 13 pixels skipped.
    Dashed(-13, 5, 40, 5, 0xF000);
    Points expected;
    for (int x = -13; x <= 40; ++x) {
        // Style 0xF000 lights the first 4 of every 16 pixels counted from x -13, so columns 3-6,
        // 19-22 and 35-38 are lit.
        if (x >= 0 && ((x + 13) % 16) < 4) expected.insert({x, 5});
    }
    EXPECT_EQ(Lit(), expected);
}

TEST_F(GraphicsTest, DashStyleStartsWithItsTopBit) {
    // Bit 15 lights pixel 0 and bit 0 lights pixel 15; the pattern then restarts, so pixel 16 uses
    // bit 15 again.
    Dashed(0, 0, 19, 0, 0x8001);
    EXPECT_EQ(Lit(), (Points{{0, 0}, {15, 0}, {16, 0}}));
}

TEST_F(GraphicsTest, OutlinedBoxDrawsFourSides) {
    Scr_Line(2, 3, 5, 6, 9, kShapeBox, 0, kLineFirstGiven | kLineColourGiven);
    Points expected;
    for (int x = 2; x <= 5; ++x) expected.insert({x, 3}), expected.insert({x, 6});
    for (int y = 3; y <= 6; ++y) expected.insert({2, y}), expected.insert({5, y});
    EXPECT_EQ(Lit(), expected);
    EXPECT_EQ(At(5, 6), 9u);
}

TEST_F(GraphicsTest, FilledBoxIsOrderedAndKeptToTheView) {
    SetView(10, 10, 19, 19);
    // The corners are ordered first, x 5 to 25, then cut to view columns 10 to 19; the next box
    // lies wholly outside the view and draws nothing.
    Scr_Line(25, 12, 5, 14, 6, kShapeFilledBox, 0, kLineFirstGiven | kLineColourGiven);
    Points expected;
    for (int y = 12; y <= 14; ++y) {
        for (int x = 10; x <= 19; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(Lit(), expected);
    EXPECT_EQ(At(10, 12), 6u);
    Clear();
    Scr_Line(30, 30, 40, 40, 6, kShapeFilledBox, 0, kLineFirstGiven | kLineColourGiven);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(GraphicsTest, RawWritersIgnoreTheViewButNotTheImage) {
    SetView(10, 10, 19, 19);
    // Scr_PlotPixel and Scr_FillBox skip the view check but drop pixels off the image: 0x13 within
    // mask 15 gives 3, and the box is cut to 636-639 by 477-479.
    Scr_PlotPixel(0, 0, 0x13);  // kept within the colour mask
    Scr_PlotPixel(-1, 0, 15);
    Scr_PlotPixel(640, 479, 15);
    Scr_FillBox(636, 477, 700, 900, 2);
    Points expected{{0, 0}};
    for (int y = 477; y <= 479; ++y) {
        for (int x = 636; x <= 639; ++x) expected.insert({x, y});
    }
    EXPECT_EQ(Lit(), expected);
    EXPECT_EQ(At(0, 0), 3u);
    EXPECT_EQ(At(639, 479), 2u);
}

TEST_F(GraphicsTest, UnknownShapeAndTextImagesRaiseFive) {
    // Shape value 3 is refused with 5, as is any line on the page that mode 0 gives.
    Scr_Line(0, 0, 5, 5, 15, 3, 0, kLineFirstGiven);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Scr_SetMode(0, 0, 0, 0, 1);
    Scr_Line(0, 0, 5, 5, 15, kShapeLine, 0, kLineFirstGiven);
    EXPECT_EQ(Err_Pending(), 5u);
}

TEST_F(GraphicsTest, NothingIsDrawnWhileAnErrorIsPending) {
    // While an error is pending, the line draws nothing and the error stays 53.
    Err_Raise(53);
    Line(0, 0, 10, 10);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(Err_Pending(), 53u);
}

}  // namespace
