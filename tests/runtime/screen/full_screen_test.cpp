// Scr_NextFullScreenState alone: every step of a request and every fall-back.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "full_screen.h"

#include <gtest/gtest.h>

namespace {

using State = FullScreenState;

// Listed sizes for a page: a closest size, and a different 4:3 one.
constexpr FullScreenFrame kBoth{.hasClosest = true, .hasClosest43 = true, .distinct43 = true};

FullScreenFrame Requested(FullScreenFrame frame) {
    frame.requested = true;
    return frame;
}

TEST(FullScreenTest, EveryStepAndFallBack) {
    struct Row {
        State current;
        FullScreenFrame frame;
        State expected;
    };
    const FullScreenFrame only_closest{.hasClosest = true, .hasClosest43 = true};
    const FullScreenFrame only43{.hasClosest43 = true, .distinct43 = true};
    const FullScreenFrame desktop{.desktopWanted = true, .desktopFits = true};
    const FullScreenFrame desktop_too_small{.desktopWanted = true, .hasClosest = true};
    const Row rows[] = {
        // Without a request the state stays while its size holds the page.
        {State::Window, kBoth, State::Window},
        {State::ClosestSize, kBoth, State::ClosestSize},
        {State::Closest43Size, kBoth, State::Closest43Size},
        // A request steps window → closest → closest 4:3 → window.
        {State::Window, Requested(kBoth), State::ClosestSize},
        {State::ClosestSize, Requested(kBoth), State::Closest43Size},
        {State::Closest43Size, Requested(kBoth), State::Window},
        // The 4:3 step is left out when it is the closest size itself.
        {State::ClosestSize, Requested(only_closest), State::Window},
        // No listed size holds the page: the request keeps the window.
        {State::Window, Requested(FullScreenFrame{}), State::Window},
        {State::Window, Requested(only43), State::Window},
        // A new page no listed size holds falls back: 4:3 to closest, closest to window.
        {State::Closest43Size, FullScreenFrame{.hasClosest = true}, State::ClosestSize},
        {State::Closest43Size, FullScreenFrame{}, State::Window},
        {State::ClosestSize, only43, State::Window},
        // The desktop's size: taken on the first frame, and a request toggles it.
        {State::Window,
         FullScreenFrame{.starting = true, .desktopWanted = true, .desktopFits = true},
         State::DesktopSize},
        {State::Window, FullScreenFrame{.starting = true, .desktopWanted = true}, State::Window},
        {State::Window, desktop, State::Window},
        {State::DesktopSize, desktop, State::DesktopSize},
        {State::DesktopSize, Requested(desktop), State::Window},
        {State::Window, Requested(desktop), State::DesktopSize},
        // A page too big for the desktop at scale 1 goes to the window, also when asked.
        {State::DesktopSize, desktop_too_small, State::Window},
        {State::Window, Requested(desktop_too_small), State::Window},
    };
    int index = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(Scr_NextFullScreenState(row.current, row.frame), row.expected) << "row " << index;
        ++index;
    }
}

}  // namespace
