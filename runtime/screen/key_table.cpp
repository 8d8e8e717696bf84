// The PC keyboard BIOS's KeyTable (each key's value plain, with Shift, Ctrl and Alt) and the code
// page 437 character of a typed one.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdint>

#include "keyboard.h"
#include "keyboard_parts.h"

namespace {

// Builds, at compile time, the table that Kbd_KeyDown reads. Rows 0 to 255 are indexed by the
// typed character, rows from kKeyTableExtended by the key code's high byte, and rows from
// kKeyTableKeypad by the keypad key. Each row gives the key's scan code and the value it stores
// plain, with Shift, with Ctrl and with Alt, plus extra columns for keypad keys. A value below 256
// is a character; Ext places a scan code in the high byte to mark an extended key, so Ext(59) is
// 0x3B00. CharCode maps a Unicode code point to the character code that the keyboard path uses.
constexpr uint32_t Ext(uint32_t scan) {
    return scan << 8;
}

// PC scan codes of the letters A-Z.
constexpr uint32_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// One key of the main block that types two characters (plain, shifted) with its scan code and
// its Ctrl and Alt values, after the PC keyboard BIOS.
struct TypingKey {
    char plain;
    char shifted;
    uint32_t scan;
    uint32_t ctrl;
    uint32_t alt;
};
constexpr TypingKey kTypingKeys[] = {
    {'1', '!', 2, 0, Ext(120)},  {'2', '@', 3, Ext(3), Ext(121)}, {'3', '#', 4, 0, Ext(122)},
    {'4', '$', 5, 0, Ext(123)},  {'5', '%', 6, 0, Ext(124)},      {'6', '^', 7, 30, Ext(125)},
    {'7', '&', 8, 0, Ext(126)},  {'8', '*', 9, 0, Ext(127)},      {'9', '(', 10, 0, Ext(128)},
    {'0', ')', 11, 0, Ext(129)}, {'-', '_', 12, 31, Ext(130)},    {'=', '+', 13, 0, Ext(131)},
    {'[', '{', 26, 27, Ext(26)}, {']', '}', 27, 29, Ext(27)},     {';', ':', 39, 0, Ext(39)},
    {'\'', '"', 40, 0, Ext(40)}, {'`', '~', 41, 0, Ext(41)},      {'\\', '|', 43, 28, Ext(43)},
    {',', '<', 51, 0, Ext(51)},  {'.', '>', 52, 0, Ext(52)},      {'/', '?', 53, 0, Ext(53)},
};

// The 22 extended keys with values: (scan code of the key, code >> 8, plain, Ctrl, Alt); Shift
// gives the plain value, except for F1-F10.
struct ExtendedKey {
    uint32_t scan;
    uint32_t code;
    uint32_t plain;
    uint32_t shift;
    uint32_t ctrl;
    uint32_t alt;
};

constexpr std::array<KeyTableRow, kKeyTableRows> BuildKeyTable() {
    std::array<KeyTableRow, kKeyTableRows> table{};
    auto character = [&table](uint32_t ch, uint32_t scan, uint32_t plain, uint32_t shift,
                              uint32_t ctrl, uint32_t alt) {
        // Character rows that are never set here keep scanCode 0; Kbd_KeyDown stores those
        // characters with scan 0 instead of reading any column.
        table[ch] = KeyTableRow{ch, scan, plain, shift, ctrl, alt, 0, 0, 0, 0};
    };
    character(8, 14, 8, 8, 127, Ext(14));
    // Tab has no Alt value: a 0 column means StoreValue stores nothing for that combination.
    character(9, 15, 9, Ext(15), Ext(148), 0);
    character(13, 28, 13, 13, 10, 0);
    character(27, 1, 27, 27, 27, 0);
    character(32, 57, 32, 32, 32, 0);
    for (uint32_t i = 0; i < 26; ++i) {
        const uint32_t scan = kLetterScan[i];
        // Both cases share one row shape with the Shift column equal to the letter itself, since
        // the caller has already chosen the case; for example 'C' has scan 46, Ctrl 3 and Alt
        // Ext(46), which is 0x2E00.
        character('A' + i, scan, 'A' + i, 'A' + i, 1 + i, Ext(scan));
        character('a' + i, scan, 'a' + i, 'a' + i, 1 + i, Ext(scan));
    }
    for (const TypingKey& key : kTypingKeys) {
        const auto plain = static_cast<uint32_t>(static_cast<unsigned char>(key.plain));
        const auto shifted = static_cast<uint32_t>(static_cast<unsigned char>(key.shifted));
        // The two characters of a key share its scan, Ctrl and Alt values; a Ctrl value of 0 (as
        // for '1') types nothing, while '2' and '@' both give Ext(3) under Ctrl.
        character(plain, key.scan, plain, plain, key.ctrl, key.alt);
        character(shifted, key.scan, shifted, shifted, key.ctrl, key.alt);
    }

    // These rows are indexed by code, not by scan: F11 has scan 87 but code 133, so Kbd_KeyDown
    // finds it through key code 133 × 256.
    const ExtendedKey extended[] = {
        {87, 133, Ext(133), Ext(133), Ext(137), Ext(139)},  // F11
        {88, 134, Ext(134), Ext(134), Ext(138), Ext(140)},  // F12
        {71, 71, Ext(71), Ext(71), Ext(119), Ext(151)},     // Home
        {72, 72, Ext(72), Ext(72), Ext(141), Ext(152)},     // Up
        {73, 73, Ext(73), Ext(73), Ext(132), Ext(153)},     // PgUp
        {75, 75, Ext(75), Ext(75), Ext(115), Ext(155)},     // Left
        {77, 77, Ext(77), Ext(77), Ext(116), Ext(157)},     // Right
        {79, 79, Ext(79), Ext(79), Ext(117), Ext(159)},     // End
        {80, 80, Ext(80), Ext(80), Ext(145), Ext(160)},     // Down
        {81, 81, Ext(81), Ext(81), Ext(118), Ext(161)},     // PgDn
        {82, 82, Ext(82), Ext(82), Ext(146), Ext(162)},     // Insert
        {83, 83, Ext(83), Ext(83), Ext(147), Ext(163)},     // Delete
    };
    auto extended_row = [&table](const ExtendedKey& key) {
        // The first field holds the key code itself, code × 256, as the row's identity.
        table[kKeyTableExtended + key.code] = KeyTableRow{
            Ext(key.code), key.scan, key.plain, key.shift, key.ctrl, key.alt, 0, 0, 0, 0};
    };
    for (uint32_t i = 0; i < 10; ++i) {  // F1-F10
        // F1 to F10 are the keys whose Shift value differs: F1 gives 0x3B00 plain, Ext(84) with
        // Shift, Ext(94) with Ctrl and Ext(104) with Alt.
        extended_row({59 + i, 59 + i, Ext(59 + i), Ext(84 + i), Ext(94 + i), Ext(104 + i)});
    }
    for (const ExtendedKey& key : extended) extended_row(key);

    // Keypad 0-9 and period: editing key (plain and digit-with-Shift), digit (Shift and digit).
    const uint32_t keypad_scan[11] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
    // Ctrl values in the same keypad order as keypad_scan, stored through Ext; for example keypad
    // 8 (scan 72) gives Ext(141).
    const uint32_t keypad_ctrl[11] = {146, 117, 145, 118, 115, 143, 116, 119, 141, 132, 147};
    for (uint32_t i = 0; i < 11; ++i) {
        // Index 10 is the period key; indexes 0 to 9 are digits '0' to '9'.
        const uint32_t digit = i < 10 ? '0' + i : '.';
        const uint32_t editing = Ext(keypad_scan[i]);
        // The Alt column is 0, so Alt with a keypad digit stores no key; this leaves those keys to
        // the Alt-code entry.
        table[kKeyTableKeypad + i] = KeyTableRow{static_cast<uint32_t>(kKeyPad0) + i,
                                                 keypad_scan[i],
                                                 editing,
                                                 digit,
                                                 Ext(keypad_ctrl[i]),
                                                 0,
                                                 digit,
                                                 0,
                                                 0,
                                                 editing};
    }
    // Divide, multiply, minus, plus: their character except with Ctrl and Alt; then Enter.
    const uint32_t sign_char[4] = {'/', '*', '-', '+'};
    // The four keypad operators occupy keypad rows 11 to 14, straight after the digits and the
    // period.
    const uint32_t sign_scan[4] = {53, 55, 74, 78};
    const uint32_t sign_ctrl[4] = {149, 150, 142, 144};
    // Only divide gets its own Alt value, Ext(164); the other three reuse their scan codes as Alt
    // values.
    const uint32_t sign_alt[4] = {164, 55, 74, 78};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t c = sign_char[i];
        // Rows store the same character plain and shifted, so Shift never changes what an operator
        // key types.
        table[kKeyTableKeypad + 11 + i] = KeyTableRow{static_cast<uint32_t>(kKeyPad0) + 11 + i,
                                                      sign_scan[i],
                                                      c,
                                                      c,
                                                      Ext(sign_ctrl[i]),
                                                      Ext(sign_alt[i]),
                                                      c,
                                                      0,
                                                      0,
                                                      c};
    }
    // Row 15 is keypad Enter: 13 plain and shifted, 10 with Ctrl, Ext(166) with Alt.
    table[kKeyTableKeypad + 15] =
        KeyTableRow{static_cast<uint32_t>(kKeyPadEnter), 28, 13, 13, 10, Ext(166), 13, 0, 0, 13};
    return table;
}

// Built once as a constant expression, so no start-up work or locking is needed to read it.
constexpr std::array<KeyTableRow, kKeyTableRows> kKeyTable = BuildKeyTable();

// ---- Code page 437 --------------------------------------------------------------------------

// Unicode code points of the 256 characters of code page 437.
constexpr uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

int32_t kbd_parts::CharCode(uint32_t code_point) {
    // ASCII code points pass through unchanged, so the table search below only runs for code
    // points above 127.
    if (code_point <= 127) return static_cast<int32_t>(code_point);
    // The first matching byte wins; for example U+00E9 is found at byte 130.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        if (kCp437[byte] == code_point) return static_cast<int32_t>(byte);
    }
    // Fullwidth forms map onto their ASCII counterparts by subtracting 0xFEE0, so U+FF21 becomes
    // 0x41 ('A').
    if (code_point >= 0xFF01 && code_point <= 0xFF5E)
        return static_cast<int32_t>(code_point - 0xFEE0);
    if (code_point == 0x3000) return ' ';
    // Code points that match nothing keep their value, tagged with kKeyForeignChar, so they can
    // never collide with a code-page byte.
    return static_cast<int32_t>(code_point | static_cast<uint32_t>(kKeyForeignChar));
}

const std::array<KeyTableRow, kKeyTableRows>& Kbd_KeyTable() {
    return kKeyTable;
}
