// The virtual mixer's volumes: kept per channel, clamped at the top as SDL_mixer clamps them.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "virtual_mixer.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualMixer, VolumesAreClampedAt128AndAQueryKeepsThem) {
    plat::VirtualMixer mixer;
    ASSERT_EQ(mixer.allocate_channels(2), 2);
    EXPECT_EQ(mixer.volume(0, 129), 128);  // the previous volume, the full one
    EXPECT_EQ(mixer.volume(0, -1), 128);
    EXPECT_EQ(mixer.volume(1, 64), 128);
    EXPECT_EQ(mixer.volume(-1, -1), 96);  // the mean of all channels
    EXPECT_EQ(mixer.volume(-1, 200), 96);
    EXPECT_EQ(mixer.volume(1, -1), 128);
}

}  // namespace
