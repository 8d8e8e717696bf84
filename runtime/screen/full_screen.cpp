// The full-screen step of the presenter, kept apart from drawing so it can be tried alone.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "full_screen.h"

namespace {

FullScreenState AfterRequest(FullScreenState current, const FullScreenFrame& frame) {
    if (frame.desktopWanted) {
        return current == FullScreenState::Window && frame.desktopFits
                   ? FullScreenState::DesktopSize
                   : FullScreenState::Window;
    }
    switch (current) {
        case FullScreenState::Window:
            return frame.hasClosest ? FullScreenState::ClosestSize : FullScreenState::Window;
        case FullScreenState::ClosestSize:
            return frame.distinct43 ? FullScreenState::Closest43Size : FullScreenState::Window;
        default:
            return FullScreenState::Window;
    }
}

}  // namespace

FullScreenState Scr_NextFullScreenState(FullScreenState current, const FullScreenFrame& frame) {
    FullScreenState next = current;
    if (frame.starting && frame.desktopFits) next = FullScreenState::DesktopSize;
    if (frame.requested) next = AfterRequest(next, frame);
    // A page whose size no listed size can hold goes back to the window.
    if (next == FullScreenState::Closest43Size && !frame.hasClosest43) {
        next = frame.hasClosest ? FullScreenState::ClosestSize : FullScreenState::Window;
    }
    if (next == FullScreenState::ClosestSize && !frame.hasClosest) next = FullScreenState::Window;
    if (next == FullScreenState::DesktopSize && !frame.desktopFits) next = FullScreenState::Window;
    return next;
}
