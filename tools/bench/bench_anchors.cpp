// The anchors every figure is compared with: plain copies, compares and palette look-ups.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>
#include <vector>

#include "bench_support.h"

namespace bench {

// The baseline for copying range(0) bytes; ClobberMemory keeps the compiler from dropping copies
// into a buffer that is never read.
void Memcpy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

void Memcmp(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    // Both buffers hold the same bytes, so memcmp must compare all of them each time.
    std::vector<uint8_t> a(bytes, 3), b(bytes, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), bytes));
        benchmark::ClobberMemory();
    }
}

namespace {
// Kept out of line so the compiler cannot see that every palette entry is equal and fold the
// look-ups away.
__attribute__((noinline)) void LookUp(uint32_t* out, const uint8_t* in, size_t count,
                                      const uint32_t* palette) {
    for (size_t i = 0; i < count; ++i) out[i] = palette[in[i]];
}
}  // namespace

void Lookup(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> in(count);
    // The indices (i * 7) & 15 cycle through 16 palette entries: i = 0 to 3 gives 0, 7, 14, 5.
    for (size_t i = 0; i < count; ++i) in[i] = static_cast<uint8_t>((i * 7) & 15);
    std::vector<uint32_t> out(count), palette(256, 0xFF123456);
    for (auto _ : state) {
        LookUp(out.data(), in.data(), count, palette.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace bench
