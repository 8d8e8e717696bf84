// The presenter's full-screen states and the step from one frame's state to the next.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

enum class FullScreenState : uint8_t {
    Window,         // the page at the chosen window scale
    ClosestSize,    // the listed size closest to the page
    Closest43Size,  // the closest listed 4:3 size, when it differs from the closest size
    DesktopSize,    // the desktop's own size, when the player asked for it instead
};

// What one frame knows when it takes its state.
struct FullScreenFrame {
    bool starting = false;       // the first frame
    bool requested = false;      // a full-screen request (Alt+Enter) is taken on this frame
    bool desktopWanted = false;  // the player chose the desktop's size over the listed ones
    bool desktopFits = false;    // the page fits on the desktop at a whole scale
    bool hasClosest = false;     // a listed size holds the page
    bool hasClosest43 = false;   // a listed 4:3 size holds the page
    bool distinct43 = false;     // and it is not the closest size itself
};

// The state of this frame: a request steps through window, closest size and closest 4:3 size
// (or between window and desktop size); a state whose size cannot hold the page falls back.
FullScreenState Scr_NextFullScreenState(FullScreenState current, const FullScreenFrame& frame);
