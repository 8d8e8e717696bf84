// Lines, boxes, raw pixel writers and pixel-block put and capture on the active page.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors.h"

namespace {

// Mapped coordinates are held within this, so arithmetic on them never overflows while a point
// far off the image still lies far off it.
constexpr double kFarAway = 1099511627776.0;  // 2^40

// Nearest integer, ties to even, whatever the floating-point environment says.
int64_t RoundTiesToEven(double value) {
    // NaN maps to 0, and the clamp keeps the int64_t cast in range. Ties go to the even neighbour:
    // 2.5 has floor 2, fraction 0.5 and an even result, so it stays 2; 3.5 becomes 4; -2.5 has
    // floor -3, which is odd, so it becomes -2.
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -kFarAway, kFarAway);
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<int64_t>(floor);
    if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
    return result;
}

// num / den rounded half away from zero, exactly; den > 0.
int64_t DivideRoundHalfAway(int64_t num, int64_t den) {
    // Rounds on the magnitude, because integer division truncates toward zero: (2|num| + den) / (2
    // den) is floor(|num|/den + 1/2). For example num -5, den 2 gives (10 + 2) / 4 = 3, then -3.
    const int64_t magnitude = num < 0 ? -num : num;
    const int64_t quotient = (2 * magnitude + den) / (2 * den);
    return num < 0 ? -quotient : quotient;
}

uint32_t RotateLeft(uint32_t value, uint32_t count) {
    // The count is taken mod 32. Zero is a separate case because shifting a 32-bit value right by
    // 32 is undefined.
    count &= 31;
    return count == 0 ? value : (value << count) | (value >> (32 - count));
}

// Both ranges are half-open, [0, width) and [0, height).
bool OnImage(const ImagePage& page, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < page.width && y < page.height;
}

// Row-major, rows top to bottom. There is no bounds check here, so callers pass only points for
// which OnImage holds.
uint8_t* PixelAddress(ImagePage& page, int64_t x, int64_t y) {
    return page.store +
           (static_cast<size_t>(y) * page.width + static_cast<size_t>(x)) * page.bytesPerPixel;
}

// Without raising the pixels-written word: both callers hold a PixelBatch.
void StorePixel(ImagePage& page, int64_t x, int64_t y, uint32_t colour) {
    // A 4-byte pixel is stored whole. Any other size stores one byte cut by colourMask, so palette
    // images keep only the mask's bits.
    uint8_t* at = PixelAddress(page, x, y);
    if (page.bytesPerPixel == 4) {
        Pix_StoreQuiet32(at, colour);
    } else {
        Pix_StoreQuiet(at, static_cast<uint8_t>(colour & page.colourMask));
    }
}

void PlotOn(ImagePage& page, int64_t x, int64_t y, uint32_t colour) {
    // Text pages, pages without a store and points off the image are skipped silently, with no
    // error. The batch raises the pixels-written word once per plotted pixel.
    if (page.text != 0 || page.store == nullptr || !OnImage(page, x, y)) return;
    const PixelBatch batch;
    StorePixel(page, x, y, colour);
}

// Fills the inclusive rectangle, cut to the image so that no write ever leaves the store.
void FillOn(ImagePage& page, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour) {
    if (page.text != 0 || page.store == nullptr) return;
    // Ordering the corners first lets the clamps work on true bounds. A rectangle wholly off the
    // image ends with x1 > x2 or y1 > y2 and draws nothing: x -5..-1 becomes 0..-1.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max<int64_t>(x1, 0);
    y1 = std::max<int64_t>(y1, 0);
    x2 = std::min<int64_t>(x2, page.width - 1);
    y2 = std::min<int64_t>(y2, page.height - 1);
    const PixelBatch batch;
    for (int64_t y = y1; y <= y2; ++y) {
        for (int64_t x = x1; x <= x2; ++x) StorePixel(page, x, y, colour);
    }
}

// Outcode bits of a point against the graphics view.
constexpr int kLeftOfView = 1;
constexpr int kRightOfView = 2;
constexpr int kAboveView = 4;
constexpr int kBelowView = 8;

// View bounds are inclusive and bits combine: a point above and left of the view gets 5.
int Outcode(const ImagePage& page, int64_t x, int64_t y) {
    int code = 0;
    if (x < page.viewX1) code |= kLeftOfView;
    if (x > page.viewX2) code |= kRightOfView;
    if (y < page.viewY1) code |= kAboveView;
    if (y > page.viewY2) code |= kBelowView;
    return code;
}

// Moves an endpoint outside the view onto the edge named by its outcode, along the segment
// a-b; false when the segment runs parallel to that edge (it then misses the view).
bool MoveOntoEdge(const ImagePage& page, PixelPoint a, PixelPoint b, int code, PixelPoint& point) {
    // The crossing is always computed from the unclipped a and b, never from an already moved
    // point, so rounding does not build up over rounds. Top and bottom edges win over left and
    // right. Example: a (0,-10), b (20,10), viewY1 0 gives x = 0 + 20*10/20 = 10, so the point
    // becomes (10,0).
    const double ax = static_cast<double>(a.x), ay = static_cast<double>(a.y);
    const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    if ((code & (kAboveView | kBelowView)) != 0) {
        if (dy == 0) return false;
        const int64_t edge = (code & kAboveView) != 0 ? page.viewY1 : page.viewY2;
        point.y = edge;
        point.x = RoundTiesToEven(ax + dx * (static_cast<double>(edge) - ay) / dy);
        return true;
    }
    if (dx == 0) return false;
    const int64_t edge = (code & kLeftOfView) != 0 ? page.viewX1 : page.viewX2;
    point.x = edge;
    point.y = RoundTiesToEven(ay + dy * (static_cast<double>(edge) - ax) / dx);
    return true;
}

// One line segment between mapped endpoints, clipped to the graphics view, dashed by `style`.
void DrawSegment(ImagePage& page, PixelPoint a, PixelPoint b, uint32_t colour, uint32_t style) {
    // p1 and p2 are the working copies moved onto edges. a and b stay as given, for MoveOntoEdge
    // and for the dash offset.
    PixelPoint p1 = a;
    PixelPoint p2 = b;
    int code1 = Outcode(page, p1.x, p1.y);
    int code2 = Outcode(page, p2.x, p2.y);
    // Each round puts one endpoint on an edge; a few rounds settle any segment.
    for (int round = 0; round < 8 && (code1 | code2) != 0; ++round) {
        // Both ends beyond the same edge means the segment cannot cross the view. It is rechecked
        // each round, since moving one end can bring this about.
        if ((code1 & code2) != 0) return;
        if (code1 != 0) {
            if (!MoveOntoEdge(page, a, b, code1, p1)) return;
            code1 = Outcode(page, p1.x, p1.y);
        } else {
            if (!MoveOntoEdge(page, a, b, code2, p2)) return;
            code2 = Outcode(page, p2.x, p2.y);
        }
    }
    // An end still outside after the rounds drops the whole segment.
    if ((code1 | code2) != 0) return;

    // The pixels skipped at the first end keep the dashes where the whole line has them.
    const int64_t skipped = std::max(std::llabs(p1.x - a.x), std::llabs(p1.y - a.y));
    // The 16-bit style fills both halves, so rotating the 32-bit word acts as a 16-bit rotation.
    // Since each pixel first rotates once and then tests bit 0, the pixel i steps from a uses
    // style bit 15 - (i mod 16). 0xFFFF is solid; 0 draws nothing.
    const uint32_t style16 = style & 0xFFFF;
    uint32_t pattern = RotateLeft((style16 << 16) | style16, static_cast<uint32_t>(skipped % 16));

    const int64_t dx = p2.x - p1.x;
    const int64_t dy = p2.y - p1.y;
    // Ties go to the y axis. The loop draws major + 1 pixels, both ends included. For dx 4 and dy
    // 2 the minor offsets for i = 0..4 are 0, 1, 1, 2, 2.
    const bool y_major = std::llabs(dy) >= std::llabs(dx);
    const int64_t major = y_major ? std::llabs(dy) : std::llabs(dx);
    const int64_t step = (y_major ? dy : dx) < 0 ? -1 : 1;
    // Each pixel goes through PlotOn, which rechecks image bounds, so a view reaching past the
    // image is still cut to it.
    for (int64_t i = 0; i <= major; ++i) {
        pattern = RotateLeft(pattern, 1);
        if ((pattern & 1) == 0) continue;
        const int64_t minor_offset =
            major == 0 ? 0 : DivideRoundHalfAway(i * (y_major ? dx : dy), major);
        if (y_major) {
            PlotOn(page, p1.x + minor_offset, p1.y + i * step, colour);
        } else {
            PlotOn(page, p1.x + i * step, p1.y + minor_offset, colour);
        }
    }
}

// The box is cut to the graphics view here, and FillOn then cuts it to the image as well. A box
// wholly outside the view returns early.
void FilledBox(ImagePage& page, PixelPoint a, PixelPoint b, uint32_t colour) {
    const int64_t x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
    const int64_t y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
    if (x2 < page.viewX1 || x1 > page.viewX2 || y2 < page.viewY1 || y1 > page.viewY2) return;
    FillOn(page, std::max<int64_t>(x1, page.viewX1), std::max<int64_t>(y1, page.viewY1),
           std::min<int64_t>(x2, page.viewX2), std::min<int64_t>(y2, page.viewY2), colour);
}

// Bytes of one row of a block of `width_px` pixels for a page of `bits` bits per pixel.
size_t RowBytes(int bits, int64_t width_px) {
    // 1- and 2-bit rows pack pixels from the high bit and round up to whole bytes. 4-bit rows are
    // four planes of ceil(w/8) bytes each. 8-bit rows use a byte per pixel; any other depth is
    // taken as 4 bytes per pixel. Example: w 10 at 4 bits gives 4 * 2 = 8 bytes.
    const auto w = static_cast<size_t>(width_px);
    switch (bits) {
        case 1:
            return (w + 7) / 8;
        case 2:
            return (2 * w + 7) / 8;
        case 4:
            return 4 * ((w + 7) / 8);
        case 8:
            return w;
        default:
            return 4 * w;
    }
}

uint16_t ReadWord(const uint8_t* at) {
    // A little-endian 16-bit word, read byte by byte so the block needs no alignment.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Colour of pixel `x` of a block row.
uint32_t DecodePixel(int bits, const uint8_t* row, size_t row_bytes, int64_t x) {
    // byte and bit serve the 1-bit and 4-bit layouts: pixel x is bit 7 - (x mod 8) of byte x/8,
    // and plane p gives colour bit p. In 2-bit rows pixel 5 sits in byte 1 at shift 4.
    const auto byte = static_cast<size_t>(x >> 3);
    const int bit = 7 - static_cast<int>(x & 7);
    switch (bits) {
        case 1:
            return (row[byte] >> bit) & 1u;
        case 2:
            return (row[static_cast<size_t>(x >> 2)] >> (6 - 2 * (x & 3))) & 3u;
        case 4: {
            const size_t plane_bytes = row_bytes / 4;
            uint32_t colour = 0;
            for (size_t plane = 0; plane < 4; ++plane) {
                colour |= ((row[plane * plane_bytes + byte] >> bit) & 1u) << plane;
            }
            return colour;
        }
        case 8:
            return row[x];
        default: {
            const uint8_t* at = row + static_cast<size_t>(x) * 4;
            return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                   (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
        }
    }
}

void EncodePixel(int bits, uint8_t* row, size_t row_bytes, int64_t x, uint32_t colour) {
    // Bits are only ORed in, so the row must start zeroed. Colour bits beyond the format's width
    // are dropped, and 32-bit pixels are written little-endian.
    const auto byte = static_cast<size_t>(x >> 3);
    const int bit = 7 - static_cast<int>(x & 7);
    switch (bits) {
        case 1:
            row[byte] = static_cast<uint8_t>(row[byte] | ((colour & 1u) << bit));
            break;
        case 2: {
            const auto at = static_cast<size_t>(x >> 2);
            row[at] = static_cast<uint8_t>(row[at] | ((colour & 3u) << (6 - 2 * (x & 3))));
            break;
        }
        case 4: {
            const size_t plane_bytes = row_bytes / 4;
            for (size_t plane = 0; plane < 4; ++plane) {
                uint8_t& target = row[plane * plane_bytes + byte];
                target = static_cast<uint8_t>(target | (((colour >> plane) & 1u) << bit));
            }
            break;
        }
        case 8:
            row[x] = static_cast<uint8_t>(colour);
            break;
        default: {
            uint8_t* at = row + static_cast<size_t>(x) * 4;
            for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(colour >> (8 * i));
        }
    }
}

uint32_t BitsMask(int bits) {
    // Avoids the undefined 1u << 32. At 32 bits every bit takes part in the mask comparison.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// The active page when it can take graphics; error 5 otherwise.
ImagePage* GraphicsPage() {
    // Callers return on nullptr without raising anything further.
    ImagePage* page = Scr_ActivePage();
    if (page == nullptr || page->text != 0 || page->store == nullptr) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return nullptr;
    }
    return page;
}

}  // namespace

PixelPoint Scr_MapPoint(const ImagePage& page, float x, float y) {
    float fx = x;
    float fy = y;
    // State 2 applies the window scale and offset in float before rounding. States 1 and 2 then
    // add the integer view origin. Example: scale 2, offset 10 and x 3.25 give 16.5, which rounds
    // to 16; an origin of 5 makes 21.
    if (page.viewState == 2) {
        fx = x * page.windowScaleX + page.windowOffsetX;
        fy = y * page.windowScaleY + page.windowOffsetY;
    }
    PixelPoint point{RoundTiesToEven(fx), RoundTiesToEven(fy)};
    if (page.viewState == 1 || page.viewState == 2) {
        point.x += page.viewOriginX;
        point.y += page.viewOriginY;
    }
    return point;
}

void Scr_Line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t shape,
              uint32_t style, int32_t given) {
    // A pending error makes the call do nothing, so one failure does not lead to further drawing.
    if (Err_IsPending()) return;
    ImagePage* page = GraphicsPage();
    if (page == nullptr) return;
    // The shape is checked before the last point or drawing colour change, so a rejected call
    // leaves both as they were.
    if (shape < kShapeLine || shape > kShapeFilledBox) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    // Without kLineFirstGiven the line starts at the last point. A relative second point is added
    // after the first point is resolved. The last point is set to the unmapped second point before
    // drawing, so even a line wholly clipped away moves it.
    float first_x = page->lastPointX;
    float first_y = page->lastPointY;
    if ((given & kLineFirstGiven) != 0) {
        first_x = x1;
        first_y = y1;
        if ((given & kLineFirstRelative) != 0) {
            first_x += page->lastPointX;
            first_y += page->lastPointY;
        }
    }
    float second_x = x2;
    float second_y = y2;
    if ((given & kLineSecondRelative) != 0) {
        second_x += first_x;
        second_y += first_y;
    }
    page->lastPointX = second_x;
    page->lastPointY = second_y;
    const uint32_t drawing =
        (given & kLineColourGiven) != 0 ? colour : static_cast<uint32_t>(page->foreground);
    page->drawingColour = drawing;
    // Without a style, 0xFFFF draws every pixel.
    const uint32_t dashes = (given & kLineStyleGiven) != 0 ? (style & 0xFFFF) : 0xFFFF;

    const PixelPoint a = Scr_MapPoint(*page, first_x, first_y);
    const PixelPoint b = Scr_MapPoint(*page, second_x, second_y);
    switch (shape) {
        case kShapeLine:
            DrawSegment(*page, a, b, drawing, dashes);
            break;
        case kShapeBox:
            // The four edges go round from a, and each restarts the dash pattern at its own start.
            // Each corner is plotted by two edges.
            DrawSegment(*page, a, PixelPoint{b.x, a.y}, drawing, dashes);
            DrawSegment(*page, PixelPoint{b.x, a.y}, b, drawing, dashes);
            DrawSegment(*page, b, PixelPoint{a.x, b.y}, drawing, dashes);
            DrawSegment(*page, PixelPoint{a.x, b.y}, a, drawing, dashes);
            break;
        default:
            FilledBox(*page, a, b, drawing);
            break;
    }
}

// Raw coordinates go straight to PlotOn: no mapping, no view clipping and no error for a text
// page.
void Scr_PlotPixel(int32_t x, int32_t y, uint32_t colour) {
    ImagePage* page = Scr_ActivePage();
    if (page != nullptr) PlotOn(*page, x, y, colour);
}

void Scr_FillBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    ImagePage* page = Scr_ActivePage();
    if (page != nullptr) FillOn(*page, x1, y1, x2, y2, colour);
}

size_t Scr_BlockBytes(const ImagePage& page, int32_t width_px, int32_t height_px) {
    // Negative sizes count as zero, so the result is never below the header size.
    return kBlockHeaderBytes + static_cast<size_t>(std::max(height_px, 0)) *
                                   RowBytes(page.bitsPerPixel, std::max(width_px, 0));
}

void Scr_PutBlock(float x, float y, const uint8_t* block, size_t block_bytes, int32_t action,
                  uint32_t mask_colour, int32_t given) {
    if (Err_IsPending()) return;
    ImagePage* page = GraphicsPage();
    if (page == nullptr) return;
    if (action < kPutExclusiveOrPlain || action > kPutExclusiveOr) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    float fx = x;
    float fy = y;
    // Only a relative put moves the last point, and it moves even when a later check rejects the
    // block.
    if ((given & kBlockRelative) != 0) {
        fx += page->lastPointX;
        fy += page->lastPointY;
        page->lastPointX = fx;
        page->lastPointY = fy;
    }
    const PixelPoint at = Scr_MapPoint(*page, fx, fy);

    if (block == nullptr || block_bytes < kBlockHeaderBytes) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    const int bits = page->bitsPerPixel;
    const uint16_t width_field = ReadWord(block);
    const int64_t height = ReadWord(block + 2);
    // The width word counts bits rather than pixels on 2- and 8-bit pages. At 8 bits a word of 40
    // means 5 pixels, and 41 is refused.
    if ((bits == 2 && width_field % 2 != 0) || (bits == 8 && width_field % 8 != 0)) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    const int64_t width = bits == 2 ? width_field / 2 : bits == 8 ? width_field / 8 : width_field;
    const bool clip = (given & kBlockClip) != 0;
    // Without kBlockClip the whole block must lie on the image. A put is never cut to the graphics
    // view.
    if (!clip &&
        (at.x < 0 || at.y < 0 || at.x + width > page->width || at.y + height > page->height)) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    const size_t row_bytes = RowBytes(bits, width);
    // block_bytes is already known to be at least the header, so the subtraction cannot wrap.
    if (block_bytes - kBlockHeaderBytes < static_cast<size_t>(height) * row_bytes) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }

    const uint32_t bits_mask = BitsMask(bits);
    const bool masked = (given & kBlockMask) != 0;
    // When clipping, columns left of the image are skipped and the end is cut at the image width.
    // With at.x -3, width 10 and page width 320, columns 3..9 are drawn. A block wholly off the
    // image runs no iterations.
    const int64_t first_column = std::max<int64_t>(0, -at.x);
    const int64_t end_column = std::min<int64_t>(width, page->width - at.x);
    const int64_t first_row = std::max<int64_t>(0, -at.y);
    const int64_t end_row = std::min<int64_t>(height, page->height - at.y);
    const PixelBatch batch;
    for (int64_t row = first_row; row < end_row; ++row) {
        const uint8_t* source = block + kBlockHeaderBytes + static_cast<size_t>(row) * row_bytes;
        for (int64_t column = first_column; column < end_column; ++column) {
            const uint32_t c = DecodePixel(bits, source, row_bytes, column);
            // Both colours are cut to the page's bit depth, so higher bits of mask_colour never
            // matter.
            if (masked && (c & bits_mask) == (mask_colour & bits_mask)) continue;
            uint8_t* target = PixelAddress(*page, at.x + column, at.y + row);
            // The page's colour is read before every action, including overwrite.
            const uint32_t d = page->bytesPerPixel == 4 ? Pix_Load32(target) : Pix_Load(target);
            uint32_t result = c;
            switch (action) {
                case kPutOverwrite:
                    break;
                case kPutInverted:
                    result = ~c & page->colourMask;
                    break;
                case kPutAnd:
                    result = d & c;
                    break;
                case kPutOr:
                    result = d | c;
                    break;
                default:
                    result = d ^ c;
                    break;
            }
            // Written as the block holds it: only the inverted put keeps within the colour mask.
            if (page->bytesPerPixel == 4) {
                Pix_StoreQuiet32(target, result);
            } else {
                Pix_StoreQuiet(target, static_cast<uint8_t>(result));
            }
        }
    }
}

void Scr_GetBlock(float x1, float y1, float x2, float y2, uint8_t* block, size_t block_bytes) {
    if (Err_IsPending()) return;
    ImagePage* page = GraphicsPage();
    if (page == nullptr) return;
    const PixelPoint a = Scr_MapPoint(*page, x1, y1);
    const PixelPoint b = Scr_MapPoint(*page, x2, y2);
    // Corners may come in either order. Both must lie on the image, not merely on the view.
    const int64_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int64_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    if (!OnImage(*page, left, top) || !OnImage(*page, right, bottom)) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    const int bits = page->bitsPerPixel;
    const int64_t width = right - left + 1;
    const int64_t height = bottom - top + 1;
    // The width word uses the same units as Scr_PutBlock reads, and it must fit 16 bits. At 8
    // bits, 8192 pixels would need 65536, so that width is refused.
    const int64_t width_field = bits == 2 ? 2 * width : bits == 8 ? 8 * width : width;
    const size_t row_bytes = RowBytes(bits, width);
    const size_t needed = kBlockHeaderBytes + static_cast<size_t>(height) * row_bytes;
    if (width_field > 0xFFFF || block == nullptr || block_bytes < needed) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return;
    }
    // The clear is needed because EncodePixel only ORs bits in; it also leaves the spare bits
    // zero. The size words follow in little-endian, as ReadWord expects.
    std::memset(block, 0, needed);
    block[0] = static_cast<uint8_t>(width_field);
    block[1] = static_cast<uint8_t>(width_field >> 8);
    block[2] = static_cast<uint8_t>(height);
    block[3] = static_cast<uint8_t>(height >> 8);
    for (int64_t row = 0; row < height; ++row) {
        uint8_t* target = block + kBlockHeaderBytes + static_cast<size_t>(row) * row_bytes;
        for (int64_t column = 0; column < width; ++column) {
            const uint8_t* source = PixelAddress(*page, left + column, top + row);
            const uint32_t colour =
                page->bytesPerPixel == 4 ? Pix_Load32(source) : Pix_Load(source);
            EncodePixel(bits, target, row_bytes, column, colour);
        }
    }
}

std::vector<uint8_t> Scr_CaptureBlock(float x1, float y1, float x2, float y2) {
    // Only the text check is made here. A missing store, corners off the image and the block size
    // are left to Scr_GetBlock.
    if (Err_IsPending()) return {};
    const ImagePage* page = Scr_ActivePage();
    if (page == nullptr || page->text != 0) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return {};
    }
    const PixelPoint a = Scr_MapPoint(*page, x1, y1);
    const PixelPoint b = Scr_MapPoint(*page, x2, y2);
    // Keeping each size within the page's 16-bit width and height keeps the int32_t casts below
    // exact. An off-image rectangle of fitting size is refused inside Scr_GetBlock, and the
    // pending error then turns the result empty.
    const int64_t width = std::llabs(b.x - a.x) + 1;
    const int64_t height = std::llabs(b.y - a.y) + 1;
    if (width > page->width || height > page->height) {
        Err_Raise(ErrorNumber::IllegalFunctionCall);
        return {};
    }
    std::vector<uint8_t> block(
        Scr_BlockBytes(*page, static_cast<int32_t>(width), static_cast<int32_t>(height)));
    Scr_GetBlock(x1, y1, x2, y2, block.data(), block.size());
    if (Err_IsPending()) return {};
    return block;
}
