// The key ring in LowMemory: the start-up thread stores the typed keys, the program thread takes
// them (Kbd_Inkey, Kbd_ReadChars).
// SPDX-License-Identifier: GPL-2.0-or-later
#include <atomic>
#include <cstdint>

#include "errors.h"
#include "keyboard.h"
#include "keyboard_parts.h"
#include "platform.h"
#include "shared_words.h"

using kbd_parts::LowByte;

namespace {

std::atomic_ref<uint16_t> RingWord(size_t address) {
    return std::atomic_ref<uint16_t>(*reinterpret_cast<uint16_t*>(Rt_LowMemory() + address));
}

// A ring offset that is not one (LowMemory cleared without the ring) counts as the first slot.
uint16_t ValidOffset(uint16_t offset) {
    const bool valid = offset >= kKeyRingFirst && offset <= kKeyRingLast && offset % 2 == 0;
    return valid ? offset : kKeyRingFirst;
}

uint16_t NextOffset(uint16_t offset) {
    return offset >= kKeyRingLast ? kKeyRingFirst : static_cast<uint16_t>(offset + 2);
}

// Empty polls in a row after which Kbd_Inkey waits for a key instead of only yielding. A
// screen that polls without pause reaches it within a fraction of a millisecond.
constexpr uint32_t kEmptyPollsBeforeWait = 64;
// Polls count as in a row while each comes within this much clock time of the one before; a
// screen that plays a tune between its polls never waits in them.
constexpr uint32_t kBackToBackMs = 10;
// Longest wait for a key: a screen that polls does its other work (the telephone's clock) at
// least this often.
constexpr uint32_t kIdleWaitMs = 50;
thread_local uint32_t t_empty_polls = 0;
thread_local uint32_t t_last_poll_ms = 0;

plat::Clock* Clock() {
    return plat::Plat().clock;
}

void Delay(uint32_t delay_ms) {
    if (plat::Clock* clock = Clock()) clock->delay_ms(delay_ms);
}

uint32_t NowMs() {
    plat::Clock* clock = Clock();
    return clock != nullptr ? clock->ticks_ms() : 0;
}

bool RingEmpty() {
    return ValidOffset(RingWord(kLowMemKeyRingHead).load(std::memory_order_acquire)) ==
           ValidOffset(RingWord(kLowMemKeyRingTail).load(std::memory_order_acquire));
}

// Waits (boundedly) for a key, a statement-check request or the stop flag, each of which
// notifies the program-wake signal.
void WaitForKey() {
    plat::Clock* clock = Clock();
    if (clock == nullptr) return;
    SharedWords& words = Rt_Words();
    const uint32_t seen = words.programWake.generation();
    if (!RingEmpty() || words.checkRequest.load(std::memory_order_acquire) != 0 ||
        words.stop.load(std::memory_order_acquire) != 0) {
        return;
    }
    words.keyWait.store(1, std::memory_order_release);
    clock->wait(words.programWake, seen, kIdleWaitMs);
    words.keyWait.store(0, std::memory_order_release);
}

// Takes the next key out of the ring: "" when empty, else one or two bytes.
bool TakeKey(RtString& key) {
    const uint16_t head = ValidOffset(RingWord(kLowMemKeyRingHead).load(std::memory_order_relaxed));
    const uint16_t tail = ValidOffset(RingWord(kLowMemKeyRingTail).load(std::memory_order_acquire));
    if (head == tail) return false;
    const uint8_t character = LowByte(0x400 + head).load(std::memory_order_relaxed);
    const uint8_t scan = LowByte(0x401 + head).load(std::memory_order_relaxed);
    if (character != 0 || scan == 0) {
        key.assign(1, static_cast<char>(character));
    } else {
        key.assign(1, '\0');
        key += static_cast<char>(scan);
    }
    RingWord(kLowMemKeyRingHead).store(NextOffset(head), std::memory_order_release);
    return true;
}

}  // namespace

// ---- Start-up thread: the writer's end --------------------------------------------------------

// The pair goes into the slot before the tail that publishes it moves.
void kbd_parts::StoreKey(uint8_t character, uint8_t scan) {
    const uint16_t tail = ValidOffset(RingWord(kLowMemKeyRingTail).load(std::memory_order_relaxed));
    const uint16_t head = ValidOffset(RingWord(kLowMemKeyRingHead).load(std::memory_order_acquire));
    const uint16_t new_tail = NextOffset(tail);
    if (new_tail == head) return;  // full: the key is lost
    LowByte(0x400 + tail).store(character, std::memory_order_relaxed);
    LowByte(0x401 + tail).store(scan, std::memory_order_relaxed);
    RingWord(kLowMemKeyRingTail).store(new_tail, std::memory_order_release);
    // A program thread waiting for a key sees it at once.
    Rt_WakeProgram();
}

// Both ends at the first slot; also a fresh start's, on the thread that makes it.
void Kbd_ClearRing() {
    RingWord(kLowMemKeyRingTail).store(kKeyRingFirst, std::memory_order_release);
    RingWord(kLowMemKeyRingHead).store(kKeyRingFirst, std::memory_order_release);
}

// ---- Program thread: the reader's end ---------------------------------------------------------

RtString Kbd_Inkey() {
    if (Err_IsPending()) return {};
    RtString key;
    if (NowMs() - t_last_poll_ms > kBackToBackMs) t_empty_polls = 0;
    if (TakeKey(key)) {
        t_empty_polls = 0;
        Delay(0);
    } else {
        if (t_empty_polls < kEmptyPollsBeforeWait) {
            ++t_empty_polls;
            Delay(0);
        } else {
            WaitForKey();
        }
        // A key that arrived meanwhile is not kept waiting for the next poll.
        if (TakeKey(key)) t_empty_polls = 0;
    }
    t_last_poll_ms = NowMs();
    return key;
}

void Kbd_DrainRing() {
    // The first empty poll ends the drain: it must not wait for a key that would then be lost.
    t_empty_polls = 0;
    while (!Kbd_Inkey().empty()) Delay(0);
}

RtString Kbd_ReadChars(int32_t count) {
    if (Err_IsPending()) return {};
    if (count < 0) {
        Err_Raise(ErrorNumber::BadFileNameOrNumber);
        return {};
    }
    RtString result;
    const SharedWords& words = Rt_Words();
    const auto typing_wanted = plat::Plat().typing_wanted;
    if (typing_wanted != nullptr) typing_wanted(true);
    while (result.size() < static_cast<size_t>(count)) {
        if (words.stop.load(std::memory_order_acquire) != 0) break;
        // The statement check runs while the keys are awaited, so that the Pause key holds the
        // program here, a request from another thread is served and closing parks it.
        if (words.checkRequest.load(std::memory_order_acquire) != 0) Err_CheckPoint(0);
        const RtString key = Kbd_Inkey();
        if (!key.empty()) result += key[0];
    }
    if (typing_wanted != nullptr) typing_wanted(false);
    return result;
}
