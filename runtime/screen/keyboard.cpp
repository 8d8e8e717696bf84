// Keyboard: the window's key events turned into runtime key codes, the held-keys list, the stop,
// Pause and full-screen keys, and the shift-state bytes.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "keyboard.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "keyboard_parts.h"
#include "platform.h"
#include "shared_words.h"

using kbd_parts::CharCode;
using kbd_parts::LowByte;
using kbd_parts::StoreKey;

namespace {

using plat::Key;

// ---- Keyboard state (start-up thread) ---------------------------------------------------------

struct HeldKey {
    // Turns the window's key events on the start-up thread into runtime key codes and tracks every
    // code that is down, together with the window key whose release lets it go. Kbd_HandleEvent
    // records the event's key and Ctrl flag, then HandleKeyDownEvent maps a typed character or a
    // non-character key to a code for Kbd_KeyDown, and HandleKeyUpEvent releases whatever that key
    // produced. Kbd_KeyDown first serves the stop key, Pause, the key that ends a pause and
    // Alt+Enter through the shared words, then picks a key-table column by the held modifiers and
    // stores the value in the key ring. Most changes end in Kbd_UpdateShiftBytes, which mirrors
    // modifiers and lock states into three LowMemory bytes.
    int32_t code = 0;
    Key sym = Key::Unknown;  // the key whose release releases this code; Unknown for none
};

struct AltCodeEntry {
    bool active = false;
    bool hasDigits = false;
    uint32_t value = 0;  // wraps in 32 bits; only its value mod 256 is delivered
};

// Runtime keyboard table: the held-keys list, the Alt-code entry and the focus seen by the last
// event pass. Touched only by the start-up thread (event handling), or by a test in its place.
struct KeyboardState {
    std::vector<HeldKey> held;
    AltCodeEntry altCode;
    Key currentSym = Key::Unknown;  // key of the event being handled
    bool currentCtrl = false;       // the event being handled says a Ctrl key is down
    // Starts true, so the first sync that reports no focus releases the keys held at that point.
    bool hadFocus = true;
};
KeyboardState g_keyboard;

// A linear scan; the list holds only the codes currently down plus the Scroll and Insert toggle
// pseudo-codes.
bool InHeldList(int32_t code) {
    return std::any_of(g_keyboard.held.begin(), g_keyboard.held.end(),
                       [code](const HeldKey& key) { return key.code == code; });
}

bool ShiftHeld() {
    return InHeldList(kKeyLeftShift) || InHeldList(kKeyRightShift);
}
bool CtrlHeld() {
    return InHeldList(kKeyLeftCtrl) || InHeldList(kKeyRightCtrl);
}
bool AltHeld() {
    return InHeldList(kKeyLeftAlt) || InHeldList(kKeyRightAlt);
}
// Caps Lock counts as on while its code is in the list; Kbd_SyncLockKeys adds it or takes it out
// as the system reports the toggle.
bool CapsLockOn() {
    return InHeldList(kKeyCapsLock);
}
// AltGr types through left Ctrl and right Alt, with no other modifier.
bool AltGrHeld() {
    return InHeldList(kKeyLeftCtrl) && InHeldList(kKeyRightAlt) && !InHeldList(kKeyRightCtrl) &&
           !InHeldList(kKeyLeftAlt) && !ShiftHeld();
}

void AddHeld(int32_t code, Key sym) {
    // Duplicates are ignored, so a repeated press keeps the releasing key recorded by the first
    // one.
    if (!InHeldList(code)) g_keyboard.held.push_back({code, sym});
}

void RemoveHeld(int32_t code) {
    std::erase_if(g_keyboard.held, [code](const HeldKey& key) { return key.code == code; });
}

void ToggleState(int32_t pseudo_key) {
    if (InHeldList(pseudo_key)) {
        RemoveHeld(pseudo_key);
    } else {
        AddHeld(pseudo_key, Key::Unknown);
    }
}

bool IsPseudoKey(int32_t code) {
    // The pseudo-codes stand for toggle states, not keys, so neither a key release nor a loss of
    // focus removes them.
    return code == kKeyScrollState || code == kKeyInsertState;
}

// Stores a KeyTable value: an extended key as (0, value >> 8), a character with the row's scan.
void StoreValue(uint32_t value, uint32_t row_scan) {
    // A 0 column means the combination has no value, and nothing is stored.
    if (value == 0) return;
    if (value >= 256) {
        // For example Ext(59), which is 0x3B00, is stored as the pair (0, 0x3B).
        StoreKey(0, static_cast<uint8_t>(value >> 8));
    } else {
        StoreKey(static_cast<uint8_t>(value), static_cast<uint8_t>(row_scan));
    }
}

uint32_t ChooseColumn(const KeyTableRow& row) {
    // Alt wins over Ctrl, and Ctrl over Shift: Ctrl+Alt+A stores the Alt value Ext(30).
    if (AltHeld()) return row.alt;
    if (CtrlHeld()) return row.ctrl;
    if (ShiftHeld()) return row.shift;
    return row.plain;
}

// ---- Translation of the window's key events ---------------------------------------------------

// The runtime code of a key that types no character.
int32_t WindowKeyCode(Key sym) {
    return kKeyWindowBase + static_cast<int32_t>(plat::KeyNumber(sym));
}

bool IsAltSym(Key sym) {
    return sym == Key::LeftAlt || sym == Key::RightAlt;
}
bool IsKeypadDigitSym(Key sym) {
    return sym >= Key::Kp0 && sym <= Key::Kp9;
}

int32_t Letter(uint32_t lower_case) {
    // Caps Lock and Shift cancel each other out: with both active, letters come out lower case.
    const bool upper = CapsLockOn() != ShiftHeld();
    return static_cast<int32_t>(upper ? lower_case - 'a' + 'A' : lower_case);
}

void HandleKeyDownEvent(Key sym, uint32_t ch) {
    // Alt-code entry: Alt starts it, keypad digits build the number, any other key cancels it.
    AltCodeEntry& entry = g_keyboard.altCode;
    if (IsAltSym(sym)) {
        // The entry restarts only when no Alt is already down, so pressing the second Alt key
        // keeps the digits typed so far; this check runs before this key is added to the held
        // list.
        if (!AltHeld()) entry = AltCodeEntry{true, false, 0};
    } else if (IsKeypadDigitSym(sym)) {
        if (entry.active) {
            // Typing 6 and then 5 builds 65; the value is delivered when Alt is released.
            entry.value = entry.value * 10 + (plat::KeyNumber(sym) - plat::KeyNumber(Key::Kp0));
            entry.hasDigits = true;
        }
    } else {
        // Any other key, a non-digit included, abandons the entry.
        entry = AltCodeEntry{};
    }

    // Backspace reported as 127 becomes 8; Delete reported as 127 becomes 0, which sends it down
    // the non-character path to 0x5300.
    if (ch == 127 && sym == Key::Backspace) ch = 8;
    if (ch == 127 && sym == Key::Delete) ch = 0;

    if (ch != 0) {
        // A keypad key that typed a character is sent as its window key code, not as the character
        // it typed.
        if (sym >= Key::Kp0 && sym <= Key::KpEnter) {
            Kbd_KeyDown(WindowKeyCode(sym));
            return;
        }
        // Under Ctrl, a control character is mapped back to the key that made it, so that
        // Kbd_KeyDown can choose the Ctrl column: Ctrl+C arrives as 3, becomes 'c' or 'C', and the
        // table's Ctrl column gives 3 again; 10 becomes Enter, whose Ctrl value is 10.
        if (CtrlHeld()) {
            int32_t code = -1;
            if (sym == Key::Backspace)
                code = 8;
            else if (ch == 10)
                code = 13;
            else if (sym == Key::Escape)
                code = 27;
            else if (sym == Key::Space)
                code = 32;
            else if (ch == 30)
                code = '6';
            else if (ch == 27 && sym == Key::LeftBracket)
                code = '[';
            else if (ch == 28 && sym == Key::Backslash)
                code = '\\';
            else if (ch == 29 && sym == Key::RightBracket)
                code = ']';
            else if (ch >= 1 && ch <= 26)
                code = Letter('a' + ch - 1);
            if (code >= 0) {
                Kbd_KeyDown(code);
                return;
            }
        }
        Kbd_KeyDownChar(ch);
        // An event that names no key would never be matched by a key release, so its code is
        // released at once.
        if (sym == Key::Unknown) Kbd_KeyUp(CharCode(ch));
        return;
    }

    const uint32_t number = plat::KeyNumber(sym);
    const auto after = [number](Key first) {
        return static_cast<int32_t>(number - plat::KeyNumber(first));
    };
    constexpr int32_t kF1Scan = 59, kF11Scan = 133;
    int32_t code = -1;
    if (sym >= Key::Kp0 && sym <= Key::KpPeriod) {
        // With no character typed (Num Lock off), keypad digits and the period become editing
        // codes, which assumes Kp0 to KpPeriod are contiguous.
        code = kKeyPadEdit0 + after(Key::Kp0);
    } else if (sym >= Key::KpDivide && sym <= Key::KpEnter) {
        code = WindowKeyCode(sym);
    } else if (sym >= Key::F1 && sym <= Key::F10) {
        // F1 gives 59 × 256, which is 0x3B00, and F10 gives 68 × 256.
        code = (kF1Scan + after(Key::F1)) * 256;
    } else if (sym == Key::F11 || sym == Key::F12) {
        code = (kF11Scan + after(Key::F11)) * 256;
    } else if (sym == Key::Home) {
        code = 0x4700;
    } else if (sym == Key::Up) {
        code = 0x4800;
    } else if (sym == Key::PageUp) {
        code = 0x4900;
    } else if (sym == Key::Left) {
        code = 0x4B00;
    } else if (sym == Key::Right) {
        code = 0x4D00;
    } else if (sym == Key::End) {
        code = 0x4F00;
    } else if (sym == Key::Down) {
        code = 0x5000;
    } else if (sym == Key::PageDown) {
        code = 0x5100;
    } else if (sym == Key::Insert) {
        code = 0x5200;
    } else if (sym == Key::Delete) {
        code = 0x5300;
    } else if (CtrlHeld() && ((number >= 32 && number <= 96) || sym == Key::Backspace ||
                              sym == Key::Tab || sym == Key::Return || sym == Key::Escape)) {
        code = static_cast<int32_t>(number);
    } else if (number >= 'a' && number <= 'z') {
        // Letters that typed nothing, for example under Alt, still follow the case rules: Alt+A
        // gives 'a', whose Alt column is Ext(30).
        code = Letter(number);
    } else if (number < 32 || number > 127) {
        code = WindowKeyCode(sym);
    }
    if (code >= 0) Kbd_KeyDown(code);
}

// Releases every code that the released key produced.
void ReleaseSym(Key sym) {
    // The codes are collected first because Kbd_KeyUp erases from the list being walked.
    std::vector<int32_t> released;
    for (const HeldKey& key : g_keyboard.held) {
        if (key.sym == sym && !IsPseudoKey(key.code)) released.push_back(key.code);
    }
    for (int32_t code : released) Kbd_KeyUp(code);
}

void HandleKeyUpEvent(Key sym) {
    const AltCodeEntry entry = g_keyboard.altCode;
    ReleaseSym(sym);
    if (!IsAltSym(sym)) return;
    g_keyboard.altCode = AltCodeEntry{};
    // A press and release of Alt alone types nothing; Alt with 3, 2, 1 gives 321 % 256, which is
    // 65.
    if (entry.active && entry.hasDigits) {
        // Alt is already released, so the character is typed as itself, not as Alt+key.
        const auto code = static_cast<int32_t>(entry.value % 256);
        // The code is pressed and then released at once, so it does not stay in the held list.
        Kbd_KeyDown(code);
        Kbd_KeyUp(code);
    }
}

// Lock and modifier keys taken from the system: held as if pressed, without the actions their
// presses have (stop, pause, Scroll Lock toggle), which belong to a key typed now.
void HoldFromSystem(int32_t code) {
    // The recorded releasing key is computed back from the code by taking kKeyWindowBase off it.
    AddHeld(code, static_cast<Key>(code - kKeyWindowBase));
}

}  // namespace
// ---- Start-up thread --------------------------------------------------------------------------

void Kbd_HandleEvent(const plat::WindowEvent& event) {
    // The event's key is kept only for this call, so codes added during it record that key for
    // their release; codes added outside an event record Unknown.
    g_keyboard.currentSym = event.sym;
    g_keyboard.currentCtrl = plat::HasAny(event.mod, plat::KeyMod::Ctrl);
    if (event.kind == plat::WindowEvent::Kind::KeyDown) {
        HandleKeyDownEvent(event.sym, event.unicode);
    } else if (event.kind == plat::WindowEvent::Kind::KeyUp) {
        HandleKeyUpEvent(event.sym);
    }
    g_keyboard.currentSym = Key::Unknown;
    g_keyboard.currentCtrl = false;
}

void Kbd_SyncLockKeys(const plat::LockKeyState& state, bool at_startup) {
    if (at_startup) {
        // At start-up every reported key is held without running the actions its press would
        // trigger, and the Scroll toggle becomes its pseudo-code.
        if (state.scroll_toggled) AddHeld(kKeyScrollState, Key::Unknown);
        const std::pair<bool, int32_t> keys[] = {
            {state.scroll_down, kKeyScrollLock}, {state.left_shift, kKeyLeftShift},
            {state.right_shift, kKeyRightShift}, {state.left_ctrl, kKeyLeftCtrl},
            {state.right_ctrl, kKeyRightCtrl},   {state.left_alt, kKeyLeftAlt},
            {state.right_alt, kKeyRightAlt},     {state.caps_toggled, kKeyCapsLock},
            {state.num_toggled, kKeyNumLock},
        };
        for (const auto& [down, code] : keys) {
            if (down) HoldFromSystem(code);
        }
        Kbd_UpdateShiftBytes();
        return;
    }

    // Later syncs follow only the Caps and Num toggles: a toggle turned off elsewhere is released
    // through Kbd_KeyUp.
    const std::pair<bool, int32_t> toggles[] = {{state.caps_toggled, kKeyCapsLock},
                                                {state.num_toggled, kKeyNumLock}};
    for (const auto& [on, code] : toggles) {
        if (on && !InHeldList(code)) {
            HoldFromSystem(code);
            Kbd_UpdateShiftBytes();
        } else if (!on && InHeldList(code)) {
            Kbd_KeyUp(code);
        }
    }

    // Keys held when the window loses input focus are released elsewhere.
    plat::Window* window = plat::Plat().window;
    if (window == nullptr) return;
    const uint8_t app_state = window->app_state();
    // Bit value 2 of the window's app state is read as input focus.
    const bool focused = (app_state & 2) != 0;
    // This runs only on the change from focused to unfocused: every real key is released, except
    // the Caps and Num locks, and any Alt-code entry is dropped.
    if (g_keyboard.hadFocus && !focused) {
        std::vector<int32_t> released;
        for (const HeldKey& key : g_keyboard.held) {
            if (!IsPseudoKey(key.code) && key.code != kKeyCapsLock && key.code != kKeyNumLock) {
                released.push_back(key.code);
            }
        }
        for (int32_t code : released) Kbd_KeyUp(code);
        g_keyboard.altCode = AltCodeEntry{};
    }
    g_keyboard.hadFocus = focused;
}

void Kbd_KeyDown(int32_t code) {
    // Code 0 is kept as kKeyZeroChar, and Kbd_KeyUp maps it the same way, so both sides agree on
    // the entry.
    if (code == 0) code = kKeyZeroChar;
    // This is read before AddHeld, so the toggles below react only to a first press and not to
    // auto-repeat.
    const bool already_down = InHeldList(code);
    AddHeld(code, g_keyboard.currentSym);
    SharedWords& words = Rt_Words();

    // The stop key. Under X11 the Break key never arrives: Ctrl+Break comes as Pause with a
    // Ctrl modifier, which the event may carry even when the Ctrl press went to another window.
    const bool ctrl = CtrlHeld() || g_keyboard.currentCtrl;
    if (code == kKeyBreak ||
        ((code == kKeyPause || code == kKeyScrollLock || code == kKeyF15) && ctrl)) {
        // The stop key stores no key: with the exit intercepted it sets bit value 2 in
        // exitRequest, otherwise it ends the program.
        if (words.exitIntercept.load(std::memory_order_acquire) != 0) {
            words.exitRequest.fetch_or(2, std::memory_order_acq_rel);
        } else {
            words.programEnded.store(1, std::memory_order_release);
        }
        Kbd_UpdateShiftBytes();
        return;
    }
    // The Pause key: the program thread waits at its next statement check.
    if (code == kKeyPause || (code == kKeyNumLock && CtrlHeld())) {
        // Ctrl+Num Lock pauses as well; the pause bit stays set until the next key press.
        words.waitMask.fetch_or(kWaitPause, std::memory_order_acq_rel);
        Rt_RequestCheck();
        Kbd_UpdateShiftBytes();
        return;
    }
    // The key that ends a pause is consumed.
    if ((words.waitMask.load(std::memory_order_acquire) & kWaitPause) != 0) {
        words.waitMask.fetch_and(static_cast<uint8_t>(~kWaitPause), std::memory_order_acq_rel);
        Rt_WakeProgram();
        Kbd_UpdateShiftBytes();
        return;
    }
    // Alt+Enter toggles full screen and is never delivered.
    if (code == 13 && AltHeld()) {
        // This path returns without Kbd_UpdateShiftBytes; the shift bytes are refreshed by the
        // next key event.
        words.fullScreenRequests.fetch_add(1, std::memory_order_acq_rel);
        return;
    }

    const std::array<KeyTableRow, kKeyTableRows>& table = Kbd_KeyTable();
    if ((code >= 0 && code <= 255) || code == kKeyZeroChar) {
        const uint32_t character = code == kKeyZeroChar ? 0 : static_cast<uint32_t>(code);
        const KeyTableRow& row = table[character];
        if (row.scanCode == 0) {
            StoreKey(static_cast<uint8_t>(character), 0);
        } else {
            // AltGr stores the plain column because its Ctrl and Alt belong to typing: AltGr
            // producing '@' stores '@' with scan 3, not '@''s Alt value Ext(121).
            StoreValue(AltGrHeld() ? row.plain : ChooseColumn(row), row.scanCode);
        }
    } else if (code >= kKeyPad0 && code <= kKeyPadEnter) {
        const KeyTableRow& row = table[kKeyTableKeypad + static_cast<size_t>(code - kKeyPad0)];
        // Keypad keys default to the digit column, and Shift uses the other keypad column; Alt on
        // a digit reads a 0 column and stores nothing.
        uint32_t value = row.keypadDigit;
        if (AltHeld()) {
            value = row.alt;
        } else if (CtrlHeld()) {
            value = row.ctrl;
        } else if (ShiftHeld()) {
            value = row.keypadDigitShift;
        }
        StoreValue(value, row.scanCode);
    } else if (code >= kKeyPadEdit0 && code <= kKeyPadEdit0 + 10) {
        const KeyTableRow& row = table[kKeyTableKeypad + static_cast<size_t>(code - kKeyPadEdit0)];
        // Editing codes read the ordinary columns: the editing key plain, and the digit with
        // Shift.
        StoreValue(ChooseColumn(row), row.scanCode);
    } else if (code >= 256 && code <= 65535) {
        const uint32_t scan = static_cast<uint32_t>(code) >> 8;
        // The high byte is the row: Up, 0x4800, reads row 72; a code with no row is stored as (0,
        // scan).
        const KeyTableRow& row = table[kKeyTableExtended + scan];
        if (row.scanCode == 0) {
            StoreKey(0, static_cast<uint8_t>(scan));
        } else {
            StoreValue(ChooseColumn(row), row.scanCode);
        }
        // Insert toggles the insert state only on a first press with no modifier held.
        if (code == kKeyInsert && !already_down && !ShiftHeld() && !CtrlHeld() && !AltHeld()) {
            ToggleState(kKeyInsertState);
        }
    } else if (code == kKeyScrollLock && !CtrlHeld() && !already_down) {
        ToggleState(kKeyScrollState);
    }
    Kbd_UpdateShiftBytes();
}

void Kbd_KeyUp(int32_t code) {
    if (code == 0) code = kKeyZeroChar;
    RemoveHeld(code);
    Kbd_UpdateShiftBytes();
}

void Kbd_KeyDownChar(uint32_t code_point) {
    Kbd_KeyDown(CharCode(code_point));
}

bool Kbd_IsHeld(int32_t code) {
    if (InHeldList(code)) return true;
    // Besides the code itself, a key counts as held when its keypad twin is held: 13 through
    // keypad Enter, and '5' through kKeyPad0 + 5.
    int32_t keypad = -1;
    switch (code) {
        case 13:
            keypad = kKeyPadEnter;
            break;
        case '*':
            keypad = WindowKeyCode(Key::KpMultiply);
            break;
        case '+':
            keypad = WindowKeyCode(Key::KpPlus);
            break;
        case '-':
            keypad = WindowKeyCode(Key::KpMinus);
            break;
        case '.':
            keypad = WindowKeyCode(Key::KpPeriod);
            break;
        case '/':
            keypad = WindowKeyCode(Key::KpDivide);
            break;
        default:
            break;
    }
    if (code >= '0' && code <= '9') keypad = kKeyPad0 + (code - '0');
    // An editing code such as Up, 0x4800, is held when the matching keypad editing key is held:
    // scan 72 is at keypad index 8.
    if (code >= 0x4700 && code <= 0x5300 && code % 256 == 0) {
        // Keypad editing keys in keypad order 0-9, period.
        const int32_t scans[11] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
        for (int32_t i = 0; i < 11; ++i) {
            if (scans[i] == code >> 8) keypad = kKeyPadEdit0 + i;
        }
    }
    return keypad >= 0 && InHeldList(keypad);
}

void Kbd_UpdateShiftBytes() {
    const bool right_shift = InHeldList(kKeyRightShift);
    const bool left_shift = InHeldList(kKeyLeftShift);
    const bool left_ctrl = InHeldList(kKeyLeftCtrl);
    const bool right_ctrl = InHeldList(kKeyRightCtrl);
    const bool left_alt = InHeldList(kKeyLeftAlt);
    const bool right_alt = InHeldList(kKeyRightAlt);
    const bool scroll_on = InHeldList(kKeyScrollState);
    // First byte: right Shift 1, left Shift 2, either Ctrl 4, either Alt 8, Scroll toggle 16, Num
    // Lock 32, Caps Lock 64, Insert toggle 128.
    uint8_t first = 0;
    if (right_shift) first |= 1;
    if (left_shift) first |= 2;
    if (left_ctrl || right_ctrl) first |= 4;
    if (left_alt || right_alt) first |= 8;
    if (scroll_on) first |= 16;
    if (InHeldList(kKeyNumLock)) first |= 32;
    if (InHeldList(kKeyCapsLock)) first |= 64;
    if (InHeldList(kKeyInsertState)) first |= 128;
    uint8_t second = 0;
    if (left_ctrl) second |= 1;
    if (left_alt) second |= 2;
    if (InHeldList(kKeySysReq)) second |= 4;
    if (InHeldList(kKeyPause)) second |= 8;
    if (InHeldList(kKeyScrollLock)) second |= 16;
    if (InHeldList(kKeyInsert)) second |= 128;
    // The third byte always carries 0x10, with right Ctrl adding 4 and right Alt adding 8; left
    // Shift plus right Alt gives bytes 10, 0 and 0x18.
    uint8_t third = 0x10;
    if (right_ctrl) third |= 4;
    if (right_alt) third |= 8;
    LowByte(kLowMemShiftState1).store(first, std::memory_order_relaxed);
    LowByte(kLowMemShiftState2).store(second, std::memory_order_relaxed);
    LowByte(kLowMemShiftState3).store(third, std::memory_order_relaxed);
}

void Kbd_Reset() {
    // After a reset the list is empty, so the shift bytes become 0, 0 and 0x10, and the ring
    // starts empty.
    g_keyboard = KeyboardState{};
    Kbd_ClearRing();
    Kbd_UpdateShiftBytes();
}
