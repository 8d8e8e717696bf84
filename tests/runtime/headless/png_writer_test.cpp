// Checks the PNG writer by reading its files back with libpng: size, format and every pixel.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using plat::Png_Adler32;
using plat::Png_Crc32;

// A PNG read back as 0xAARRGGBB pixels (alpha 0xFF where the file has none).
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;
};

Decoded Decode(png_image& image, const std::vector<uint8_t>* memory, const std::string& path) {
    Decoded decoded;
    const bool begun =
        memory != nullptr ? png_image_begin_read_from_memory(&image, memory->data(), memory->size())
                          : png_image_begin_read_from_file(&image, path.c_str());
    if (!begun) return decoded;
    decoded.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.pixels.resize(static_cast<size_t>(image.width) * image.height);
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) != 0;
    return decoded;
}
Decoded DecodeFile(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return Decode(image, nullptr, path);
}
Decoded DecodeBytes(const std::vector<uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return Decode(image, &png, "");
}

// Appends the name directly to the gtest temporary directory, which gtest returns with a trailing
// separator, so each test gets a fixed file name there.
std::string TempPath(const char* name) {
    return ::testing::TempDir() + name;
}

// Known answers for the two checksums the writer exports, including the empty case: Adler-32
// starts its two running sums at 1 and 0, so no input at all gives 1, and a null pointer with
// length 0 must be accepted.
TEST(PngChecksums, KnownValues) {
    const std::string digits = "123456789";
    EXPECT_EQ(Png_Crc32(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()),
              0xCBF43926u);
    const std::string word = "Wikipedia";
    EXPECT_EQ(Png_Adler32(reinterpret_cast<const uint8_t*>(word.data()), word.size()), 0x11E60398u);
    EXPECT_EQ(Png_Adler32(nullptr, 0), 1u);
}

TEST(PngWriter, RgbAndRgbaFilesReadBackPixelExact) {
    // Six pixels cover pure red, green and blue, a mixed colour, white with a set top byte and
    // black; 0xFFFFFFFF must read back as plain opaque white.
    const uint32_t pixels[6] = {0xFF0000, 0x00FF00,   0x0000FF,   //
                                0x123456, 0xFFFFFFFF, 0x000000};  // top byte is ignored
    const std::string path = TempPath("png_writer_3x2.png");
    // The first call writes a file with no alpha channel, so reading it back must report hasAlpha
    // false and an opaque alpha on every pixel.
    ASSERT_TRUE(plat::Png_WriteRgb(path, 3, 2, pixels));
    const Decoded rgb = DecodeFile(path);
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.width, 3);
    EXPECT_EQ(rgb.height, 2);
    EXPECT_FALSE(rgb.hasAlpha);
    // Forcing the top byte to 0xFF shows the writer drops the input's top byte: 0x123456 must come
    // back as 0xFF123456.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rgb.pixels[i], pixels[i] | 0xFF000000u) << i;

    // The top byte is each pixel's opacity.
    const uint32_t translucent[4] = {0x00000000, 0x80FF8040, 0xFF00AA00, 0x01020304};
    // The same path is overwritten, so this read also shows the second write replaces the first
    // file rather than appending to it.
    ASSERT_TRUE(plat::Png_WriteRgba(path, 2, 2, translucent));
    const Decoded rgba = DecodeFile(path);
    // The file is removed before the asserts below, so a failing ASSERT cannot leave it behind in
    // the temporary directory.
    std::remove(path.c_str());
    ASSERT_TRUE(rgba.ok);
    EXPECT_TRUE(rgba.hasAlpha);
    EXPECT_EQ(rgba.pixels, std::vector<uint32_t>(translucent, translucent + 4));
}

TEST(PngWriter, ScreenSizedPicturesAreCompressedAndExact) {
    // A 640 x 480 picture in the 16 colours of a screen page, drawn in bands and cells as the
    // game's screens are: stored without compression it would take 900 KB.
    const int width = 640;
    const int height = 480;
    std::vector<uint32_t> screen(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colour index steps every 8 columns and every 16 rows, for example x = 20, y = 40
            // gives (2 + 2 * 3) % 16 = 8, stored as 8 * 0x0F0F0F = 0x787878; 15 * 0x0F = 0xE1 fits
            // a byte, so the three channels never carry into each other.
            const uint32_t colour = static_cast<uint32_t>((x / 8 + y / 16 * 3) % 16);
            screen[static_cast<size_t>(y * width + x)] = colour * 0x0F0F0F;
        }
    }
    const std::vector<uint8_t> png = plat::Png_EncodeRgb(width, height, screen.data());
    // Raw RGB would take 640 * 480 * 3 = 921600 bytes, so this bound holds only if the long flat
    // runs are actually compressed.
    EXPECT_LT(png.size(), 40'000u);
    const Decoded decoded = DecodeBytes(png);
    ASSERT_TRUE(decoded.ok);
    // The size check comes first so that the loop below cannot index past the decoded pixels.
    ASSERT_EQ(decoded.pixels.size(), screen.size());
    for (size_t i = 0; i < screen.size(); ++i) {
        // ASSERT rather than EXPECT stops at the first wrong pixel instead of reporting up to
        // 307200 failures.
        ASSERT_EQ(decoded.pixels[i], screen[i] | 0xFF000000u) << "pixel " << i;
    }

    // Noise does not compress, and still reads back exactly.
    std::vector<uint32_t> noise(200 * 200);
    // The product is computed in size_t and truncated to 32 bits, giving pixels that vary widely
    // from one to the next; only the exact read-back is checked, with no size bound.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint32_t>(i * 2654435761u);
    const Decoded noisy = DecodeBytes(plat::Png_EncodeRgb(200, 200, noise.data()));
    ASSERT_TRUE(noisy.ok);
    for (size_t i = 0; i < noise.size(); ++i) {
        ASSERT_EQ(noisy.pixels[i], noise[i] | 0xFF000000u) << "pixel " << i;
    }
}

TEST(PngWriter, RefusesInvalidArguments) {
    const uint32_t pixel = 0;
    const std::string path = TempPath("png_writer_invalid.png");
    // Zero or negative sizes and null pixel pointers must each be refused with false.
    EXPECT_FALSE(plat::Png_WriteRgb(path, 0, 1, &pixel));
    EXPECT_FALSE(plat::Png_WriteRgb(path, 1, -1, &pixel));
    EXPECT_FALSE(plat::Png_WriteRgb(path, 1, 1, nullptr));
    EXPECT_FALSE(plat::Png_WriteRgba(path, 1, 1, nullptr));
    // 2^20 by 2^20 is 2^40 pixels, which the writer must refuse before it allocates anything.
    EXPECT_FALSE(plat::Png_WriteRgb(path, 1 << 20, 1 << 20, &pixel));  // far too large
    // None of the refused calls above may leave a file at the path.
    EXPECT_FALSE(std::fopen(path.c_str(), "rb")) << "no file for refused arguments";
    // A path whose directory cannot be opened must return false rather than crash.
    EXPECT_FALSE(plat::Png_WriteRgb("/nonexistent-directory/x.png", 1, 1, &pixel));
}

}  // namespace
