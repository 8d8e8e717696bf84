// What the keyboard's files share (private to this folder): the runtime code of a typed
// character, the writer's end of the key ring and LowMemory's bytes.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "low_memory.h"

namespace kbd_parts {

// The runtime code of a typed character given as a Unicode code point: its code page 437
// byte, else its code point OR kKeyForeignChar (key_table.cpp).
int32_t CharCode(uint32_t code_point);

// Start-up thread: stores one key (character, scan code) in the ring; a full ring loses it
// (key_ring.cpp).
void StoreKey(uint8_t character, uint8_t scan);

inline std::atomic_ref<uint8_t> LowByte(size_t address) {
    return std::atomic_ref<uint8_t>(Rt_LowMemory()[address]);
}

}  // namespace kbd_parts
