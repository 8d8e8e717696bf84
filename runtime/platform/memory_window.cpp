// The memory window's surface.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "memory_window.h"

namespace plat {

// Returning no sizes with any_size false offers no full-screen mode.
std::vector<ScreenSize> MemoryWindow::full_screen_sizes(bool& any_size) {
    any_size = false;
    return {};
}

VideoSurface* MemoryWindow::set_video_mode(int width, int height, bool /*full_screen*/) {
    // Every mode reallocates and refills pixels, so the surface's pointer holds only until the
    // next set_video_mode.
    pixels.assign(static_cast<size_t>(width) * height, fill_);
    surface.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    surface.width = width;
    surface.height = height;
    // Rows have no padding: each pixel is one 32-bit word.
    surface.pitch_bytes = width * 4;
    surface.red_mask = masks_.red;
    surface.green_mask = masks_.green;
    surface.blue_mask = masks_.blue;
    return &surface;
}

}  // namespace plat
