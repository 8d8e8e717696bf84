// The window's key and modifier codes, numbered as the classic SDL 1.2 numbers them.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

namespace plat {

// A key of the keyboard. The numbers are the classic SDL 1.2 ones, because the runtime's key
// codes are built from them (100000 + key) and replay scripts and the keyboard tables rely on
// them; the SDL window checks that its library numbers them the same, the browser's window
// translates its own numbers into these (web_keys.h). A key that types a printable ASCII
// character is numbered by that character (lower case for letters): see CharKey.
enum class Key : uint32_t {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Minus = 45,
    Semicolon = 59,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    Delete = 127,
    World0 = 160,  // keys of other alphabets, World0-World95 in order (see NthKey)
    World95 = 255,
    Kp0 = 256,  // keypad 0-9 in order
    Kp1,
    Kp2,
    Kp3,
    Kp4,
    Kp5,
    Kp6,
    Kp7,
    Kp8,
    Kp9,
    KpPeriod = 266,
    KpDivide,
    KpMultiply,
    KpMinus,
    KpPlus,
    KpEnter,
    Up = 273,
    Down,
    Right,
    Left,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    F1 = 282,  // F1-F15 in order
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    NumLock = 300,
    CapsLock,
    ScrollLock,
    RightShift,
    LeftShift,
    RightCtrl,
    LeftCtrl,
    RightAlt,
    LeftAlt,
    LeftSuper = 311,
    RightSuper,
    SysReq = 317,
    Break,
    Menu,
};

constexpr uint32_t KeyNumber(Key key) {
    return static_cast<uint32_t>(key);
}

// The key `steps` places after `first` in the numbering (keypad digits, F1-F15, world keys).
constexpr Key NthKey(Key first, uint32_t steps) {
    return static_cast<Key>(KeyNumber(first) + steps);
}

// The key that types this printable ASCII character.
constexpr Key CharKey(char c) {
    return static_cast<Key>(static_cast<unsigned char>(c));
}

// The modifier keys and lock states that a key event carries, as bits.
enum class KeyMod : uint16_t {
    None = 0,
    LeftShift = 0x0001,
    RightShift = 0x0002,
    LeftCtrl = 0x0040,
    RightCtrl = 0x0080,
    LeftAlt = 0x0100,
    RightAlt = 0x0200,
    LeftMeta = 0x0400,
    RightMeta = 0x0800,
    Num = 0x1000,
    Caps = 0x2000,
    Mode = 0x4000,
    Shift = LeftShift | RightShift,
    Ctrl = LeftCtrl | RightCtrl,
    Alt = LeftAlt | RightAlt,
};

constexpr uint16_t ModBits(KeyMod mod) {
    return static_cast<uint16_t>(mod);
}
constexpr KeyMod operator|(KeyMod a, KeyMod b) {
    return static_cast<KeyMod>(ModBits(a) | ModBits(b));
}
constexpr KeyMod operator&(KeyMod a, KeyMod b) {
    return static_cast<KeyMod>(ModBits(a) & ModBits(b));
}
constexpr KeyMod operator~(KeyMod a) {
    return static_cast<KeyMod>(static_cast<uint16_t>(~ModBits(a)));
}
constexpr KeyMod& operator|=(KeyMod& a, KeyMod b) {
    return a = a | b;
}
// Whether any of `bits` is set in `mod`.
constexpr bool HasAny(KeyMod mod, KeyMod bits) {
    return (mod & bits) != KeyMod::None;
}

}  // namespace plat
