// Key names of replay scripts as the window events a real keyboard would send.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "key_names.h"

#include <cctype>
#include <map>

namespace {

using plat::Key;
using plat::KeyMod;

// The key symbol and the character its press types; 0 for keys that type none.
struct KeyInfo {
    Key sym = Key::Unknown;
    uint16_t unicode = 0;
};

// Built on the first call; the names are lowercase and lookups lower the name first, so "Enter"
// and "ENTER" both match.
const std::map<std::string, KeyInfo>& NamedKeys() {
    static const std::map<std::string, KeyInfo> keys = {
        {"enter", {Key::Return, 13}},   {"esc", {Key::Escape, 27}},
        {"space", {Key::Space, 32}},    {"backspace", {Key::Backspace, 8}},
        {"tab", {Key::Tab, 9}},         {"up", {Key::Up, 0}},
        {"down", {Key::Down, 0}},       {"left", {Key::Left, 0}},
        {"right", {Key::Right, 0}},     {"home", {Key::Home, 0}},
        {"end", {Key::End, 0}},         {"pgup", {Key::PageUp, 0}},
        {"pgdn", {Key::PageDown, 0}},   {"insert", {Key::Insert, 0}},
        {"delete", {Key::Delete, 127}}, {"pause", {Key::Pause, 0}},
        {"break", {Key::Break, 0}},     {"f1", {Key::F1, 0}},
        {"f2", {Key::F2, 0}},           {"f3", {Key::F3, 0}},
        {"f4", {Key::F4, 0}},           {"f5", {Key::F5, 0}},
        {"f6", {Key::F6, 0}},           {"f7", {Key::F7, 0}},
        {"f8", {Key::F8, 0}},           {"f9", {Key::F9, 0}},
        {"f10", {Key::F10, 0}},         {"f11", {Key::F11, 0}},
        {"f12", {Key::F12, 0}},
    };
    return keys;
}

std::string Lower(std::string text) {
    // Each byte goes through unsigned char, as std::tolower requires.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

plat::WindowEvent Event(plat::WindowEvent::Kind kind, Key sym, KeyMod mod, uint16_t unicode) {
    plat::WindowEvent event;
    event.kind = kind;
    event.sym = sym;
    event.mod = mod;
    // Only key-down events carry the character; a key-up always has 0.
    event.unicode = kind == plat::WindowEvent::Kind::KeyDown ? unicode : 0;
    return event;
}

// The character a printable key types, and whether Shift is needed for it on a US keyboard.
bool PrintableKey(char c, Key& sym, bool& shift) {
    // The two strings are parallel: shifted[i] is typed by Shift plus the key of plain[i], so '!'
    // maps to the '1' key with Shift.
    static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
    static const std::string plain = "`1234567890-=[]\\;',./";
    const auto uc = static_cast<unsigned char>(c);
    // Only printable ASCII from 32 to 126 is accepted.
    if (uc < 32 || uc > 126) return false;
    shift = false;
    if (std::isupper(uc)) {
        shift = true;
        sym = plat::CharKey(static_cast<char>(std::tolower(uc)));
    } else if (const size_t at = shifted.find(c); at != std::string::npos) {
        shift = true;
        sym = plat::CharKey(plain[at]);
    } else {
        sym = plat::CharKey(c);
    }
    return true;
}

}  // namespace

// Turns "mod+mod+key" into a whole press: modifier downs, the key's down and up, then modifier ups
// in reverse order. Events are pushed only after every check has passed, so on false the vector is
// left empty.
bool Keys_Press(const std::string& name, std::vector<plat::WindowEvent>& events) {
    using Kind = plat::WindowEvent::Kind;
    events.clear();
    bool shift = false, ctrl = false, alt = false;
    std::string rest = name;
    for (;;) {
        const size_t plus = rest.find('+');
        // Splitting stops when there is no '+', when '+' comes first, or when it comes last, so a
        // '+' key survives. Example: "ctrl++" splits off "ctrl", then "+" has its '+' at 0 and
        // becomes the key, typed with Shift.
        if (plus == std::string::npos || plus == 0 || plus + 1 == rest.size()) break;
        // Modifier names ignore case; a repeated modifier just sets its flag again.
        const std::string modifier = Lower(rest.substr(0, plus));
        if (modifier == "shift") {
            shift = true;
        } else if (modifier == "ctrl") {
            ctrl = true;
        } else if (modifier == "alt") {
            alt = true;
        } else {
            return false;
        }
        rest = rest.substr(plus + 1);
    }

    KeyInfo key;
    // A single character is a printable key; anything longer must be a named key.
    if (rest.size() == 1) {
        bool needs_shift = false;
        if (!PrintableKey(rest[0], key.sym, needs_shift)) return false;
        shift = shift || needs_shift;
        key.unicode = static_cast<uint8_t>(rest[0]);
        // Shift turns a lowercase letter into a capital: "shift+a" types 65.
        if (shift && std::islower(static_cast<unsigned char>(rest[0]))) {
            key.unicode = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(rest[0])));
        }
        // Ctrl with a letter gives its control code and overrides Shift's capital: "ctrl+c" and
        // "ctrl+C" both type 3.
        if (ctrl && std::isalpha(static_cast<unsigned char>(rest[0]))) {
            key.unicode =
                static_cast<uint16_t>(std::tolower(static_cast<unsigned char>(rest[0])) - 'a' + 1);
        }
    } else {
        const auto found = NamedKeys().find(Lower(rest));
        if (found == NamedKeys().end()) return false;
        key = found->second;
        // Ctrl+Enter types line feed (10) instead of 13.
        if (ctrl && key.sym == Key::Return) key.unicode = 10;
    }

    // The mask grows as each modifier goes down, so each down event carries every modifier pressed
    // so far, itself included.
    KeyMod mod = KeyMod::None;
    if (shift) {
        mod |= KeyMod::LeftShift;
        events.push_back(Event(Kind::KeyDown, Key::LeftShift, mod, 0));
    }
    if (ctrl) {
        mod |= KeyMod::LeftCtrl;
        events.push_back(Event(Kind::KeyDown, Key::LeftCtrl, mod, 0));
    }
    if (alt) {
        mod |= KeyMod::LeftAlt;
        events.push_back(Event(Kind::KeyDown, Key::LeftAlt, mod, 0));
    }
    events.push_back(Event(Kind::KeyDown, key.sym, mod, key.unicode));
    events.push_back(Event(Kind::KeyUp, key.sym, mod, 0));
    // On release each up event drops its own modifier and those released before it: Alt's up still
    // holds Ctrl and Shift, Ctrl's holds only Shift, and Shift's holds none.
    if (alt) events.push_back(Event(Kind::KeyUp, Key::LeftAlt, mod & ~KeyMod::LeftAlt, 0));
    const KeyMod after_ctrl = mod & ~(KeyMod::LeftAlt | KeyMod::LeftCtrl);
    if (ctrl) events.push_back(Event(Kind::KeyUp, Key::LeftCtrl, after_ctrl, 0));
    if (shift) events.push_back(Event(Kind::KeyUp, Key::LeftShift, KeyMod::None, 0));
    return true;
}

// A space is typed as the named Space key (unicode 32). The result of Keys_Press is ignored, so a
// character outside printable ASCII yields no events.
std::vector<plat::WindowEvent> Keys_TypeChar(char c) {
    std::vector<plat::WindowEvent> events;
    if (c == ' ') {
        Keys_Press("Space", events);
    } else {
        Keys_Press(std::string(1, c), events);
    }
    return events;
}
