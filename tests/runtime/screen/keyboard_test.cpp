// Tests of the keyboard: window key events through the translation, KeyTable and ring to Kbd_Inkey,
// Alt-code entry, lock and shift state, the stop, Pause and full-screen keys.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "errors.h"
#include "low_memory.h"
#include "platform.h"
#include "shared_words.h"

namespace {

using namespace std::string_literals;
using plat::Key;
using plat::KeyMod;

// A clock whose sleeps are a tenth of real time.
class QuickClock final : public plat::Clock {
  public:
    // The reported time stays at zero for the whole test, so code that measures elapsed
    // milliseconds through this clock sees none pass; only the sleeps below take real time.
    uint32_t ticks_ms() override { return 0; }
    // A request of 0 only yields the thread; any other request sleeps 100 microseconds per
    // millisecond asked, so delay_ms(50) sleeps 5 ms.
    void delay_ms(uint32_t delay_ms) override {
        if (delay_ms == 0) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100 * delay_ms));
        }
    }
    // Returns a default-built TimeOfDay.
    plat::TimeOfDay local_time() override { return {}; }
};

// A window that only answers app_state; the rest is never called by the keyboard.
class FocusWindow final : public plat::Window {
  public:
    // No event is ever reported, so these tests feed keys to Kbd_HandleEvent directly rather than
    // through the window's queue.
    bool poll_event(plat::WindowEvent&) override { return false; }
    void inject_event(const plat::WindowEvent&) override {}
    // Answers with the public state field, which the focus test changes between calls to
    // Kbd_SyncLockKeys.
    uint8_t app_state() override { return state; }
    void enable_key_repeat(int, int) override {}
    // Returns default lock state; the tests pass the lock state they want to Kbd_SyncLockKeys
    // themselves.
    plat::LockKeyState lock_keys() override { return {}; }
    std::vector<plat::ScreenSize> full_screen_sizes(bool& any_size) override {
        any_size = false;
        return {};
    }
    plat::VideoSurface* set_video_mode(int, int, bool) override { return nullptr; }
    void update() override {}
    void set_caption(const std::string&) override {}
    void set_icon_bmp(const uint8_t*, size_t) override {}
    void set_cursor(const std::vector<std::string>&, int, int) override {}
    void show_cursor(bool) override {}
    void free_cursor() override {}
    // Starts at 7, the value the focus test restores; while it reports 1, keys held before are
    // expected to be released.
    uint8_t state = 7;
};

// Builds a KeyDown event and hands it straight to the keyboard; ch is the character the window
// would deliver, 0 meaning none, so a test can press a key with or without its character.
void Down(Key sym, uint16_t ch = 0, KeyMod mod = KeyMod::None) {
    plat::WindowEvent event;
    event.kind = plat::WindowEvent::Kind::KeyDown;
    event.sym = sym;
    event.mod = mod;
    event.unicode = ch;
    Kbd_HandleEvent(event);
}

// A release carries only the key; unicode and mod keep their default values.
void Up(Key sym) {
    plat::WindowEvent event;
    event.kind = plat::WindowEvent::Kind::KeyUp;
    event.sym = sym;
    Kbd_HandleEvent(event);
}

// A press followed by its release, so the key is not left held.
void Type(Key sym, uint16_t ch = 0) {
    Down(sym, ch);
    Up(sym);
}

// A key that types a printable character, named by that character.
void Down(char key, uint16_t ch = 0) {
    // The character picks the window key through plat::CharKey; the delivered character stays a
    // separate argument, so a letter key can be pressed with no character at all.
    Down(plat::CharKey(key), ch);
}
void Up(char key) {
    Up(plat::CharKey(key));
}
void Type(char key, uint16_t ch = 0) {
    Type(plat::CharKey(key), ch);
}

// Everything in the ring, key by key.
std::vector<std::string> Drain() {
    // Calls Kbd_Inkey until it returns an empty string, so it also returns nothing while an error
    // is pending and leaves the ring untouched then.
    std::vector<std::string> keys;
    for (RtString key = Kbd_Inkey(); !key.empty(); key = Kbd_Inkey()) keys.push_back(key);
    return keys;
}

// Joins the keys, so key boundaries are lost but the two bytes of an extended key stay visible.
std::string DrainJoined() {
    std::string all;
    for (const std::string& key : Drain()) all += key;
    return all;
}

// Reads one byte of the runtime's low-memory block at the given address.
uint8_t LowByte(size_t address) {
    return Rt_LowMemory()[address];
}

// Each test starts with only the quick clock installed, no pending error, fresh shared words and
// an empty keyboard state.
class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::Platform platform;
        platform.clock = &clock_;
        plat::Plat_Install(platform);
        Err_Reset();
        Rt_ResetWords();
        Kbd_Reset();
    }
    // Installing an empty Platform on the way out keeps any later user of the platform from
    // reaching clock_, which is destroyed with the fixture.
    void TearDown() override {
        Err_Reset();
        Rt_ResetWords();
        Kbd_Reset();
        plat::Plat_Install(plat::Platform{});
    }
    // Installed by pointer in SetUp, so it must live as long as the fixture.
    QuickClock clock_;
};

// ---- The edge cases of single keys -------------------------------------------------------------

TEST_F(KeyboardTest, SingleKeys) {
    // With no character, an extended key comes back as a NUL byte then its scan code: Up is 72,
    // 'H'.
    Type(Key::Up);
    EXPECT_EQ(Kbd_Inkey(), "\0H"s);
    Type(Key::F1);
    // F1 is scan 59, ';'.
    EXPECT_EQ(Kbd_Inkey(), "\0;"s);
    Type(Key::Return, 13);
    EXPECT_EQ(Kbd_Inkey(), "\r");
    Type(Key::Escape, 27);
    EXPECT_EQ(Kbd_Inkey(), "\x1B");
    Type(Key::Backspace, 8);
    EXPECT_EQ(Kbd_Inkey(), "\b");
    // The key decides, not the character: Backspace with 127 still gives 8, while Delete with 127
    // gives the extended pair below.
    Type(Key::Backspace, 127);  // some systems type DEL for Backspace
    EXPECT_EQ(Kbd_Inkey(), "\b");
    Type(Key::Delete, 127);
    // Delete is scan 83, 'S'.
    EXPECT_EQ(Kbd_Inkey(), "\0S"s);
    Type(Key::Right);
    EXPECT_EQ(Kbd_Inkey(), "\0M"s);
    // Once the ring is empty, Kbd_Inkey returns an empty string rather than waiting.
    EXPECT_EQ(Kbd_Inkey(), "");
}

// The ring has room for fifteen keys; the sixteenth key, 'p', is dropped, not the oldest.
TEST_F(KeyboardTest, SixteenKeysWithoutPollingGiveTheFirstFifteen) {
    const std::string letters = "abcdefghijklmnop";
    for (char c : letters) Type(c, static_cast<uint16_t>(c));
    std::vector<std::string> expected;
    for (int i = 0; i < 15; ++i) expected.emplace_back(1, letters[static_cast<size_t>(i)]);
    EXPECT_EQ(Drain(), expected);
    // The ring works on after being full.
    Type('q', 'q');
    // After draining, head and tail are equal again, so one more key is stored and read normally.
    EXPECT_EQ(Drain(), std::vector<std::string>{"q"});
}

TEST_F(KeyboardTest, RingOffsetsRunFromThirtyToSixtyAndWrap) {
    // Head and tail are little-endian 16-bit words stored in two consecutive bytes.
    auto word = [](size_t address) { return LowByte(address) | (LowByte(address + 1) << 8); };
    // Equal head and tail mean an empty ring.
    EXPECT_EQ(word(kLowMemKeyRingHead), 30);
    EXPECT_EQ(word(kLowMemKeyRingTail), 30);
    Type('a', 'a');
    // Each entry takes two bytes, so storing a key moves the tail from 30 to 32.
    EXPECT_EQ(word(kLowMemKeyRingTail), 32);
    // Offset 30 is counted from 0x400: 0x400 plus 30 is 0x41E, and it holds the character byte,
    // followed by the scan code.
    EXPECT_EQ(LowByte(0x41E), 'a');
    EXPECT_EQ(LowByte(0x41F), 30);  // the scan code of A
    EXPECT_EQ(Kbd_Inkey(), "a");
    // Reading a key moves the head past the two bytes it took.
    EXPECT_EQ(word(kLowMemKeyRingHead), 32);
    // Each key is read as soon as it is typed, so the ring never fills while head and tail travel
    // 15 slots, 30 bytes.
    for (int i = 0; i < 15; ++i) {
        Type('b', 'b');
        EXPECT_EQ(Kbd_Inkey(), "b");
    }
    EXPECT_EQ(word(kLowMemKeyRingHead), 30);  // 32 and 15 slots on: past 60 it wraps to 30
    EXPECT_EQ(word(kLowMemKeyRingTail), 30);
}

// A pending error makes Kbd_Inkey return nothing without taking the key; after Err_Reset the same
// key is still first in the ring.
TEST_F(KeyboardTest, InkeyReturnsNothingWhileAnErrorIsPendingAndKeepsTheKey) {
    Type('a', 'a');
    Err_Raise(5);
    EXPECT_EQ(Kbd_Inkey(), "");
    Err_Reset();
    EXPECT_EQ(Kbd_Inkey(), "a");
}

// Repeated presses without a release each store the key again; after the release, Left's code
// 0x4B00 (scan 75, 'K', shifted up 8 bits) is no longer held.
TEST_F(KeyboardTest, KeyRepeatEntersTheRingAgain) {
    Down(Key::Left);
    Down(Key::Left);
    Down(Key::Left);
    Up(Key::Left);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"\0K"s, "\0K"s, "\0K"s}));
    EXPECT_FALSE(Kbd_IsHeld(0x4B00));
}

// ---- Alt-code entry ---------------------------------------------------------------------------

TEST_F(KeyboardTest, AltSixFiveOnTheKeypadGivesA) {
    // Runs once with Num Lock on, where the window delivers the digit, and once with it off, where
    // it delivers none; 65 must give 'A' both ways.
    for (bool num_lock : {true, false}) {
        Down(Key::LeftAlt);
        Type(Key::Kp6, num_lock ? '6' : 0);
        Type(Key::Kp5, num_lock ? '5' : 0);
        Up(Key::LeftAlt);
        EXPECT_EQ(Drain(), std::vector<std::string>{"A"}) << num_lock;
        // Neither Alt nor the produced character is left held after the code is delivered.
        EXPECT_FALSE(Kbd_IsHeld(kKeyLeftAlt));
        EXPECT_FALSE(Kbd_IsHeld('A'));
    }
}

// Either Alt works; plat::NthKey(Key::Kp0, digit) picks the keypad key digit places after Kp0, and
// each Alt release ends one code, so three separate keys arrive.
TEST_F(KeyboardTest, AltCodeTakesTheValueModulo256) {
    Down(Key::RightAlt);
    for (uint32_t digit : {3u, 2u, 1u}) Type(plat::NthKey(Key::Kp0, digit), 0);  // 321 -> 65
    Up(Key::RightAlt);
    Down(Key::LeftAlt);
    for (uint32_t digit : {1u, 3u, 0u}) Type(plat::NthKey(Key::Kp0, digit), 0);  // 130: e acute
    Up(Key::LeftAlt);
    Down(Key::LeftAlt);
    for (uint32_t digit : {2u, 5u, 6u}) Type(plat::NthKey(Key::Kp0, digit), 0);  // 256 -> 0
    Up(Key::LeftAlt);
    // 321 less 256 is 65, 'A'; 256 less 256 is 0, which still arrives as a one-byte key rather
    // than as nothing.
    EXPECT_EQ(Drain(), (std::vector<std::string>{"A", "\x82", "\0"s}));
}

// A key other than a keypad digit while Alt is held drops the digits entered so far; Alt+X gives
// X's scan 45, '-', and the later digit and the Alt release add nothing.
TEST_F(KeyboardTest, AnotherKeyCancelsAltCodeEntry) {
    Down(Key::LeftAlt);
    Type(Key::Kp6, 0);
    Type('x', 'x');  // Alt+X
    Type(Key::Kp5, 0);
    Up(Key::LeftAlt);
    EXPECT_EQ(Drain(), std::vector<std::string>{"\0-"s});
}

// Alt pressed and released with no digits stores no key.
TEST_F(KeyboardTest, AltAloneTypesNothing) {
    Type(Key::LeftAlt);
    Type(Key::RightAlt);
    EXPECT_EQ(Kbd_Inkey(), "");
}

// ---- Caps Lock, Shift, Ctrl -----------------------------------------------------------------

TEST_F(KeyboardTest, CapsLockAndShiftTogetherGiveSmallLetters) {
    // Caps Lock is set through the system lock state, not by pressing the key.
    plat::LockKeyState state;
    state.caps_toggled = true;
    Kbd_SyncLockKeys(state, false);
    Type('a');  // no character delivered: the letter comes from the key
    Down(Key::LeftShift);
    Type('a');
    Up(Key::LeftShift);
    // Caps Lock alone gives a capital; Shift with Caps Lock turns it back to a small letter.
    EXPECT_EQ(Drain(), (std::vector<std::string>{"A", "a"}));
    Type('a');
    EXPECT_EQ(Kbd_Inkey(), "A");
    // Clearing the system state turns small letters back on.
    Kbd_SyncLockKeys(plat::LockKeyState{}, false);
    Type('a');
    EXPECT_EQ(Kbd_Inkey(), "a");
}

// Ctrl with a letter gives its place in the alphabet, a as 1, z as 26, whether or not the window
// delivers that byte.
TEST_F(KeyboardTest, CtrlLettersGiveTheirControlBytes) {
    Down(Key::LeftCtrl);
    Type('a', 1);
    Type('z', 26);
    Type('a');  // Ctrl+A without a character
    Up(Key::LeftCtrl);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"\x01", "\x1A", "\x01"}));
}

// Ctrl+2 with no character gives the extended pair 0 and 3; Ctrl+Minus gives 0x1F; Ctrl+Enter
// delivers 10; Space and Escape come through unchanged.
TEST_F(KeyboardTest, CtrlWithPunctuation) {
    Down(Key::LeftCtrl);
    Type(Key::LeftBracket, 27);
    Type(Key::Backslash, 28);
    Type(Key::RightBracket, 29);
    Type('6', 30);
    Type('2');
    Type(Key::Minus);
    Type(Key::Return, 10);
    Type(Key::Space, 32);
    Type(Key::Escape, 27);
    Up(Key::LeftCtrl);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"\x1B", "\x1C", "\x1D", "\x1E", "\0\x03"s, "\x1F",
                                                 "\n", " ", "\x1B"}));
}

// Ctrl and right Alt held together with a delivered character give that plain character, not a
// Ctrl or Alt code.
TEST_F(KeyboardTest, AltGrTypesThePlainCharacter) {
    Down(Key::LeftCtrl);
    Down(Key::RightAlt);
    Type(Key::Semicolon, '@');
    Up(Key::RightAlt);
    Up(Key::LeftCtrl);
    EXPECT_EQ(Drain(), std::vector<std::string>{"@"});
}

// Characters outside ASCII are mapped to single code page 437 bytes; one with no mapping stores no
// key, so six presses give five keys.
TEST_F(KeyboardTest, TypedCharactersOutsideAscii) {
    Type(Key::World0, 0x00E8);                   // e grave
    Type(plat::NthKey(Key::World0, 1), 0x00E0);  // a grave
    Type(plat::NthKey(Key::World0, 2), 0xFF21);  // full-width A
    Type(plat::NthKey(Key::World0, 3), 0x3000);  // ideographic space
    Type(plat::NthKey(Key::World0, 4), 0x4E2D);  // not in code page 437: no key
    Type(plat::NthKey(Key::World0, 5), 0x2591);  // light shade
    EXPECT_EQ(Drain(), (std::vector<std::string>{"\x8A", "\x85", "A", " ", "\xB0"}));
}

// The character is stored but not left held, since no window key exists whose release would clear
// it.
TEST_F(KeyboardTest, CharacterWithoutAKeyIsReleasedAtOnce) {
    Down(Key::Unknown, 'x');
    EXPECT_EQ(Kbd_Inkey(), "x");
    EXPECT_FALSE(Kbd_IsHeld('x'));
}

// Modifiers, lock keys, keys outside the table and punctuation without a character all store
// nothing.
TEST_F(KeyboardTest, KeysWithoutCharacterGiveNothing) {
    Type(Key::LeftShift);
    Type(Key::LeftCtrl);
    Type(Key::NumLock);
    Type(Key::F13);
    Type(Key::Menu);
    Type(Key::Minus);  // punctuation without a character
    EXPECT_EQ(Kbd_Inkey(), "");
}

// ---- Held keys and the shift-state bytes -------------------------------------------------------

TEST_F(KeyboardTest, HeldKeysFollowTheirWindowKeys) {
    Down('a', 'a');
    EXPECT_TRUE(Kbd_IsHeld('a'));
    Up('a');
    EXPECT_FALSE(Kbd_IsHeld('a'));
    Down(Key::Kp5, '5');
    // Keypad 5 with its digit marks '5' held.
    EXPECT_TRUE(Kbd_IsHeld('5'));  // a digit finds its keypad key
    Up(Key::Kp5);
    EXPECT_FALSE(Kbd_IsHeld('5'));
    Down(Key::Kp8, 0);
    // With no character, keypad 8 marks Up's code, scan 72 (0x48) shifted up 8 bits.
    EXPECT_TRUE(Kbd_IsHeld(0x4800));  // Up finds keypad 8 as an editing key
    Up(Key::Kp8);
    Down(Key::KpEnter, 13);
    EXPECT_TRUE(Kbd_IsHeld(13));
    Up(Key::KpEnter);
    EXPECT_FALSE(Kbd_IsHeld(13));
    // Empties the keys these presses stored.
    Drain();
}

TEST_F(KeyboardTest, ShiftStateBytes) {
    // At rest the first byte is 0 and the third is 0x10.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 0);
    EXPECT_EQ(LowByte(kLowMemShiftState3), 0x10);
    Down(Key::RightShift);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 1);
    Down(Key::LeftShift);
    // Right Shift is bit 1 and left Shift bit 2, so both give 3.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 3);
    Up(Key::RightShift);
    Up(Key::LeftShift);
    Down(Key::LeftCtrl);
    // Left Ctrl sets the Ctrl bit 4 in the first byte and bit 1 in the second.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 4);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 1);
    Up(Key::LeftCtrl);
    Down(Key::RightCtrl);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 4);
    // Right Ctrl sets the same Ctrl bit in the first byte but bit 0x04 in the third instead of the
    // second: 0x10 plus 4 is 0x14.
    EXPECT_EQ(LowByte(kLowMemShiftState2), 0);
    EXPECT_EQ(LowByte(kLowMemShiftState3), 0x14);
    Up(Key::RightCtrl);
    Down(Key::LeftAlt);
    // Left Alt sets 8 in the first byte and 2 in the second.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 8);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 2);
    Up(Key::LeftAlt);
    Down(Key::RightAlt);
    // Right Alt adds 0x08 to the third byte: 0x18.
    EXPECT_EQ(LowByte(kLowMemShiftState3), 0x18);
    Up(Key::RightAlt);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 0);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 0);
    EXPECT_EQ(LowByte(kLowMemShiftState3), 0x10);
    plat::LockKeyState locks;
    locks.caps_toggled = true;
    locks.num_toggled = true;
    Kbd_SyncLockKeys(locks, false);
    // Caps Lock and Num Lock together set 32 and 64, 96.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 32 | 64);
    Kbd_SyncLockKeys(plat::LockKeyState{}, false);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 0);
}

// The first press toggles bit 128 of the first byte and sets 128 in the second while held; a
// repeat does not toggle, the release clears only the held bit, and Shift+Insert leaves the toggle
// alone.
TEST_F(KeyboardTest, InsertTogglesTheInsertState) {
    Down(Key::Insert);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 128);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 128);
    Down(Key::Insert);  // a repeat does not toggle again
    EXPECT_EQ(LowByte(kLowMemShiftState1), 128);
    Up(Key::Insert);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 128);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 0);
    Type(Key::Insert);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 0);
    Down(Key::LeftShift);
    Type(Key::Insert);  // Shift+Insert does not toggle
    Up(Key::LeftShift);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 0);
    // Every one of the four presses, the repeat included, stores Insert's pair, scan 82 'R'.
    EXPECT_EQ(Drain(), (std::vector<std::string>{"\0R"s, "\0R"s, "\0R"s, "\0R"s}));
}

// Scroll Lock follows the Insert pattern with bit 16: toggled on the first press, held bit cleared
// on release, no key stored and no stop.
TEST_F(KeyboardTest, ScrollLockTogglesItsState) {
    Down(Key::ScrollLock);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 16);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 16);
    Down(Key::ScrollLock);  // repeat
    Up(Key::ScrollLock);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 16);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 0);
    Type(Key::ScrollLock);
    EXPECT_EQ(LowByte(kLowMemShiftState1), 0);
    EXPECT_EQ(Kbd_Inkey(), "");
    EXPECT_EQ(Rt_Words().programEnded.load(), 0);
}

// Passing true takes the given keys as already held at start-up.
TEST_F(KeyboardTest, LockKeysAtStartUp) {
    plat::LockKeyState state;
    state.caps_toggled = true;
    state.num_toggled = true;
    state.scroll_toggled = true;
    state.scroll_down = true;
    state.left_ctrl = true;
    state.right_alt = true;
    Kbd_SyncLockKeys(state, true);
    // Left Ctrl 4, Alt 8 from right Alt, Scroll Lock 16 and the two locks 32 and 64.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 4 | 8 | 16 | 32 | 64);
    // Left Ctrl 1 and Scroll Lock held 16; right Alt goes to the third byte as 0x08.
    EXPECT_EQ(LowByte(kLowMemShiftState2), 1 | 16);
    EXPECT_EQ(LowByte(kLowMemShiftState3), 0x18);
    // Keys held at start-up act as held keys, not as the keys they would be if typed now:
    // Ctrl with Num Lock is no Pause, Ctrl with Scroll Lock no stop key.
    EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    EXPECT_EQ(Rt_Words().programEnded.load(), 0);
    EXPECT_TRUE(Kbd_IsHeld(kKeyScrollState));
    // Their releases clear them.
    Up(Key::LeftCtrl);
    Up(Key::RightAlt);
    Up(Key::ScrollLock);
    // Only the three lock toggles remain, 16, 32 and 64.
    EXPECT_EQ(LowByte(kLowMemShiftState1), 16 | 32 | 64);
    EXPECT_EQ(LowByte(kLowMemShiftState2), 0);
}

// This test installs a window so the keyboard can read app_state during Kbd_SyncLockKeys.
TEST_F(KeyboardTest, KeysHeldWhenTheWindowLosesFocusAreReleased) {
    FocusWindow window;
    plat::Platform platform;
    platform.clock = &clock_;
    platform.window = &window;
    plat::Plat_Install(platform);
    plat::LockKeyState locks;
    locks.caps_toggled = true;
    Kbd_SyncLockKeys(locks, false);
    Down(Key::LeftAlt);
    Down(Key::Tab, 9);  // Alt+Tab: the release goes to another window
    window.state = 1;
    Kbd_SyncLockKeys(locks, false);
    // With the window reporting 1, held keys such as Alt are released, while Caps Lock, taken from
    // the system state, stays held.
    EXPECT_FALSE(Kbd_IsHeld(kKeyLeftAlt));
    EXPECT_TRUE(Kbd_IsHeld(kKeyCapsLock));
    window.state = 7;
    Kbd_SyncLockKeys(locks, false);
    Type('a', 'a');
    // Alt was released, so 'a' comes back plain rather than as Alt+A.
    EXPECT_EQ(Kbd_Inkey(), "a");
}

// ---- Stop, Pause, full screen ---------------------------------------------------------------

TEST_F(KeyboardTest, CtrlBreakEndsTheProgram) {
    // Ctrl+Break ends the program outright: no exit request and no key stored.
    Down(Key::LeftCtrl);
    Type(Key::Break);
    Up(Key::LeftCtrl);
    // The exchange resets the flag so each later check starts from 0.
    EXPECT_EQ(Rt_Words().programEnded.exchange(0), 1);
    EXPECT_EQ(Rt_Words().exitRequest.load(), 0);
    EXPECT_EQ(Kbd_Inkey(), "");

    // X11 reports Ctrl+Break as the Pause key with Ctrl among its modifiers, after the Ctrl
    // press itself; with either Ctrl it stops the program and does not pause it.
    for (const auto& [ctrl_sym, ctrl_mod] : {std::pair{Key::LeftCtrl, KeyMod::LeftCtrl},
                                             std::pair{Key::RightCtrl, KeyMod::RightCtrl}}) {
        // Ctrl is pressed with its own modifier, then Pause carries the same modifier.
        Down(ctrl_sym, 0, ctrl_mod);
        Down(Key::Pause, 0, ctrl_mod);
        Up(Key::Pause);
        Up(ctrl_sym);
        EXPECT_EQ(Rt_Words().programEnded.exchange(0), 1);
        EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    }
    // The modifier alone is enough when the Ctrl press went to another window.
    Down(Key::Pause, 0, KeyMod::LeftCtrl);
    Up(Key::Pause);
    EXPECT_EQ(Rt_Words().programEnded.exchange(0), 1);
    EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    Type('a', 'a');  // nothing waits for a key that would end a pause
    EXPECT_EQ(Kbd_Inkey(), "a");
}

// Ctrl+Scroll Lock and Ctrl+F15 stop the program with either Ctrl; F15 without Ctrl does not.
TEST_F(KeyboardTest, CtrlScrollLockAndCtrlF15AreStopKeysToo) {
    Down(Key::RightCtrl);
    Type(Key::ScrollLock);
    EXPECT_EQ(Rt_Words().programEnded.exchange(0), 1);
    EXPECT_EQ(LowByte(kLowMemShiftState1) & 16, 0);  // the Scroll Lock state did not toggle
    Type(Key::F15);
    EXPECT_EQ(Rt_Words().programEnded.exchange(0), 1);
    Up(Key::RightCtrl);
    Type(Key::F15);
    EXPECT_EQ(Rt_Words().programEnded.load(), 0);
}

// With the stop intercepted, the program is not ended; exitRequest is set to 2 instead.
TEST_F(KeyboardTest, StopKeyIsReportedToAProgramThatInterceptsIt) {
    Rt_Words().exitIntercept = 1;
    Type(Key::Break);
    EXPECT_EQ(Rt_Words().programEnded.load(), 0);
    EXPECT_EQ(Rt_Words().exitRequest.load(), 2);
}

// Alt+Enter with either Alt adds one full-screen request and stores no key; plain Enter is stored
// and adds none.
TEST_F(KeyboardTest, AltEnterIsAFullScreenRequestAndNeverDelivered) {
    Down(Key::LeftAlt);
    Type(Key::Return, 13);
    Up(Key::LeftAlt);
    Down(Key::RightAlt);
    Type(Key::Return, 13);
    Up(Key::RightAlt);
    EXPECT_EQ(Rt_Words().fullScreenRequests.load(), 2);
    EXPECT_EQ(Kbd_Inkey(), "");
    Type(Key::Return, 13);
    EXPECT_EQ(Kbd_Inkey(), "\r");
    EXPECT_EQ(Rt_Words().fullScreenRequests.load(), 2);
}

// Pause sets its wait bit and asks for a statement check; its held bit 8 in the second byte clears
// again on release.
TEST_F(KeyboardTest, PauseHoldsTheProgramAtItsStatementCheckUntilAnotherKey) {
    Type(Key::Pause);
    EXPECT_EQ(Rt_Words().waitMask.load() & kWaitPause, kWaitPause);
    EXPECT_EQ(Rt_Words().checkRequest.load(), 1);
    EXPECT_EQ(LowByte(kLowMemShiftState2) & 8, 0);  // released again

    std::atomic<bool> passed{false};
    // Err_EndStatement on another thread is expected to block while the pause bit is set.
    std::thread program([&passed] {
        Err_EndStatement(100);
        passed = true;
    });
    // However long the program thread runs, it stays at its check while paused.
    for (int i = 0; i < 20 && !passed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait above lasts at most 20 times 2 ms.
    EXPECT_FALSE(passed.load());

    // The key that ends the pause lets the program thread go, clears the wait mask and is not
    // stored, so only 'y' is read.
    Type('x', 'x');  // any key ends the pause, and is consumed
    program.join();
    EXPECT_TRUE(passed.load());
    EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    Type('y', 'y');
    EXPECT_EQ(Drain(), std::vector<std::string>{"y"});
}

// Even an extended key that ends a pause is not stored; Ctrl+Num Lock sets the same pause bit.
TEST_F(KeyboardTest, TheKeyThatEndsThePauseIsNotDelivered) {
    Type(Key::Pause);
    Type(Key::Up);
    EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    EXPECT_EQ(Kbd_Inkey(), "");
    Down(Key::LeftCtrl);
    Type(Key::NumLock);  // Ctrl+Num Lock pauses too
    Up(Key::LeftCtrl);
    EXPECT_EQ(Rt_Words().waitMask.load(), kWaitPause);
    Type('a', 'a');
    EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    EXPECT_EQ(Kbd_Inkey(), "");
}

// Pause sets and clears only its own bit of the wait mask, keeping the sound bit.
TEST_F(KeyboardTest, PauseKeepsTheSoundBitOfTheWaitMask) {
    Rt_Words().waitMask = kWaitSound;
    Type(Key::Pause);
    EXPECT_EQ(Rt_Words().waitMask.load(), kWaitSound | kWaitPause);
    Type('a', 'a');
    EXPECT_EQ(Rt_Words().waitMask.load(), kWaitSound);
}

// ---- Kbd_ReadChars --------------------------------------------------------------------------

TEST_F(KeyboardTest, ReadCharsTakesTheFirstByteOfEachKey) {
    // Each key gives its first byte, so an extended key such as Up or F1 gives a NUL byte; a count
    // of 0 returns an empty string at once.
    Type(Key::Up);
    EXPECT_EQ(Kbd_ReadChars(1), "\0"s);
    Type('a', 'a');
    Type(Key::F1);
    Type('b', 'b');
    EXPECT_EQ(Kbd_ReadChars(3), "a\0b"s);
    EXPECT_EQ(Kbd_ReadChars(0), "");
}

// Kbd_ReadChars blocks until two keys arrive; the typist types them after 5 ms on its own thread.
TEST_F(KeyboardTest, ReadCharsWaitsForKeysTypedLater) {
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Type('o', 'o');
        Type('k', 'k');
    });
    EXPECT_EQ(Kbd_ReadChars(2), "ok");
    typist.join();
}

// What the page was told of the waits for typed characters, in order.
std::vector<bool> g_typing_told;

// The platform is told true before the wait and false after it, also when a stop ends the wait
// with nothing read.
TEST_F(KeyboardTest, ReadCharsTellsThePlatformWhileItWaits) {
    plat::Platform platform;
    platform.clock = &clock_;
    platform.typing_wanted = [](bool wanted) { g_typing_told.push_back(wanted); };
    plat::Plat_Install(platform);
    g_typing_told.clear();
    Type('a', 'a');
    EXPECT_EQ(Kbd_ReadChars(1), "a");
    EXPECT_EQ(g_typing_told, (std::vector<bool>{true, false}));
    Rt_Words().stop = 1;
    EXPECT_EQ(Kbd_ReadChars(1), "");
    EXPECT_EQ(g_typing_told, (std::vector<bool>{true, false, true, false}));
}

// A negative count raises error 52 and returns an empty string; while that error is pending,
// reading returns nothing.
TEST_F(KeyboardTest, ReadCharsWithANegativeCountIsError52) {
    EXPECT_EQ(Kbd_ReadChars(-1), "");
    EXPECT_EQ(Err_Pending(), 52u);
    EXPECT_EQ(Kbd_ReadChars(1), "");  // nothing while the error is pending
}

// With the stop word set, the read returns at once with nothing.
TEST_F(KeyboardTest, ReadCharsEndsWhenTheProgramStops) {
    Rt_Words().stop = 1;
    EXPECT_EQ(Kbd_ReadChars(1), "");
}

// ---- KeyTable ---------------------------------------------------------------------------------

TEST_F(KeyboardTest, KeyTableHasItsRows) {
    // Rows 0 to 255 are characters, 256 to 511 extended keys by scan code, and 512 to 527 the
    // keypad.
    const auto& table = Kbd_KeyTable();
    int character_rows = 0;
    int extended_rows = 0;
    for (size_t i = 0; i < 256; ++i) character_rows += table[i].plain != 0 ? 1 : 0;
    for (size_t i = 256; i < 512; ++i) extended_rows += table[i].plain != 0 ? 1 : 0;
    // Backspace, Tab, Enter and Escape are 4 rows; codes 32 to 126 are 95 more.
    EXPECT_EQ(character_rows, 4 + 95);
    EXPECT_EQ(extended_rows, 22);
    for (size_t i = 0; i < 256; ++i) {
        const bool carries = i == 8 || i == 9 || i == 13 || i == 27 || (i >= 32 && i <= 126);
        // A scan code is present on exactly those 99 character rows.
        EXPECT_EQ(table[i].scanCode != 0, carries) << i;
    }
    // All 16 keypad rows have a plain value.
    for (size_t i = 512; i < 528; ++i) EXPECT_NE(table[i].plain, 0u) << i;
    for (const KeyTableRow& row : table) {
        EXPECT_EQ(row.unused1, 0u);
        EXPECT_EQ(row.unused2, 0u);
    }
}

// Every row and column of the table, entered as its runtime code with the modifier held, gives
// the stored pair the table describes.
TEST_F(KeyboardTest, EveryKeyTableValueReachesTheRingAsDescribed) {
    // Each row and column is entered as its runtime code through Kbd_KeyDown and Kbd_KeyUp, with
    // the column's modifier pressed as a window key around it.
    const auto& table = Kbd_KeyTable();
    const Key modifiers[4] = {Key::Unknown, Key::LeftShift, Key::LeftCtrl, Key::LeftAlt};
    for (size_t index = 0; index < kKeyTableRows; ++index) {
        const KeyTableRow& row = table[index];
        for (int column = 0; column < 4; ++column) {
            int32_t code = 0;
            if (index < 256) {
                code = static_cast<int32_t>(index);
            } else if (index < 512) {
                // An extended row's code is its scan code shifted up 8 bits; row 256 would give
                // code 0 and is skipped.
                code = static_cast<int32_t>(index - 256) << 8;
                if (code == 0) continue;
            } else {
                // Keypad rows 512 to 522 use the editing-key codes, and rows 523 to 527 the keypad
                // codes.
                code = kKeyPadEdit0 + static_cast<int32_t>(index - 512);
                if (index > 522) code = kKeyPad0 + static_cast<int32_t>(index - 512);
            }
            const uint32_t values[4] = {row.plain, row.shift, row.ctrl, row.alt};
            uint32_t value = values[column];
            if (index > 522) {  // divide ... Enter: the keypad-digit columns
                value = column == 0 ? row.keypadDigit : column == 1 ? row.keypadDigitShift : value;
            }
            std::string expected;
            // A row without a scan code gives its own code back: a character as one byte, an
            // extended code as NUL then scan.
            if (index < 512 && row.scanCode == 0) {
                expected = index < 256 ? std::string(1, static_cast<char>(index))
                                       : "\0"s + static_cast<char>(index - 256);
            } else if (value >= 256) {
                // Values of 256 and more are extended: 0x4800 gives NUL then 'H'; a zero value
                // gives nothing.
                expected = "\0"s + static_cast<char>(value >> 8);
            } else if (value != 0) {
                expected = std::string(1, static_cast<char>(value));
            }
            // Alt+Enter asks for full screen and stores no key, so its cell is not checked here.
            if (code == 13 && column == 3) continue;  // Alt+Enter: full screen
            if (modifiers[column] != Key::Unknown) Down(modifiers[column]);
            Kbd_KeyDown(code);
            Kbd_KeyUp(code);
            if (modifiers[column] != Key::Unknown) Up(modifiers[column]);
            const std::string got = DrainJoined();
            // Stops at the first wrong cell and names its row and column.
            ASSERT_EQ(got, expected) << "row " << index << " column " << column;
            // Resetting after each cell keeps held and toggled state from reaching the next one.
            Kbd_Reset();
        }
    }
}

// The rows the game can meet, from the keys as the window reports them: each entry gives the key,
// the character the window delivers with no modifier, Shift, Ctrl and Alt, and what Kbd_Inkey
// returns.
struct KeyCase {
    // Names the row in failure messages.
    const char* name;
    Key sym;
    // The character the window delivers with no modifier, Shift, Ctrl and Alt, in that order.
    uint16_t ch[4];
    // What Kbd_Inkey should give for each of those four columns; empty means no key.
    std::string expected[4];
};

std::vector<KeyCase> GameKeyCases() {
    const std::string none;
    std::vector<KeyCase> cases = {
        {"Backspace", Key::Backspace, {8, 8, 127, 8}, {"\b", "\b", "\x7F", "\0\x0E"s}},
        // Ctrl+Tab without a character reaches the Tab row; with character 9 it is Ctrl+I.
        {"Tab", Key::Tab, {9, 9, 0, 9}, {"\t", "\0\x0F"s, "\0\x94"s, none}},
        {"Ctrl+I", Key::Tab, {9, 9, 9, 9}, {"\t", "\0\x0F"s, "\t", none}},
        {"Enter", Key::Return, {13, 13, 10, 13}, {"\r", "\r", "\n", none}},
        {"Esc", Key::Escape, {27, 27, 27, 27}, {"\x1B", "\x1B", "\x1B", none}},
        {"Space", Key::Space, {32, 32, 32, 32}, {" ", " ", " ", none}},
    };
    // Digits: Ctrl gives nothing but for 2 (no character: 0,3) and 6 (character 30).
    const char digits[] = "1234567890";
    // Alt with the digits 1 to 0 gives NUL then 120 to 129.
    for (int i = 0; i < 10; ++i) {
        const char d = digits[i];
        // Ctrl+2 comes with no character and Ctrl+6 with 30; other digits keep their own
        // character.
        const uint16_t ctrl_ch = d == '2' ? 0 : d == '6' ? 30 : static_cast<uint16_t>(d);
        const std::string ctrl = d == '2' ? "\0\x03"s : d == '6' ? "\x1E" : none;
        const std::string alt = "\0"s + static_cast<char>(120 + i);
        cases.push_back({"digit",
                         plat::CharKey(d),
                         {static_cast<uint16_t>(d), static_cast<uint16_t>(d), ctrl_ch,
                          static_cast<uint16_t>(d)},
                         {std::string(1, d), std::string(1, d), ctrl, alt}});
    }
    // The scan codes of a to z in order, used for Alt+letter: a is 30, z is 44.
    const int letter_scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // Ctrl with a letter delivers its place in the alphabet.
    for (int i = 0; i < 26; ++i) {
        const char lower = static_cast<char>('a' + i);
        const char upper = static_cast<char>('A' + i);
        cases.push_back({"letter",
                         plat::CharKey(lower),
                         {static_cast<uint16_t>(lower), static_cast<uint16_t>(upper),
                          static_cast<uint16_t>(i + 1), static_cast<uint16_t>(lower)},
                         {std::string(1, lower), std::string(1, upper),
                          std::string(1, static_cast<char>(i + 1)),
                          "\0"s + static_cast<char>(letter_scan[i])}});
    }
    // F1 to F10 come with no character: plain 59 on, Shift 84 on, Ctrl 94 on, Alt 104 on, so F10
    // gives 68, 93, 103 and 113.
    for (int i = 0; i < 10; ++i) {
        auto key = [](int scan) { return "\0"s + static_cast<char>(scan); };
        cases.push_back({"F1-F10",
                         plat::NthKey(Key::F1, static_cast<uint32_t>(i)),
                         {0, 0, 0, 0},
                         {key(59 + i), key(84 + i), key(94 + i), key(104 + i)}});
    }
    auto key = [](int scan) { return "\0"s + static_cast<char>(scan); };
    // The fields run plain, ctrl, alt and then shift, so each initializer below lists Shift last;
    // for these keys Shift gives the plain value.
    const struct {
        const char* name;
        Key sym;
        int plain, ctrl, alt;
        int shift;
    } extended[] = {
        {"F11", Key::F11, 133, 137, 139, 133},     {"F12", Key::F12, 134, 138, 140, 134},
        {"Home", Key::Home, 71, 119, 151, 71},     {"Up", Key::Up, 72, 141, 152, 72},
        {"PgUp", Key::PageUp, 73, 132, 153, 73},   {"Left", Key::Left, 75, 115, 155, 75},
        {"Right", Key::Right, 77, 116, 157, 77},   {"End", Key::End, 79, 117, 159, 79},
        {"Down", Key::Down, 80, 145, 160, 80},     {"PgDn", Key::PageDown, 81, 118, 161, 81},
        {"Insert", Key::Insert, 82, 146, 162, 82}, {"Delete", Key::Delete, 83, 147, 163, 83},
    };
    // Expected values are put back in column order: plain, Shift, Ctrl, Alt.
    for (const auto& e : extended) {
        cases.push_back(
            {e.name, e.sym, {0, 0, 0, 0}, {key(e.plain), key(e.shift), key(e.ctrl), key(e.alt)}});
    }
    return cases;
}

// Each case is typed with its column's modifier held through window events; the reset after each
// column keeps state from carrying over.
TEST_F(KeyboardTest, EveryKeyTheGameCanMeetInEveryColumn) {
    const Key modifiers[4] = {Key::Unknown, Key::LeftShift, Key::LeftCtrl, Key::LeftAlt};
    const char* column_names[4] = {"plain", "Shift", "Ctrl", "Alt"};
    for (const KeyCase& c : GameKeyCases()) {
        for (int column = 0; column < 4; ++column) {
            if (modifiers[column] != Key::Unknown) Down(modifiers[column]);
            Type(c.sym, c.ch[column]);
            if (modifiers[column] != Key::Unknown) Up(modifiers[column]);
            EXPECT_EQ(DrainJoined(), c.expected[column])
                << c.name << " sym " << plat::KeyNumber(c.sym) << " " << column_names[column];
            Kbd_Reset();
        }
    }
}

// Keypad 0 to 9 and '.', in that order.
TEST_F(KeyboardTest, KeypadWithAndWithoutNumLock) {
    const char digits[] = "0123456789.";
    // Editing scan codes of those keys: 0 is Insert 82, 1 End 79, 5 gives 76, '.' Delete 83.
    const int editing[11] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
    const int ctrl[11] = {146, 117, 145, 118, 115, 143, 116, 119, 141, 132, 147};
    for (int i = 0; i < 11; ++i) {
        const Key sym = plat::NthKey(Key::Kp0, static_cast<uint32_t>(i));
        const auto ch = static_cast<uint16_t>(static_cast<unsigned char>(digits[i]));
        const std::string digit(1, digits[i]);
        const std::string edit = "\0"s + static_cast<char>(editing[i]);
        // A delivered digit gives the digit; Shift with it gives the editing key; without a
        // character the editing key, and Shift then gives the digit.
        Type(sym, ch);  // Num Lock on
        EXPECT_EQ(DrainJoined(), digit) << i;
        Down(Key::LeftShift);
        Type(sym, ch);
        Up(Key::LeftShift);
        EXPECT_EQ(DrainJoined(), edit) << i;
        Type(sym, 0);  // Num Lock off
        EXPECT_EQ(DrainJoined(), edit) << i;
        Down(Key::LeftShift);
        Type(sym, 0);
        Up(Key::LeftShift);
        EXPECT_EQ(DrainJoined(), digit) << i;
        Down(Key::LeftCtrl);
        Type(sym, 0);
        Up(Key::LeftCtrl);
        // Ctrl gives the extended Ctrl code of the key whatever Num Lock is.
        EXPECT_EQ(DrainJoined(), "\0"s + static_cast<char>(ctrl[i])) << i;
    }
    const struct {
        Key sym;
        char c;
        int ctrl;
        int alt;
    } signs[] = {{Key::KpDivide, '/', 149, 164},
                 {Key::KpMultiply, '*', 150, 55},
                 {Key::KpMinus, '-', 142, 74},
                 {Key::KpPlus, '+', 144, 78}};
    // With a character, without one, and with Shift, the keypad signs give the sign itself, so
    // three copies are expected; Ctrl and Alt give extended codes.
    for (const auto& s : signs) {
        Type(s.sym, static_cast<uint16_t>(s.c));
        Type(s.sym, 0);
        Down(Key::LeftShift);
        Type(s.sym, static_cast<uint16_t>(s.c));
        Up(Key::LeftShift);
        EXPECT_EQ(DrainJoined(), std::string(3, s.c));
        Down(Key::LeftCtrl);
        Type(s.sym, 0);
        Up(Key::LeftCtrl);
        EXPECT_EQ(DrainJoined(), "\0"s + static_cast<char>(s.ctrl));
        Down(Key::LeftAlt);
        Type(s.sym, 0);
        Up(Key::LeftAlt);
        EXPECT_EQ(DrainJoined(), "\0"s + static_cast<char>(s.alt));
    }
    Type(Key::KpEnter, 13);
    EXPECT_EQ(DrainJoined(), "\r");
    Down(Key::LeftCtrl);
    Type(Key::KpEnter, 0);
    Up(Key::LeftCtrl);
    // Ctrl with keypad Enter and no character gives 10.
    EXPECT_EQ(DrainJoined(), "\n");
    Down(Key::RightAlt);
    Type(Key::KpEnter, 13);  // keypad Enter with Alt is a key, not full screen
    Up(Key::RightAlt);
    // Alt with keypad Enter gives NUL then 166 and adds no full-screen request, unlike Alt with
    // the main Enter key.
    EXPECT_EQ(DrainJoined(), "\0\xA6"s);
    EXPECT_EQ(Rt_Words().fullScreenRequests.load(), 0);
}

// 0x3000 is an extended code for scan 0x30, which has no row, so it comes back as NUL then 0x30.
TEST_F(KeyboardTest, ExtendedKeyWithoutARowGivesItsScanCode) {
    Kbd_KeyDown(0x3000);
    EXPECT_EQ(Kbd_Inkey(), "\0\x30"s);
}

}  // namespace
