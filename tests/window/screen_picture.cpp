// Reads a part of an X screen or window: how many distinct colours it has, and its pixels as a
// PPM file.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

// Lets std::unique_ptr free the image with XDestroyImage, so each return after a successful
// XGetImage releases it.
struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

int main(int argc, char** argv) {
    // Zero means no window was named; XGetImage then reads the default root window instead.
    Window source = 0;  // the screen's root window unless one is named
    if (argc >= 3 && std::string(argv[1]) == "--window") {
        // Base 0 lets strtoul take a decimal id, a hexadecimal one with 0x, or an octal one with a
        // leading 0. Moving argc and argv past the option lets the checks below use the same
        // positions with or without it.
        source = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
        argc -= 2;
        argv += 2;
    }
    // After any shift, argv[1] to argv[4] are X, Y, WIDTH and HEIGHT, and argv[5] is the optional
    // PPM file.
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: screen_picture [--window ID] X Y WIDTH HEIGHT [PPM_FILE]\n"
                     "  prints the number of distinct colours in that part of the screen (or of\n"
                     "  the window's inside), and writes its pixels to PPM_FILE when given\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const auto width = static_cast<unsigned>(std::atoi(argv[3]));
    const auto height = static_cast<unsigned>(std::atoi(argv[4]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_picture: cannot open the display\n");
        return 1;
    }
    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, source != 0 ? source : DefaultRootWindow(display), x, y, width, height,
                  AllPlanes, ZPixmap));
    if (!image) {
        std::fprintf(stderr, "screen_picture: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    // The set keeps each distinct raw pixel value once, so its size is the colour count printed
    // below.
    std::set<unsigned long> colours;
    // P6 with a maximum of 255 means one binary byte per channel, three per pixel, rows from top
    // to bottom.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column) {
            const unsigned long pixel =
                XGetPixel(image.get(), static_cast<int>(column), static_cast<int>(row));
            colours.insert(pixel);
            // The pixel's bits 16 to 23, 8 to 15 and 0 to 7 become red, green and blue: pixel
            // 0x336699 gives the bytes 0x33, 0x66, 0x99.
            ppm += static_cast<char>((pixel >> 16) & 0xFF);
            ppm += static_cast<char>((pixel >> 8) & 0xFF);
            ppm += static_cast<char>(pixel & 0xFF);
        }
    }
    std::printf("%zu\n", colours.size());
    // The display can close before the file is written, because every pixel is already copied into
    // the ppm string.
    XCloseDisplay(display);
    if (argc == 6) {
        std::FILE* file = std::fopen(argv[5], "wb");
        // A file that cannot be opened and a short write both end with status 1.
        if (file == nullptr || std::fwrite(ppm.data(), 1, ppm.size(), file) != ppm.size()) {
            std::fprintf(stderr, "screen_picture: cannot write %s\n", argv[5]);
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
