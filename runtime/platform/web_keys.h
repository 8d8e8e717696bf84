// The browser's key numbers turned into the window's keys (keys.h): the browser's SDL gives a
// character key its character and any other key its keyboard scan code plus 1024.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "keys.h"

namespace plat {

constexpr Key WebKeySym(uint32_t browser_sym) {
    constexpr uint32_t kScanCoded = 1024;
    constexpr uint32_t kScrollLockKeyCode = 145;  // passed on as the page's own key number
    if (browser_sym == kScrollLockKeyCode) return Key::ScrollLock;
    if (browser_sym < kScanCoded) return static_cast<Key>(browser_sym);
    const uint32_t scan = browser_sym - kScanCoded;
    if (scan >= 58 && scan <= 69) return NthKey(Key::F1, scan - 58);      // F1-F12
    if (scan >= 104 && scan <= 106) return NthKey(Key::F13, scan - 104);  // F13-F15
    if (scan >= 89 && scan <= 97) return NthKey(Key::Kp1, scan - 89);     // keypad 1-9
    switch (scan) {
        case 57:
            return Key::CapsLock;
        case 73:
            return Key::Insert;
        case 74:
            return Key::Home;
        case 75:
            return Key::PageUp;
        case 76:
            return Key::Delete;
        case 77:
            return Key::End;
        case 78:
            return Key::PageDown;
        case 79:
            return Key::Right;
        case 80:
            return Key::Left;
        case 81:
            return Key::Down;
        case 82:
            return Key::Up;
        case 83:
            return Key::NumLock;
        case 84:
            return Key::KpDivide;
        case 85:
            return Key::KpMultiply;
        case 86:
            return Key::KpMinus;
        case 87:
            return Key::KpPlus;
        case 88:
            return Key::KpEnter;
        case 98:
            return Key::Kp0;
        case 99:
            return Key::KpPeriod;
        case 101:
            return Key::Menu;
        case 224:
            return Key::LeftCtrl;
        case 225:
            return Key::LeftShift;
        case 226:
            return Key::LeftAlt;
        case 227:
            return Key::LeftSuper;
        case 228:
            return Key::RightCtrl;
        case 229:
            return Key::RightShift;
        case 230:
            return Key::RightAlt;
        case 231:
            return Key::RightSuper;
        default:
            return Key::Unknown;  // a key the runtime does not know
    }
}

// The character a key event carries: the browser's SDL gives a key that types nothing its key
// number instead, where the classic SDL gives 0.
constexpr uint16_t WebKeyUnicode(Key key, uint32_t unicode) {
    if (key >= Key::Kp0 || key == Key::Pause || unicode > 0xFFFF) return 0;
    return static_cast<uint16_t>(unicode);
}

}  // namespace plat
